// The video message widget's playback of the own recording, message videos and feed videos, the
// downloads it waits for, and the upload of a sent recording, with their overlays and failure
// texts.
#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "client/UI/Widget/Video/VideoWidgetShared.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>

namespace KOVXU {

using video::Services;
using video::Text;

namespace {

// A network status that means the connection is gone: lost, another failure, offline. A
// reconnection (1) is none of them.
bool IsNetworkLoss(int status)
{
    // Status 0, 1 and any other value return false, so an ordinary status or a reconnection leaves
    // a shown download as it is.
    return status == -1 || status == 2 || status == 3;
}

// The path with its folder resolved where it exists (links, "..").
QString ResolvedPath(const QString& path)
{
    const QFileInfo info(path);
    // Only the folder is resolved, because canonicalFilePath() returns an empty text for a path
    // that does not exist and the video itself may not be downloaded yet. When the folder is
    // missing too, the path is merely made absolute and cleaned of "..".
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

}  // namespace

// ---- Playing ----------------------------------------------------------------------------------

void VideoWidget::PlayVideo(const QString& file, const QStringList& playInfo)
{
    m_bPlayRequested = true;
    // A feed video's single entry is replaced by the base name of its file, so "x/ab12.mp4" gives
    // the feed id "ab12". startPlayVideo looks the feed up by this id and onFeedDownloadEvent
    // compares its own id with it, so the file has to be named after the feed.
    if (playInfo.size() == 1)
        m_lstPlayInfo = QStringList{QFileInfo(file).baseName()};
    else
        m_lstPlayInfo = playInfo;
    m_strPlayFile = file;
    if (m_pSnapLabel && !playInfo.isEmpty())
        m_pSnapLabel->setMsgId(m_lstPlayInfo.first());
    initPlayMode();
    m_pUi->stackedWidget->setCurrentIndex(0);
}

void VideoWidget::initPlayMode()
{
    onClickPlayVideoButton();
}

void VideoWidget::onClickPlayVideoButton()
{
    m_pUi->progressBar->setValue(0);
    startPlayVideo();
}

// Acts as a toggle on state 7: a playing video is stopped, and in every other state playback
// starts again with the bar at 0.
void VideoWidget::onClickPlayStopButton()
{
    if (m_iState == 7) {
        m_pUi->progressBar->setValue(0);
        stopPlayingVideo();
    } else {
        onClickPlayVideoButton();
    }
}

// Prepares the area for a new playback. The countdown and the visible overlay go first, whatever
// follows. With no play file, or when the conflict check returns false, the two request flags are
// cleared and the layout is left alone.
void VideoWidget::stopOtherPlayback()
{
    m_pCountdownTimer->stop();
    if (m_pSnapLabel && m_pSnapLabel->isVisible())
        m_pSnapLabel->hide();
    if (m_strPlayFile.isEmpty()) {
        m_bUserClickedPlay = false;
        m_bPlayRequested = false;
        return;
    }
    int code = 0;
    if (!Services()->CheckVideoPlayConflict(videoWindowId(), code)) {
        m_bUserClickedPlay = false;
        m_bPlayRequested = false;
        return;
    }
    // Both codes end the running playback in the same order: the hosts hear of it through the
    // signal before the media manager stops. State 8 then stands until the caller sets its own.
    if (code == 1 || code == 2) {
        emit signalStopToPlayVidoe();
        Services()->PlayMediaStop();
        m_iState = 8;
    }
    fitLayoutToFrame();
}

bool VideoWidget::insideUserFolder(const QString& file) const
{
    const QString root = GetClientPath(kPathUser, Services()->MyUserId());
    if (root.isEmpty() || file.isEmpty())
        return false;
    QString folder = QFileInfo(root).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    // The added slash makes the comparison end at a folder boundary. With the user folder
    // "/data/u1", the file "/data/u1/Video/a.mp4" passes while "/data/u12/a.mp4" does not. Both
    // sides are resolved the same way, since a link in only one of them would make the prefixes
    // differ.
    return ResolvedPath(file).startsWith(folder + QLatin1Char('/'));
}

// Plays a file that is already on disk. The state is set after playVideoPrivate because that call
// fills m_bPlayStarted: 7 when the media manager accepted the file, 8 when it refused and the
// picture to click is back.
void VideoWidget::playReady()
{
    m_iTransferState = 3;
    playVideoPrivate();
    m_iState = m_bPlayStarted ? 7 : 8;
    m_pUi->pushButtonStopPlay->setEnabled(true);
    updatePlayButton();
}

// Chooses the source by the number of entries in the play context: none plays the file directly,
// one looks up a feed, three looks up a chat message, and any other count is only logged. The feed
// and message branches either play now through playReady or wait for a download, whose end event
// then starts the playback through playHere.
void VideoWidget::startPlayVideo()
{
    stopOtherPlayback();
    VideoServices* services = Services();
    if (m_lstPlayInfo.isEmpty()) {
        playVideoPrivate();
        m_iState = m_bPlayStarted ? 7 : 8;
        updatePlayButton();
        m_bUserClickedPlay = false;
    } else if (m_lstPlayInfo.size() == 1) {
        const QString feedId = m_lstPlayInfo.first();
        FeedVideoInfo feed;
        if (!services->FeedVideo(feedId, feed)) {
            // A feed nobody can tell about cannot be fetched.
            RCS_LOG(1, "VideoWidget::startPlayVideo", "%s", "The feed of the video is not known");
            m_bUserClickedPlay = false;
            m_bPlayRequested = false;
            showDownloadFailure();
            return;
        }
        setTotalSeconds(feed.playSeconds);
        if (feed.url.isEmpty()) {
            m_bUserClickedPlay = false;
            m_bPlayRequested = false;
            services->ShowMessage(this, Text("提示"), Text("视频消息已删除，不能播放！"), 2);
            emit signalClosePlayer();
            return;
        }
        // The running download is asked about before the file on disk, so a file that exists while
        // its url is still being fetched gets the overlay and is not played half finished.
        if (services->IsUrlDownloading(feed.url, m_strPlayFile)) {
            m_iTransferState = 1;
            setVideoDownloadingState();
        } else if (QFileInfo::exists(m_strPlayFile)) {
            // m_bUserClickedPlay decides what a missing file means: after a click on the picture
            // the user gets a message and the player closes, while a playback started by PlayVideo
            // requests the download.
            playReady();
        } else if (m_bUserClickedPlay) {
            m_bUserClickedPlay = false;
            m_bPlayRequested = false;
            services->ShowMessage(this, Text("提示"), Text("视频文件不存在，暂时无法进行播放。"), 1);
            emit signalClosePlayer();
            return;
        } else {
            m_iTransferState = 1;
            services->RequestFeedDownload(feedId, m_strPlayFile);
            setVideoDownloadingState();
            m_iState = 6;
        }
        m_bUserClickedPlay = false;
    } else if (m_lstPlayInfo.size() == 3) {
        if (!insideUserFolder(m_strPlayFile)) {
            // A path from a message that points elsewhere is neither fetched nor played.
            RCS_LOG(1, "VideoWidget::startPlayVideo", "%s", "The video lies outside the user's folder");
            m_bUserClickedPlay = false;
            m_bPlayRequested = false;
            showDownloadFailure();
            return;
        }
        const QString& messageId = m_lstPlayInfo.at(0);
        const QString& peer = m_lstPlayInfo.at(1);
        // The third entry selects the kind of index: exactly "group" makes a group index from
        // message id and peer, and any other text is taken as a one-to-one chat.
        const CMessageIndex index = m_lstPlayInfo.at(2) == QLatin1String("group")
                                        ? MakeGroupMessageIndex(messageId, peer)
                                        : MakeOneToOneMessageIndex(messageId, peer);
        CMessage message;
        services->GetMessageByIndex(index, message);
        setTotalSeconds(qMax(0, message.m_multiMediaInfo.m_iPlayTime));
        const bool downloading = services->IsUrlDownloading(message.m_multiMediaInfo.m_strUrl, m_strPlayFile);
        // Here the widget only asks its host for the download and shows no overlay itself. The
        // overlay comes when onMessageMultiMediaFileDownloadEvent reports the download as running.
        if (!QFileInfo::exists(m_strPlayFile) && !downloading) {
            m_iTransferState = 1;
            emit signalRequestDownloadVideo(m_lstPlayInfo);
        } else if (downloading) {
            m_iTransferState = 1;
            setVideoDownloadingState();
            m_iState = 6;
        } else {
            playReady();
        }
        m_bUserClickedPlay = false;
    } else {
        RCS_LOG(1, "VideoWidget::startPlayVideo", "play context of %d entries", m_lstPlayInfo.size());
        m_bUserClickedPlay = false;
    }
    m_bPlayRequested = false;
}

// Hands m_strPlayFile to the media manager at the current size of the video area and records in
// m_bPlayStarted whether it was taken, 0 being the only success. Callers derive the state from
// that flag; this method does not set it.
void VideoWidget::playVideoPrivate()
{
    // A download that ended before its overlay came up (it shows 50 ms after the download
    // starts) must not put that overlay over the playing video.
    m_pRefreshTimer->stop();
    if (m_pSnapLabel && m_pSnapLabel->isVisible()) {
        m_pSnapLabel->hide();
        m_pSnapLabel->setMovie(QString());
        m_pSnapLabel->setText(QString(), false);
        m_pSnapLabel->setInfo(QString());
        setVideoSize(-1);
    }
    const QWidget* area = m_pUi->videoWidget;
    m_bPlayStarted = Services()->PlayMediaStart(3, m_strPlayFile, videoWindowId(), 0, 0, area->width(),
                                                area->height()) == 0;
    if (!m_bPlayStarted) {
        // Nothing will draw or report an end: the frame picture to click comes back at once.
        RCS_LOG(1, "VideoWidget::playVideoPrivate", "%s", "The media manager did not play the video");
        showSnapshotOverlay();
        return;
    }
    // With this widget as the context object, the delayed call is dropped if the widget is
    // destroyed within the 50 ms.
    QTimer::singleShot(50, this, &VideoWidget::OnDisableUpdate);
}

void VideoWidget::OnDisableUpdate()
{
    // The media engine draws into the area now. Its pictures are views that the program's video
    // surface lays over the area and Qt paints, so the area keeps its updates here (with them off
    // no picture of a playback, recording or preview would show), for recordings and previews too.
    m_pUi->label_playTime->setText(QStringLiteral("0s"));
}

// Starts the playback after a finished download. It leaves m_iState alone, so the state becomes 7
// only when slotMediaPlayingProgress reports the first tenth of the video.
bool VideoWidget::playHere(const QString& file)
{
    int code = 0;
    if (!Services()->CheckVideoPlayConflict(videoWindowId(), code))
        return false;
    if (code == 1 || code == 2) {
        emit signalStopToPlayVidoe();
        Services()->PlayMediaStop();
    }
    m_strPlayFile = file;
    playVideoPrivate();
    return true;
}

void VideoWidget::slotMediaPlayingProgress(const QString& file, int progress, int total, int)
{
    // The media manager's progress may concern a video played elsewhere, so reports for another
    // file must not move this bar.
    if (file != m_strPlayFile)
        return;
    if (progress == total) {
        // The end: the frame picture to click comes back; the bar keeps its value.
        const int bar = m_pUi->progressBar->value();
        showSnapshotOverlay();
        m_pUi->progressBar->setValue(bar);
        return;
    }
    // The product is formed in 64 bits because progress * 100 leaves the int range above about 21
    // million. A total below 1 counts as 100 percent, which avoids dividing by zero. For example,
    // 3500 of 10000 gives 35 percent, and with 20 total seconds the label shows "7s".
    const int percent = total < 1 ? 100 : qBound(0, static_cast<int>(qint64(progress) * 100 / total), 100);
    m_pUi->progressBar->setValue(percent);
    m_pUi->label_playTime->setText(QStringLiteral("%1s").arg(m_iTotalSeconds * percent / 100));
    if (percent > 0 && percent <= 10) {
        m_iState = 7;
        updatePlayButton();
    }
}

void VideoWidget::slotSnapLabelClicked()
{
    // Set before the playback starts because startPlayVideo reads the flag to tell a click from a
    // request by the host, and clears it again.
    m_bUserClickedPlay = true;
    m_bPlayRequested = true;
    if (!m_strLastRecordFile.isEmpty() && m_strLastRecordFile == m_strPlayFile) {
        // The own recording, not sent yet: after it plays the record controls come back.
        m_bPlayOwnRecord = true;
        stopOtherPlayback();
        playVideoPrivate();
    } else {
        startPlayVideo();
    }
    emit signalSnapLabelClicked();
}

// ---- Downloads --------------------------------------------------------------------------------

void VideoWidget::onMessageMultiMediaFileDownloadEvent(const CMessage& message, int result, bool downloading)
{
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    if (media.GetType() != 3)
        return;
    // The event is matched by file and not by message id. A message without a source file gets the
    // path derived from its media info, and the comparison ignores case.
    const QString file =
        media.m_strSrcFile.isEmpty() ? CMessage::GetMsgMultiMediaFilePath(media) : media.m_strSrcFile;
    if (file.isEmpty() || file.compare(m_strPlayFile, Qt::CaseInsensitive) != 0)
        return;
    if (downloading) {
        m_iTransferState = 1;
        setVideoDownloadingState();
    } else if (result != 0) {
        m_iTransferState = 2;
        setDownloadFailed();
    } else {
        m_iTransferState = 3;
        playHere(m_strPlayFile);
    }
}

void VideoWidget::onFeedDownloadEvent(int result, const QString& feedId, int, const QString& file,
                                      bool downloading)
{
    // Both the feed id and the file must match. The empty check comes first because first() must
    // not be called on an empty list.
    if (m_lstPlayInfo.isEmpty() || feedId != m_lstPlayInfo.first() ||
        file.compare(m_strPlayFile, Qt::CaseInsensitive) != 0)
        return;
    if (downloading) {
        m_iTransferState = 1;
        setVideoDownloadingState();
    } else if (result != 0) {
        m_iTransferState = 2;
        setDownloadFailed();
    } else {
        m_iTransferState = 3;
        playHere(m_strPlayFile);
    }
}

// The new label is a child of the widget, and m_pSnapLabel points to it from here on. It comes
// without geometry, picture or text, and the caller has to fill and show it.
SnapProgressLabel* VideoWidget::newTransferOverlay()
{
    if (m_pSnapLabel) {
        // Not deleted at once: the request may come from the old overlay's own click.
        m_pSnapLabel->hide();
        m_pSnapLabel->setText(QString(), false);
        m_pSnapLabel->deleteLater();
    }
    m_pSnapLabel = new SnapProgressLabel(this);
    m_pSnapLabel->setCursor(Qt::WaitCursor);
    // The null receiver and slot remove every connection of clicked(), so a click during the
    // transfer cannot start a playback.
    disconnect(m_pSnapLabel, &ClickLabel::clicked, nullptr, nullptr);
    return m_pSnapLabel;
}

void VideoWidget::setVideoDownloadingState()
{
    // The flag belongs to one download. If it stayed set from an earlier loss of the connection,
    // setDownloadFailed would stay silent for this one.
    m_bDownloadOffline = false;
    SnapProgressLabel* label = newTransferOverlay();
    label->setPixmap(MakeDarkPixmap(QPixmap(framePicture()), 50));
    // The connection is made once for the widget's lifetime; a further one per download would run
    // slotRefleshStatus several times per timeout.
    if (!m_bRefreshConnected) {
        connect(m_pRefreshTimer, &QTimer::timeout, this, &VideoWidget::slotRefleshStatus);
        m_bRefreshConnected = true;
    }
    m_pRefreshTimer->start(50);
    m_iState = 6;
}

// Brings up the overlay that setVideoDownloadingState created, 50 ms later by the timer or at once
// when showDownloadFailure calls it. The timer is stopped here, so it fires once per download.
void VideoWidget::slotRefleshStatus()
{
    fitLayoutToFrame();
    if (m_pSnapLabel) {
        SnapProgressLabel* label = m_pSnapLabel;
        label->setGeometry(overlayGeometry());
        label->setMovie(video::ProgressMovie());
        label->setMsgId(m_lstPlayInfo.value(0));
        label->setText(QStringLiteral("0%"), true);
        label->setInfo(Text("正在下载视频......"));
        setVideoSize(-1);
        label->show();
        label->raise();
    }
    m_pRefreshTimer->stop();
    m_iState = 6;
}

void VideoWidget::showDownloadFailure()
{
    // The order matters: the first call creates the overlay, the second shows it with its progress
    // texts and stops the pending timer, and only then can the failure text replace them without
    // being overwritten 50 ms later.
    m_iTransferState = 2;
    setVideoDownloadingState();
    slotRefleshStatus();
    setDownloadFailed();
}

// Requires an existing overlay, as m_pSnapLabel is used without a check; the callers test it
// first.
void VideoWidget::showOverlayFailure(const QString& text)
{
    m_pSnapLabel->setMovie(QString());
    m_pSnapLabel->setText(text, false);
    m_pSnapLabel->setInfo(QString());
    setVideoSize(-1);
}

void VideoWidget::setDownloadFailed()
{
    // A download that the loss of the connection ended keeps saying so.
    if (m_pSnapLabel && m_iState == 6 && !m_bDownloadOffline)
        showOverlayFailure(Text("下载视频失败"));
}

void VideoWidget::slotNetStatus(int status)
{
    // A download that runs, or has just failed because the connection went, ends as offline
    // (whichever of the two the program learns first); a reconnection changes nothing.
    if (IsNetworkLoss(status) && (m_iTransferState == 1 || m_iTransferState == 2) && m_pSnapLabel) {
        // Set together with the text, so that a failure event arriving afterwards does not replace
        // the offline text with the general one.
        m_bDownloadOffline = true;
        showOverlayFailure(Text("下载视频失败,您目前处于离线状态"));
    }
}

// ---- Uploads ----------------------------------------------------------------------------------

void VideoWidget::setVideoUploadingState(const QString& jpgFile)
{
    m_iState = 5;
    SnapProgressLabel* label = newTransferOverlay();
    label->setGeometry(overlayGeometry());
    const QString picture = QFileInfo::exists(jpgFile) ? jpgFile : video::CameraBackground();
    label->setPixmap(MakeDarkPixmap(QPixmap(picture), 50));
    label->setMovie(video::ProgressMovie());
    label->setMsgId(m_strLocalId);
    // The percentage starts without real progress; Slot_StartUploadVideoProgress switches that on
    // when the upload with this local id begins.
    label->setText(QStringLiteral("1%"), false);
    label->setInfo(Text("正在上传视频......"));
    setVideoSize(-1);
    label->show();
    label->raise();
}

void VideoWidget::Slot_StartUploadVideoProgress(const QString& id)
{
    if (id != m_strLocalId)
        return;
    m_bUploadStarted = true;
    if (m_pSnapLabel)
        m_pSnapLabel->setRealProgress(true);
}

void VideoWidget::Slot_reBrokenTransferFailed(const QString& id)
{
    if (id != m_strLocalId)
        return;
    // The signal goes out even when setUploadFailed changed nothing because no upload is shown, so
    // the hosts still learn of the failure.
    setUploadFailed();
    emit Signal_UploadFailed(id);
}

// Applies only while an upload is shown (state 5). The state stays 5, and the restart button
// appears so that the user can record again.
void VideoWidget::setUploadFailed()
{
    if (!m_pSnapLabel || m_iState != 5)
        return;
    showOverlayFailure(Text("上传视频失败"));
    m_pUi->pushButtonRestartRecord->show();
}

void VideoWidget::setUploadFailedOffline()
{
    if (!m_pSnapLabel || m_iState != 5)
        return;
    showOverlayFailure(Text("上传视频失败,您目前处于离线状态"));
    // Leaving state 5 makes a later setUploadFailed return early, so the offline text stays.
    m_iState = 9;
}

void VideoWidget::showProgressBar()
{
    m_pUi->progressBar->show();
}

void VideoWidget::hideProgressBar()
{
    m_pUi->progressBar->hide();
}

}  // namespace KOVXU
