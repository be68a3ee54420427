// The video message widget: construction, recording, media events and sizing. Playback and the
// transfer overlays are in VideoWidgetPlayback.cpp.
#include "client/UI/Widget/Video/VideoWidget.h"

#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/VideoWidgetShared.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPixmap>

namespace KOVXU {

namespace video {

VideoServices* Services()
{
    return VideoServices::instance();
}

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Callers append file names directly to the result, so the path GetClientPath gives has to end in
// a separator. An empty path is returned as it is, and no folder is made for it.
QString UserFolder(int kind)
{
    const QString folder = GetClientPath(kind, Services()->MyUserId());
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

// Only builds the path, from the part of the file name before its first dot ("abc.mp4" gives
// "abc"); whether the picture exists is for the caller to check.
QString FramePictureOf(const QString& videoFile)
{
    // Where the message manager and the message view keep the frame pictures too.
    return videoFile.isEmpty() ? QString() : GetVideoFramePath(QFileInfo(videoFile).baseName());
}

QString CameraBackground()
{
    return QFileInfo(QStringLiteral("../Resources/Skins_1/Background/Camera_Bg.png")).absoluteFilePath();
}

QString ProgressMovie()
{
    return QFileInfo(QStringLiteral("../Resources/Skins_1/Icon/progress.gif")).absoluteFilePath();
}

}  // namespace video

using video::Services;
using video::Text;

// Two timers split the recording's timing: the repeating one counts the remaining seconds down,
// the single-shot one releases the pause button one second after the recording is reported as
// started. The media signals are connected only once the form exists, since their slots use its
// controls.
VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent), m_pUi(new Ui::VideoMainWidget)
{
    m_pUi->setupUi(this);
    m_pCountdownTimer = new QTimer(this);
    m_pCountdownTimer->setInterval(1000);
    connect(m_pCountdownTimer, &QTimer::timeout, this, &VideoWidget::onTimerOut);
    m_pRecordMinTimer = new QTimer(this);
    m_pRecordMinTimer->setSingleShot(true);
    connect(m_pRecordMinTimer, &QTimer::timeout, this, &VideoWidget::onRecordMinTimerOut);
    m_pUi->pushButtonRestartRecord->hide();
    m_pUi->pushButtonSendVideo->hide();
    m_pUi->pushButtonPaseRecord->hide();
    connect(m_pUi->buttonGroup_0, &Q3ButtonGroup::clicked, this, &VideoWidget::onClickedButtonGroup_0);
    connect(m_pUi->pushButtonStopPlay, &QPushButton::clicked, this, &VideoWidget::onClickPlayStopButton);
    connectMediaSignals();
    m_pRefreshTimer = new QTimer(this);
    m_pUi->InfoLabel->hide();
}

// The form is deleted last because the stop methods still use its video area. Without a window id
// nothing here can have started a preview or a recording, so the stops are skipped.
VideoWidget::~VideoWidget()
{
    // What the media manager reports of the stops below is no longer this widget's to show.
    if (m_pServices)
        disconnect(m_pServices, nullptr, this, nullptr);
    if (m_hVideoWnd > 0) {
        releaseVideoWindow();
        stopRecordVideo();
        stopPlayingVideo();
    }
    delete m_pUi;
}

// Keeps the object it connects to, so that the destructor cuts the connections on that same object
// even if another has been installed since. Signals about other widgets' media arrive too, hence
// the file and window comparisons in the slots.
void VideoWidget::connectMediaSignals()
{
    VideoServices* services = Services();
    m_pServices = services;
    connect(services, &VideoServices::MediaPlayingProgress, this, &VideoWidget::slotMediaPlayingProgress);
    connect(services, &VideoServices::MediaRecordStatus, this, &VideoWidget::slotMediaRecordStatus);
    connect(services, &VideoServices::MediaEvent, this, &VideoWidget::slotMediaEvent);
    connect(services, &VideoServices::MediaRecordFinished, this, &VideoWidget::slotMediaRecordFinished);
    connect(services, &VideoServices::ResumedUploadFailed, this, &VideoWidget::Slot_reBrokenTransferFailed);
    connect(services, &VideoServices::MessageDownloadEvent, this,
            &VideoWidget::onMessageMultiMediaFileDownloadEvent);
    connect(services, &VideoServices::FeedDownloadEvent, this, &VideoWidget::onFeedDownloadEvent);
    connect(services, &VideoServices::NetworkStatus, this, &VideoWidget::slotNetStatus);
    connect(services, &VideoServices::UploadProgressStarted, this,
            &VideoWidget::Slot_StartUploadVideoProgress);
}

// ---- Host operations ------------------------------------------------------------------------

int VideoWidget::switchToRecordMode()
{
    m_pUi->stackedWidget->setCurrentIndex(1);
    return initRecordMode();
}

void VideoWidget::resetVideo()
{
    m_strPlayFile.clear();
    fitLayoutToFrame();
}

// A negative id means not asked yet. The first call makes the video area a native window and keeps
// its handle, which later tells this widget's preview from another window's.
int VideoWidget::videoWindowId()
{
    if (m_hVideoWnd < 0)
        m_hVideoWnd = static_cast<int>(m_pUi->videoWidget->winId());
    return m_hVideoWnd;
}

void VideoWidget::setSendVideoButtonEnabled(bool enabled)
{
    m_pUi->pushButtonSendVideo->setEnabled(enabled);
}

bool VideoWidget::sendVideoButtonEnabled() const
{
    return m_pUi->pushButtonSendVideo->isEnabled();
}

void VideoWidget::finishRecord()
{
    m_pCountdownTimer->stop();
    stopRecordVideo();
}

// Does nothing unless the running preview is in this window, so another widget's preview survives.
// When it does stop one the state becomes 8, so a caller that wants another state has to set it
// afterwards.
void VideoWidget::releaseVideoWindow()
{
    int type = 0;
    int window = -1;
    if (Services()->GetPreviewInfo(type, window) && window == videoWindowId()) {
        Services()->PreviewStop();
        m_iState = 8;
    }
}

// Acts only while the media manager records this widget's own file, so the close, the destructor,
// the countdown and the pause button can call it without checking first. It holds the GUI thread
// for the snapshot wait. The JPEG and the overlay follow later, when slotMediaEvent gets event 5
// for the file.
void VideoWidget::stopRecordVideo()
{
    QString recording;
    if (!Services()->GetRecordingVideoFile(recording) || recording != m_strRecordFile)
        return;
    m_strLastRecordFile = recording;
    m_strSnapBmpFile = GetSnapShootPath() +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                       QStringLiteral(".bmp");
    Services()->VideoSnapShoot(m_strSnapBmpFile);
    // The media component writes the snapshot from the running recording: give it the time to.
    if (m_iSnapshotWaitMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_iSnapshotWaitMs));
    Services()->MediaRecordStop();
}

void VideoWidget::stopPlayingVideo()
{
    QString playing;
    if (!m_strPlayFile.isEmpty() && Services()->GetPlayingVideoFile(playing) && playing == m_strPlayFile)
        Services()->PlayMediaStop();
}

// ---- Show and close ---------------------------------------------------------------------------

void VideoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_pUi->pushButtonStopPlay->setEnabled(false);
    m_pUi->InfoLabel->hide();
    fitLayoutToFrame();
}

void VideoWidget::closeEvent(QCloseEvent* event)
{
    m_iState = 0;
    QWidget::closeEvent(event);
    releaseVideoWindow();
    stopPlayingVideo();
    stopRecordVideo();
}

// ---- Folders ----------------------------------------------------------------------------------

QString VideoWidget::GetVideoRecordPath()
{
    return video::UserFolder(kPathUserVideo);
}

QString VideoWidget::GetSnapShootPath()
{
    return video::UserFolder(kPathUserTemp);
}

// ---- Recording --------------------------------------------------------------------------------

void VideoWidget::onClickedButtonGroup_0(int id)
{
    // Button ids: 0 restart, 1 start, 2 pause, 3 send. In the first three cases the state is set
    // after the action, because the action can change it: a start goes through releaseVideoWindow,
    // which may leave 8.
    switch (id) {
        case 0:
            onClickRestartRecordButton();
            m_iState = 3;
            updatePlayButton();
            break;
        case 1:
            // A refused start leaves the window as it was before, its preview started again.
            if (onClickStartRecordButton()) {
                m_iState = 3;
                updatePlayButton();
            }
            break;
        case 2:
            onClickPauseRecordButton();
            m_iState = 4;
            updatePlayButton();
            break;
        case 3:
            // A refused send (offline, or the file gone) keeps the recording and its controls.
            if (sendRecording()) {
                m_pUi->pushButtonRestartRecord->hide();
                m_strLastRecordFile.clear();
                // Ends updatePlayButton's replacement of state 8 by 4, so the sent video gets the
                // playback controls and not the recording ones.
                m_bPlayOwnRecord = false;
            }
            break;
        default:
            break;
    }
}

int VideoWidget::initRecordMode()
{
    m_pUi->pushButtonPaseRecord->hide();
    m_pUi->pushButtonSendVideo->hide();
    m_pUi->pushButtonRestartRecord->hide();
    m_pUi->pushButtonStartRecord->show();
    applyDefaultLayout();
    // Visible but disabled: slotMediaEvent enables it later, for instance on event 7 with this
    // window's id.
    m_pUi->pushButtonStartRecord->setEnabled(false);
    if (m_pSnapLabel && m_pSnapLabel->isVisible())
        m_pSnapLabel->hide();
    m_pCountdownTimer->stop();
    return startPreviewVideo();
}

// A result of 0 does not prove that this widget previews: it is also returned, with nothing
// started, when a preview or recording already runs in whichever window. On -1 the user has been
// told and the start and restart buttons are hidden.
int VideoWidget::startPreviewVideo()
{
    if (m_pSnapLabel) {
        m_pSnapLabel->hide();
        // deleteLater lets a label that is still delivering an event finish; the pointer is nulled
        // at once so that showSnapshotOverlay builds a new label.
        m_pSnapLabel->deleteLater();
        m_pSnapLabel = nullptr;
    }
    QString file;
    if (Services()->IsPreviewing() || Services()->GetRecordingVideoFile(file) ||
        Services()->GetRecordingAudioFile(file))
        return 0;
    const QWidget* area = m_pUi->videoWidget;
    if (Services()->PreviewStart(3, videoWindowId(), area->x(), area->y(), area->width(), area->height()) ==
        0)
        return 0;
    m_pUi->pushButtonStartRecord->hide();
    m_pUi->pushButtonRestartRecord->hide();
    Services()->ShowMessage(this, Text("提示"), Text("视频预览失败，视频设备可能被阻止或者正在使用中。"), 1);
    return -1;
}

bool VideoWidget::onClickStartRecordButton()
{
    m_pUi->pushButtonPaseRecord->show();
    // onRecordMinTimerOut enables it one second after the start report, so this button cannot end
    // a recording before then.
    m_pUi->pushButtonPaseRecord->setEnabled(false);
    m_pUi->pushButtonSendVideo->hide();
    m_pUi->pushButtonRestartRecord->hide();
    m_pUi->pushButtonStartRecord->hide();
    m_pUi->InfoLabel->show();
    m_pUi->InfoLabel->setText(Text("剩余60秒"));
    // The preview gives the camera and the window to the recording.
    releaseVideoWindow();
    const int refused = startRecordVideo();
    if (refused == 0)
        return true;
    // Nothing records, and no start report will come: the window shows its preview and the start
    // button again, and says why.
    m_pUi->pushButtonPaseRecord->hide();
    m_pUi->InfoLabel->clear();
    m_pUi->InfoLabel->hide();
    // Shown before the preview is tried, because startPreviewVideo hides it again if the camera is
    // refused too.
    m_pUi->pushButtonStartRecord->show();
    startPreviewVideo();
    Services()->ShowMessage(this, Text("提示"), RecordRefusalText(refused), 1);
    return false;
}

QString VideoWidget::RecordRefusalText(int code)
{
    // The sound layer's codes: it cannot start (1515) or open its stream (1516), as without a
    // microphone; the others are the camera's, its preview's or an encoder's.
    if (code == 1515 || code == 1516)
        return Text("视频录制失败，请检测您的音频设备是否可用！");
    return Text("视频录制失败，请检测您的视频设备是否可用！");
}

int VideoWidget::startRecordVideo()
{
    emit signalStartRecodVedio();
    // One new id names everything of this recording: "abc" gives abc.mp4 here, abc.jpg in
    // slotMediaEvent and the local id "abc" in sendRecording.
    m_strLocalId = CreateUuidString();
    // Set before MediaRecordStart because the slots recognise this recording's reports by this
    // name, including one that arrives during the call.
    m_strRecordFile = GetVideoRecordPath() + m_strLocalId + QStringLiteral(".mp4");
    const QWidget* area = m_pUi->videoWidget;
    m_iRemainSeconds = 60;
    const int started = Services()->MediaRecordStart(3, m_strRecordFile, videoWindowId(), area->x(),
                                                     area->y(), area->width(), area->height());
    if (started != 0) {
        // What a refused start left of the file (it was made for this recording, so nobody else's)
        // goes, and no later report is taken for it.
        QFile::remove(m_strRecordFile);
        m_strRecordFile.clear();
    }
    return started;
}

// Reports of other recordings are dropped by name. The countdown starts with the report and not
// with the click, so the time the device needs to open is not taken from the 60 seconds.
void VideoWidget::slotMediaRecordStatus(int status, const QString& file)
{
    if (file != m_strRecordFile || status != 1)
        return;
    m_pCountdownTimer->start();
    m_pRecordMinTimer->start(1000);
}

void VideoWidget::onRecordMinTimerOut()
{
    m_pUi->pushButtonPaseRecord->setEnabled(true);
}

void VideoWidget::onTimerOut()
{
    // Counting from 60, the first tick shows 59 and the sixtieth shows 0, which stops the
    // recording and offers restart and send. The timer runs on until event 5 stops it; if that has
    // not come by the next tick, this branch repeats the stop (a no-op once the recording has
    // ended), ends the timer and resets the count.
    if (m_iRemainSeconds == 0 && m_pCountdownTimer->isActive()) {
        stopRecordVideo();
        m_pCountdownTimer->stop();
        m_iRemainSeconds = 60;
        return;
    }
    --m_iRemainSeconds;
    // updatePlayButton hides the label for state 3, which a start sets, so the first tick has to
    // show it again.
    if (!m_pUi->InfoLabel->isVisible())
        m_pUi->InfoLabel->show();
    m_pUi->InfoLabel->setText(tr("剩余") + QString::number(m_iRemainSeconds) + tr("秒"));
    if (m_iRemainSeconds == 0) {
        stopRecordVideo();
        m_pUi->pushButtonRestartRecord->setEnabled(true);
        m_pUi->pushButtonRestartRecord->show();
        m_pUi->pushButtonSendVideo->setEnabled(true);
        m_pUi->pushButtonSendVideo->show();
        m_pUi->pushButtonPaseRecord->hide();
    }
}

// There is no resuming: the stop ends this file, and restart leads to a new recording under a new
// id.
void VideoWidget::onClickPauseRecordButton()
{
    m_pUi->pushButtonPaseRecord->hide();
    m_pUi->pushButtonStartRecord->hide();
    m_pUi->pushButtonSendVideo->show();
    m_pUi->pushButtonRestartRecord->show();
    stopRecordVideo();
}

void VideoWidget::slotMediaRecordFinished(const QString& file, int, int milliseconds)
{
    if (file != m_strRecordFile)
        return;
    // Whole seconds, rounded down and kept within 1 to 60: 400 ms gives 1, 12900 ms gives 12,
    // 61000 ms gives 60.
    setTotalSeconds(qBound(1, milliseconds / 1000, 60));
}

void VideoWidget::setTotalSeconds(int seconds)
{
    m_iTotalSeconds = seconds;
    m_pUi->label_totalTime->setText(QStringLiteral("%1s").arg(seconds));
}

void VideoWidget::onClickSendRecordButton()
{
    sendRecording();
}

// True only when the send signal was emitted. Being offline shows a tip, while a missing file is
// refused silently. The snapshot path passed along is set on event 5, so that event must have come
// for this recording first.
bool VideoWidget::sendRecording()
{
    m_pUi->pushButtonPaseRecord->hide();
    m_pUi->pushButtonSendVideo->hide();
    m_pUi->pushButtonStartRecord->hide();
    m_pUi->pushButtonRestartRecord->show();
    m_bUploadStarted = false;
    if (Services()->IsOffline()) {
        Services()->ShowTip(this, Text("提示"),
                            Text("您已经处于离线状态，暂时无法发送视频文件，请上线后再次尝试！"), 2);
        return false;
    }
    if (!QFileInfo::exists(m_strRecordFile))
        return false;
    // The local id is the recording's base name, wherever the user's folder lies.
    emit signalSendRecordedVideoFile(m_strSnapJpgFile, m_strRecordFile,
                                     QFileInfo(m_strRecordFile).baseName());
    return true;
}

void VideoWidget::onClickRestartRecordButton()
{
    m_pUi->pushButtonPaseRecord->hide();
    m_pUi->pushButtonSendVideo->hide();
    m_pUi->pushButtonRestartRecord->hide();
    m_pUi->pushButtonStartRecord->show();
    m_pUi->InfoLabel->clear();
    m_pUi->InfoLabel->hide();
    startPreviewVideo();
}

// ---- Media events -----------------------------------------------------------------------------

void VideoWidget::slotMediaEvent(int event, int type, const QString& text)
{
    // In events 3, 4 and 5 the text is compared as a file name, in event 7 as a window id. An
    // event whose text does not end in .amr first resets the state to 0, and the cases then set
    // what applies; voice clips leave the state alone.
    VideoServices* services = Services();
    const bool idle = !services->IsMediaLocked() && !services->IsRecording() && !services->IsPreviewing();
    const bool voiceClip = text.endsWith(QLatin1String(".amr"));
    if (!voiceClip)
        m_iState = 0;
    QWidget* area = m_pUi->videoWidget;
    switch (event) {
        case 3:
            if (text == m_strPlayFile) {
                if (!voiceClip) {
                    // For the user's own unsent recording updatePlayButton turns this 8 into 4,
                    // which keeps the recording page in view.
                    m_iState = 8;
                    updatePlayButton();
                }
                showSnapshotOverlay();
            }
            area->setUpdatesEnabled(true);
            break;
        case 4:
            // The report is of some other recording, so neither start nor restart is offered here
            // until a later event enables them.
            if (text != m_strRecordFile) {
                m_pUi->pushButtonStartRecord->setEnabled(false);
                m_pUi->pushButtonRestartRecord->setEnabled(false);
            }
            break;
        case 5:
            if (type == 3 && text == m_strRecordFile) {
                m_pUi->pushButtonStartRecord->setEnabled(true);
                m_pUi->pushButtonRestartRecord->setEnabled(true);
                m_strSnapJpgFile = GetSnapShootConvertPath() + m_strLocalId + QStringLiteral(".jpg");
                ConvertBmpToJpg(m_strSnapBmpFile, m_strSnapJpgFile);
                m_pCountdownTimer->stop();
                m_strLastRecordFile = m_strRecordFile;
                // Must precede showSnapshotOverlay, which looks its picture up from the play
                // file's name.
                m_strPlayFile = m_strRecordFile;
                showSnapshotOverlay();
            }
            break;
        case 7:
            // A widget that already holds a video keeps its page; states 1 and 2 would switch it
            // to the recording page.
            if (!voiceClip && m_strPlayFile.isEmpty()) {
                m_iState = 1;
                updatePlayButton();
            }
            if (videoWindowId() == text.toInt()) {
                m_pUi->pushButtonStartRecord->setEnabled(true);
                m_pUi->pushButtonRestartRecord->setEnabled(true);
            } else {
                m_pUi->pushButtonStartRecord->setEnabled(false);
                m_pUi->pushButtonRestartRecord->setEnabled(false);
            }
            applyDefaultLayout();
            break;
        case 8:
            // No window is compared here, so event 8 also frees the buttons of widgets that event
            // 7 locked for another window's sake.
            m_pUi->pushButtonStartRecord->setEnabled(true);
            m_pUi->pushButtonRestartRecord->setEnabled(true);
            applyDefaultLayout();
            if (!voiceClip && m_strPlayFile.isEmpty()) {
                m_iState = 2;
                updatePlayButton();
            }
            break;
        case 9:
            m_pUi->pushButtonRestartRecord->setEnabled(false);
            break;
        case 10:
            if (idle)
                m_pUi->pushButtonRestartRecord->setEnabled(true);
            break;
        default:
            break;
    }
}

// ---- State view and sizing --------------------------------------------------------------------

void VideoWidget::updatePlayButton()
{
    // The replacement is written back, so later readers of m_iState see 4. Page 1 holds the
    // recording controls and page 0 the playback bar: 6 shows a disabled play button, 7 stop, 8
    // play with the time at 0s. State 0 leaves the view as it was.
    if (m_iState == 8 && m_bPlayOwnRecord)
        m_iState = 4;
    const QString icons = GetClientPath(kPathResources) + QStringLiteral("Skins_1/Icon/");
    switch (m_iState) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 9:
            m_pUi->InfoLabel->hide();
            m_pUi->stackedWidget->setCurrentIndex(1);
            break;
        case 4:
            m_pUi->stackedWidget->setCurrentIndex(1);
            break;
        case 6:
            m_pUi->stackedWidget->setCurrentIndex(0);
            m_pUi->pushButtonStopPlay->setIcon(QIcon(icons + QStringLiteral("play.png")));
            m_pUi->pushButtonStopPlay->setEnabled(false);
            break;
        case 7:
            m_pUi->stackedWidget->setCurrentIndex(0);
            m_pUi->pushButtonStopPlay->setIcon(QIcon(icons + QStringLiteral("stop.png")));
            m_pUi->pushButtonStopPlay->setEnabled(true);
            break;
        case 8:
            m_pUi->stackedWidget->setCurrentIndex(0);
            m_pUi->label_playTime->setText(QStringLiteral("0s"));
            m_pUi->pushButtonStopPlay->setIcon(QIcon(icons + QStringLiteral("play.png")));
            m_pUi->pushButtonStopPlay->setEnabled(true);
            break;
        default:
            break;
    }
}

void VideoWidget::applyDefaultLayout()
{
    m_pUi->videoWidget->setFixedSize(260, 240);
    // The height is the area's 240 plus 6, and 55 more when the control bar is visible or playback
    // was asked for: 246 or 301.
    int extra = 0;
    if (m_pUi->stackedWidget->isVisible() || m_bUserClickedPlay || m_bPlayRequested) {
        m_pUi->barWidget->setFixedWidth(262);
        extra = 55;
    }
    m_pUi->border_widget->setFixedWidth(262);
    m_pUi->widget->setFixedHeight(246 + extra);
    setFixedHeight(246 + extra);
    m_pUi->videoWidget->setUpdatesEnabled(true);
    m_iSnapOffsetX = 5;
}

QString VideoWidget::framePicture() const
{
    const QString frame = video::FramePictureOf(m_strPlayFile);
    return !frame.isEmpty() && QFileInfo::exists(frame) ? frame : video::CameraBackground();
}

void VideoWidget::fitLayoutToFrame()
{
    const QString picture = framePicture();
    if (picture.isEmpty() || m_strPlayFile.isEmpty()) {
        applyDefaultLayout();
        return;
    }
    const QPixmap pixmap(picture);
    if (pixmap.width() <= 0 || pixmap.height() <= 0)
        return;
    // Each side is capped by itself. A 120x200 frame gives border width 122, height 206 (261 with
    // the bar) and offset 75; a 400x300 one gives an area of 260x300 and offset 5.
    const int w = qMin(pixmap.width(), 260);
    const int h = qMin(pixmap.height(), 320);
    if (m_pUi->videoWidget->size() != QSize(w, h))
        m_pUi->videoWidget->setFixedSize(w, h);
    int extra = 0;
    if (m_pUi->stackedWidget->isVisible() || m_bUserClickedPlay || m_bPlayRequested) {
        m_pUi->barWidget->setFixedWidth(w + 2);
        extra = 55;
    }
    m_pUi->border_widget->setFixedWidth(w + 2);
    m_pUi->widget->setFixedHeight(h + extra + 6);
    setFixedHeight(h + extra + 6);
    m_iSnapOffsetX = w >= 260 ? 5 : (260 - w) / 2 + 5;
}

// Activating the layout applies size changes still pending, such as a setFixedSize just made;
// without it the overlay could take the area's old place.
QRect VideoWidget::overlayGeometry() const
{
    // Over the video area as it is laid out in this widget (the area is centred in a frame).
    if (layout())
        layout()->activate();
    const QWidget* area = m_pUi->videoWidget;
    return QRect(area->mapTo(this, QPoint(0, 0)), area->size());
}

void VideoWidget::showSnapshotOverlay()
{
    m_pUi->progressBar->setValue(0);
    if (!m_pSnapLabel)
        m_pSnapLabel = new SnapProgressLabel(this);
    SnapProgressLabel* label = m_pSnapLabel;
    // The label is reused, so earlier receivers of its click are dropped; otherwise every call
    // would add one more slotSnapLabelClicked per click.
    disconnect(label, &ClickLabel::clicked, nullptr, nullptr);
    connect(label, &ClickLabel::clicked, this, &VideoWidget::slotSnapLabelClicked);
    label->setCursor(Qt::PointingHandCursor);
    // Comes before the picture, because the thumbnail is asked for at the label's width.
    label->setGeometry(overlayGeometry());
    label->setPixmap(QPixmap(GetVideoThumbnailPath(framePicture(), label->width(), false)));
    label->setMovie(QString());
    label->setText(QString(), false);
    label->setInfo(QString());
    setVideoSize(-1);
    label->show();
    label->raise();
}

void VideoWidget::setVideoSize(int bytes)
{
    QLabel* info = m_pUi->InfoLabel;
    if (bytes == -1) {
        if (info->isVisible())
            info->hide();
        return;
    }
    // 500 gives "500B", 1536 gives "1.5KB", and 2097152 gives "2.0MB", cut to "2MB" below. 1048575
    // still counts as KB and reads "1024KB".
    QString text;
    if (bytes < 1024)
        text = QStringLiteral("%1B").arg(bytes);
    else if (bytes > 1048575)
        text = QStringLiteral("%1MB").arg(bytes / 1048576.0, 0, 'f', 1);
    else
        text = QStringLiteral("%1KB").arg(bytes / 1024.0, 0, 'f', 1);
    if (text.endsWith(QLatin1String(".0MB")) || text.endsWith(QLatin1String(".0KB")))
        text.remove(QStringLiteral(".0"));
    info->setText(text);
    const QFontMetrics metrics = info->fontMetrics();
    info->resize(metrics.horizontalAdvance(text), metrics.height());
    // At the widget's lower right corner, 2 pixels in from both edges.
    const QPoint corner(width() - info->width() - 2, height() - info->height() - 2);
    // move() takes the parent's coordinates while the corner is in this widget's, so the point is
    // converted for a label that sits in a nested child.
    info->move(info->parentWidget() ? info->parentWidget()->mapFrom(this, corner) : corner);
    info->show();
}

}  // namespace KOVXU
