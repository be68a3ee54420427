/*
 * Runs the window for writing a broadcast, with its emotion picker, voice and video recorders,
 * microblog sharing row and broadcast list. A click on send checks the text and m_multiMediaInfo,
 * locks the controls through slot_ChangeSendState, and then either publishes or hands the plain
 * text to m_pShare. The feed manager's send state comes back to that same slot, which clears the
 * editor on success and unlocks it on failure. Which buttons are enabled depends on both the
 * network state and the shared MediaManager, so changes of either lead to setControlsEnabled or
 * setMediaButtonsEnabled.
 */
#include "client/UI/Feed/SendBrodcast.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/Feed/FeedText.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/SendBrodcastEditing.h"
#include "client/UI/Feed/ui_SendBrodcastWidget.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

const char kLocation[] = "KOVXU::SendBrodcast";

bool Offline()
{
    return CUser::GetInstance()->IsOffline();
}

}  // namespace

SendBrodcast::SendBrodcast(QWidget* parent) : BDialog(parent, true), ui(new Ui::SendBrodcastWidget)
{
    setStandaloneWindow(true);
    ui->setupUi(mWorkWidget);
    setTitle(tr("广播"));
    // Closing deletes the window, so it has to live on the heap, and a pointer to it is dead after
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    showMaxButton();
    setMinButtonHidden(false);
    ui->topWidget->setStyleSheet(QStringLiteral(
        "#topWidget{border-left:3px solid rgb(254,167,64);border-right:3px solid rgb(254,167,64);}"));
    ui->topWidget->setMouseTracking(true);
    ui->topWidget->installEventFilter(this);
    setMinimumSize(345, 540);
    // Moves without a button reach the window too, for the resize cursors of its borders.
    setMouseTracking(true);
    // Has to run before the connects below: it creates the video dialog and with it
    // m_pVideoWidget, which they use as sender.
    initLayout();
    initStatusBar();

    ui->audioRecordWidget->hide();
    ui->audioRecordWidget->setSendButtonText(tr("完成"));
    connect(ui->audioRecordWidget, &AudioRecordWidget::signalToSendedVoiceRecordFile, this,
            &SendBrodcast::slotGetRecordedAudioFile);
    connectMediaSignals();
    // The lambda drops the signal's third argument. With this as context object the connection
    // ends together with the window.
    connect(m_pVideoWidget, &VideoWidget::signalSendRecordedVideoFile, this,
            [this](const QString& thumbnail, const QString& video, const QString&) {
                slotSendRecordedVideoFile(thumbnail, video);
            });
    connect(m_pVideoWidget, &VideoWidget::signalStartRecodVedio, this, &SendBrodcast::slotStartVedio);

    // Lies over the editor's background and stays hidden until slot_ChangeSendState has a state to
    // show.
    m_pStatusLabel = new eLum::SendStatusLabel(ui->textEditBgWidget, false);
    m_pStatusLabel->resize(ui->textEditBgWidget->size());
    m_pStatusLabel->hide();
    m_strResourceFolder = GetClientPath(kPathResources);

    CFeedMgr* feeds = CFeedMgr::GetInstance();
    connect(feeds, &CFeedMgr::sig_ChangeSendState, this, &SendBrodcast::slot_ChangeSendState);
    // The sharing row takes the feed manager's microblog signals itself.
    m_pShare = new BroadcastShare(this, ui->checkBox_Shared, ui->label_ShareTips, ui->label_ShareLog, this);
    connect(this, &SendBrodcast::sig_BindMicroblog, this, &SendBrodcast::slot_BindMicroblog);

    m_multiMediaInfo.m_eType = MultiMedia_None;
    m_multiMediaInfo.m_strThumbnailFile.clear();
    RefreshButtonStatus();
    // The destructor takes the registration back, as CUser outlives a window that is deleted on
    // close.
    CUser::GetInstance()->RegisterNetStatusListener(this);
    MediaManager* media = MediaManager::GetInstance();
    // The devices belong to the whole program, so another window may already be using them when
    // this one opens.
    const bool busy = media->IsRecording() || media->IsPreviewing() || media->IsMediaLocked();
    setMediaButtonsEnabled(!busy);
}

SendBrodcast::~SendBrodcast()
{
    // The file behind a pasted picture lasts as long as the window and is deleted with it.
    if (!m_pastedPicture.isEmpty())
        QFile::remove(m_pastedPicture);
    CUser::GetInstance()->UnRegisterNetStatusListener(this);
    // A claim that another window holds on the devices stays untouched.
    if (MediaManager::GetInstance()->GetAuVedioOrVoIPDlg() == this)
        MediaManager::GetInstance()->SetAuVedioOrVoIPDlg(nullptr, 0);
    // The face picker, the status label and the video dialog are children and go with the window.
    delete ui;
}

void SendBrodcast::initStatusBar()
{
    // Made without a parent; addWidget below gives it one, and with it an owner.
    m_pStatusBar = new QStatusBar(nullptr);
    m_pStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_pStatusBar->setMouseTracking(true);
    m_pStatusBar->installEventFilter(this);
    // The strip closes the window's orange frame below: as thin as the side borders, over the
    // window's own background (a filled strip would read as a bar of its own). Its height stays,
    // for the size grip the window is resized by.
    m_pStatusBar->setStyleSheet(
        QStringLiteral("QStatusBar{background:transparent;border-left:3px solid rgb(254,167,64);"
                       "border-right:3px solid rgb(254,167,64);border-bottom:3px solid rgb(254,167,64);"
                       "border-bottom-left-radius:6px;border-bottom-right-radius:6px;}"));
    m_pStatusBar->setFixedHeight(15);
    ui->verticalLayout->addWidget(m_pStatusBar);
}

void SendBrodcast::initLayout()
{
    m_pFaceWidget = new MsgFaceWidget(this, 0);
    // As a popup the picker is a window of its own, placed in screen coordinates and closed by a
    // click outside it. That is why moving or closing this window has to deal with it separately.
    m_pFaceWidget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_pFaceWidget->hide();
    connect(m_pFaceWidget, &MsgFaceWidget::signalSelectedFaceFile, this, &SendBrodcast::onInsertFace);

    m_pDeleteLabel = new ClickLabel(ui->widgetFile);
    m_pDeleteLabel->setObjectName(QStringLiteral("deleteFile"));
    m_pDeleteLabel->setFixedSize(16, 16);
    m_pDeleteLabel->setCursor(Qt::PointingHandCursor);
    m_pDeleteLabel->hide();
    connect(m_pDeleteLabel, &ClickLabel::clicked, this, &SendBrodcast::slot_deleteFile);

    // eventFilter sees what happens on these widgets: a mouse press hides the face picker, and key
    // presses go to the shared editor key handling before the widget gets them.
    for (QWidget* w : QList<QWidget*>{ui->toolButtonPicture, ui->toolButtonVideo, ui->toolButtonVoice,
                                      ui->toolButtonSend, ui->toolButtonWay, ui->textEdit, ui->groupBox,
                                      ui->labelFile, ui->widgetFile, ui->widget})
        w->installEventFilter(this);
    ui->widgetFile->hide();

    // Only the button goes away. The video dialog is still created below, because the constructor
    // connects to its widget in either case.
    if (GetVideoFunctionOption() == 0) {
        ui->toolButtonVideo->hide();
        RCS_LOG(3, kLocation, "Close the Function of Video!");
    }

    m_pSendWayMenu = new QMenu(this);
    m_pCtrlEnterAction = new QAction(tr("按Ctrl+Enter键发送消息"), this);
    m_pEnterAction = new QAction(tr("按Enter键发送消息"), this);
    m_pSendWayMenu->addAction(m_pCtrlEnterAction);
    m_pSendWayMenu->addAction(m_pEnterAction);
    connect(m_pSendWayMenu, &QMenu::triggered, this, &SendBrodcast::sl_sendWayMenuTriggered);

    // The form is set up on mWorkWidget, so Qt's connect-by-name looks for slots there and not on
    // this window. These slots therefore need explicit connects in spite of their on_ names.
    connect(ui->toolButtonExpression, &QToolButton::clicked, this,
            &SendBrodcast::on_toolButtonExpression_clicked);
    connect(ui->toolButtonPicture, &QToolButton::clicked, this, &SendBrodcast::on_toolButtonPicture_clicked);
    connect(ui->toolButtonScreenCut, &QToolButton::clicked, this,
            &SendBrodcast::on_toolButtonScreenCut_clicked);
    connect(ui->toolButtonVideo, &QToolButton::clicked, this, &SendBrodcast::on_toolButtonVideo_clicked);
    connect(ui->toolButtonVoice, &QToolButton::clicked, this, &SendBrodcast::on_toolButtonVoice_clicked);
    connect(ui->toolButtonToFriend, &QToolButton::clicked, this,
            &SendBrodcast::on_toolButtonToFriend_clicked);
    connect(ui->toolButtonSend, &QToolButton::clicked, this, &SendBrodcast::on_toolButtonSend_clicked);
    connect(ui->toolButtonWay, &QToolButton::clicked, this, &SendBrodcast::on_toolButtonWay_clicked);
    connect(ui->textEdit, &QTextEdit::textChanged, this, &SendBrodcast::sl_textChanged);
    connect(ui->textEdit, &MsgTextEdit::signalTextEditPressed, this, &SendBrodcast::hideFaceWidget);

    // The friend list's profile requests and the chat tabs' share signals are wired by the
    // program, which owns those lists; the own profile is the window's.
    connect(ui->broadcastHistory, &XBroadcastWidget::sig_lookMyProInfo, this,
            &SendBrodcast::slotShowMyProfile);

    FeedEditing::MarkSendWay(m_pCtrlEnterAction, m_pEnterAction, FeedEditing::SendKeySetting() == 1);
    initVideoDialog();
}

void SendBrodcast::initVideoDialog()
{
    // The recorder dialog: a frameless dialog around one video message widget, kept for the
    // window's life and only shown and closed.
    m_pVideoDialog = new MakeVideo(this);
    m_pVideoDialog->setObjectName(QStringLiteral("videoDialog"));
    // CloseAudioOrVedioOrVoIP closes the dialog and a later recording shows it again; deleting it
    // on close would leave m_pVideoDialog and m_pVideoWidget dangling.
    m_pVideoDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pVideoDialog->setTranslucent(false);
    m_pVideoDialog->resize(274, 288);
    // Borrowed from the dialog, which keeps it alive; it is never deleted through this pointer.
    m_pVideoWidget = m_pVideoDialog->widget;
    m_pVideoWidget->updatePlayButton();
}

XBroadcastWidget* SendBrodcast::broadcastList() const
{
    return ui->broadcastHistory;
}

void SendBrodcast::setMicroblogBound(bool bound)
{
    slot_BindMicroblog(bound);
}

void SendBrodcast::refreshBroadcastList()
{
    ui->broadcastHistory->GetAllBroadcast();
}

// ---- counting, emotions, mentions, send keys

void SendBrodcast::sl_textChanged()
{
    // The previous count goes in and the new one comes back. onInsertFace and
    // on_toolButtonToFriend_clicked subtract m_iCharCount from kMaxUnits to find the room left, so
    // it has to follow each change of the text.
    m_iCharCount = FeedEditing::Recount(ui->textEdit, ui->labelWordNum, kMaxUnits, m_iCharCount, m_bCounting);
}

void SendBrodcast::on_toolButtonExpression_clicked()
{
    if (m_pFaceWidget->isVisible()) {
        m_pFaceWidget->hide();
        return;
    }
    const QRect box = ui->groupBox->geometry();
    // geometry is relative to the box's parent, hence the mapping from there. A box with top 200
    // and height 30, in a parent 40 below the window's top, gives y = 270 in the window; the
    // picker opens there, at the window's left edge.
    const QPoint inWindow = ui->groupBox->parentWidget()->mapTo(this, QPoint(0, box.top() + box.height()));
    m_pFaceWidget->move(mapToGlobal(QPoint(0, inWindow.y())));
    m_pFaceWidget->show();
}

void SendBrodcast::onInsertFace(QString path)
{
    // The emotion counts as its bracketed code, not as one character: "[smile]" has 7 bytes, so (7
    // + 1) / 2 = 4 units must still be free.
    const int units = FeedText::CountUnits(FeedEditing::EmotionCode(path));
    FeedEditing::InsertEmotion(ui->textEdit, path, kMaxUnits - m_iCharCount >= units, m_pFaceWidget);
}

void SendBrodcast::hideFaceWidget()
{
    if (m_pFaceWidget->isVisible())
        m_pFaceWidget->hide();
}

void SendBrodcast::on_toolButtonToFriend_clicked()
{
    FeedEditing::InsertMentions(this, ui->textEdit, kMaxUnits - m_iCharCount,
                                "KOVXU::SendBrodcast::on_toolButtonToFriend_clicked");
}

void SendBrodcast::on_toolButtonWay_clicked()
{
    // The mark is set from the stored setting each time the menu opens. popup returns at once, and
    // the choice arrives later in sl_sendWayMenuTriggered.
    FeedEditing::MarkSendWay(m_pCtrlEnterAction, m_pEnterAction, FeedEditing::SendKeySetting() != 0);
    m_pSendWayMenu->popup(QCursor::pos());
}

void SendBrodcast::sl_sendWayMenuTriggered(QAction* action)
{
    FeedEditing::ChooseSendWay(action, m_pCtrlEnterAction, m_pEnterAction);
}

// ---- sending

void SendBrodcast::showSendTip(const QString& text)
{
    ui->textEdit->setFocus();
    const QRect frame = geometry();
    const QPoint button = ui->toolButtonSend->mapToGlobal(QPoint(0, 0));
    // The height comes from the send button and the horizontal place from the window's right edge.
    // Because rect() is given, the tip disappears once the mouse leaves the window's area.
    QToolTip::showText(QPoint(frame.right() - ui->toolButtonSend->width() - 35, button.y() - 65), text, this,
                       rect());
}

void SendBrodcast::on_toolButtonSend_clicked()
{
    if (Offline())
        return;
    // Each check below overwrites the message of an earlier one, so the last that fails is the one
    // shown. With the recorder open and nothing written, for example, the tip speaks of the empty
    // content.
    QString error;
    if (!ui->audioRecordWidget->isHidden())
        error = tr("正在录制声音，\n请稍后再发送！");
    // Kept in a member because publish reads it from there.
    m_strText = ui->textEdit->getMsgText().trimmed();
    const int type = m_multiMediaInfo.m_eType;
    // Either part is enough: a picture without text may go out, and so may text without a file.
    if (m_strText.isEmpty() && m_multiMediaInfo.m_strSrcFile.isEmpty())
        error = tr("发送内容不能为空，\n请重新输入！");
    if (ui->checkBox_Shared->isChecked() && (type == MultiMedia_Audio || type == MultiMedia_Video))
        error = tr("音、视频文件不能分享到微博，\n请重新输入！");
    const QFileInfo source(m_multiMediaInfo.m_strSrcFile);
    // Videos are exempt from the size limit. QFileInfo gives size 0 for a file that does not
    // exist, so this check does not stop one.
    if (!m_multiMediaInfo.m_strSrcFile.isEmpty() && source.size() > kMaxFileBytes && type != MultiMedia_Video)
        error = tr("文件大小超过1M，\n请重新选择！");
    // The counter keeps the editor within the limit; a text that still counts more (put in past
    // the counter) is refused here instead of going out longer than a broadcast may be.
    if (FeedText::CountUnits(m_strText) > kMaxUnits)
        error = tr("超出了最大字符数。");
    // Up to here only m_strText has changed, so the user can correct the input and send again.
    if (!error.isEmpty()) {
        showSendTip(error);
        return;
    }

    const bool exists = !m_multiMediaInfo.m_strSrcFile.isEmpty() && source.exists();
    // Whole kilobytes, rounded down: 2560 bytes give "2", and a file below 1024 bytes gives "0".
    m_multiMediaInfo.m_strFileSize = QString::number(exists ? source.size() / 1024 : 0);
    if (type == MultiMedia_Audio) {
        m_multiMediaInfo.m_iPlayTime = m_iVoiceSeconds;
    } else if (type == MultiMedia_Video) {
        m_multiMediaInfo.m_iPlayTime = m_iVideoSeconds;
        // A thumbnail already set stays; the recorder's one only fills a gap.
        if (m_multiMediaInfo.m_strThumbnailFile.isEmpty())
            m_multiMediaInfo.m_strThumbnailFile = m_strVideoThumbnail;
    }
    m_iVoiceSeconds = 0;
    m_iVideoSeconds = 0;
    m_strRecordedFile.clear();
    m_strVideoThumbnail.clear();
    // Comes before the request goes out. The controls are then locked against a second click, and
    // a state reported while the request runs is not overwritten by "sending".
    slot_ChangeSendState(eLum::SENDS_SENDING);

    if (m_pShare->wantsShare()) {
        QString plain;
        // Called for plain alone; the HTML it returns is not needed. On this path publish is not
        // called here, as BeginShare takes over.
        LinkifyAccountMentions(m_strText, plain);
        m_pShare->BeginShare(plain);
        return;
    }
    publish();
}

void SendBrodcast::publish()
{
    // Sends the members as they stand, without checking them, so on_toolButtonSend_clicked has to
    // have prepared them first.
    FeedUiServices::instance()->PublishFeed(m_strText, m_multiMediaInfo);
}

void SendBrodcast::placeStatusLabel()
{
    m_pStatusLabel->resize(ui->textEditBgWidget->size());
    m_pStatusLabel->setBackground(m_strResourceFolder +
                                  QStringLiteral("Skins_1/Background/send_Background.png"));
}

// Moves the window between its send states. SENDS_NONE only hides the label and leaves the
// controls as they are, while the other states show an icon and a text over the editor. A failure
// keeps the text and the medium in place, whereas a success empties the editor, removes the file
// and unticks sharing.
void SendBrodcast::slot_ChangeSendState(eLum::EM_SENDS_STATU state)
{
    m_sending = state == eLum::SENDS_SENDING;
    m_pStatusLabel->status = state;
    // The label is not in a layout that would resize it, so it takes the editor's present size
    // each time the state changes.
    placeStatusLabel();
    QString icon;
    QString text;
    switch (state) {
        case eLum::SENDS_NONE:
            m_pStatusLabel->hide();
            return;
        case eLum::SENDS_SENDING:
            icon = QStringLiteral("Skins_1/Icon/send_Loading.gif");
            text = tr("正在发送...");
            setControlsEnabled(false);
            break;
        case eLum::SENDS_SENT:
            icon = QStringLiteral("Skins_1/Icon/send_Success.png");
            text = tr("发送成功！");
            // Clearing fires textChanged, so sl_textChanged brings the counter back as well.
            ui->textEdit->clear();
            slot_deleteFile();
            if (ui->checkBox_Shared->isChecked())
                ui->checkBox_Shared->setChecked(false);
            // This is a request, not a guarantee: setControlsEnabled still keeps everything off
            // while offline, and the media buttons off while a device is busy.
            setControlsEnabled(true);
            break;
        case eLum::SENDS_FAILED:
            icon = QStringLiteral("Skins_1/Icon/send_Failure.png");
            text = tr("发送失败！");
            setControlsEnabled(true);
            break;
    }
    m_pStatusLabel->setInfo(m_strResourceFolder + icon, text);
    m_pStatusLabel->show();
    // Brings the label in front of its siblings on the editor's background, which would otherwise
    // cover it.
    m_pStatusLabel->raise();
}

// ---- microblog sharing row

void SendBrodcast::slot_BindMicroblog(bool bound)
{
    // The binding and sharing state lives in m_pShare; the window's slots of this section only
    // pass the calls on.
    m_pShare->slot_BindMicroblog(bound);
}

void SendBrodcast::slot_UnBindMicroblog(bool ok)
{
    m_pShare->slot_UnBindMicroblog(ok);
}

void SendBrodcast::OnBindMicroblog()
{
    m_pShare->OnBindMicroblog();
}

void SendBrodcast::slot_SinaSendState(eLum::EM_SINA_SEND_STATU state)
{
    m_pShare->slot_SinaSendState(state);
}

void SendBrodcast::SetSendState(int state)
{
    // The cast checks nothing, so state has to be a value of EM_SENDS_STATU.
    slot_ChangeSendState(static_cast<eLum::EM_SENDS_STATU>(state));
}

// ---- controls, network and media devices

void SendBrodcast::RefreshButtonStatus()
{
    // Runs at construction and on each network change; setControlsEnabled looks up the network
    // state itself, so true is right in both directions.
    setControlsEnabled(true);
    setStyleSheet(QStringList{
        QStringLiteral(
            "#toolButtonSend:enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendLeftBgNormal.png)}"),
        QStringLiteral("#toolButtonSend:!enabled{color:gray;background:url(:/Broadcast/Skins_1/Icon/"
                       "btn_SendLeftBgNEnabled.png)}"),
        QStringLiteral(
            "#toolButtonWay:enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendRightBgNormal.png)}"),
        QStringLiteral(
            "#toolButtonWay:!enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendRightBgNEnabled.png)}")}
                      .join(QLatin1Char(' ')));
}

void SendBrodcast::setControlsEnabled(bool enabled)
{
    // Offline wins over what the caller asks for, so callers need not check the network first.
    if (Offline())
        enabled = false;
    for (QWidget* w : QList<QWidget*>{ui->textEdit, ui->toolButtonExpression, ui->toolButtonPicture,
                                      ui->toolButtonScreenCut, ui->toolButtonSend, ui->toolButtonToFriend,
                                      ui->toolButtonWay, ui->checkBox_Shared})
        w->setEnabled(enabled);
    MediaManager* media = MediaManager::GetInstance();
    const bool busy = media->IsRecording() || media->IsPreviewing() || media->IsMediaLocked();
    // The voice and video buttons also need free devices. If a chat window is recording while the
    // user is online, a call with true enables the send button but leaves these two off.
    setMediaButtonsEnabled(enabled && !busy);
}

void SendBrodcast::setMediaButtonsEnabled(bool enabled)
{
    ui->toolButtonVideo->setEnabled(enabled);
    ui->toolButtonVoice->setEnabled(enabled);
}

void SendBrodcast::slot_toolButtonVoiceEnabled()
{
    ui->toolButtonVoice->setEnabled(true);
}

void SendBrodcast::NetStatusChange(int status)
{
    RCS_LOG(3, kLocation, "NetStatus:%d", status);
    // The status value is only logged. What counts is CUser's own offline flag, read again on the
    // way through setControlsEnabled.
    RefreshButtonStatus();
}

void SendBrodcast::connectMediaSignals()
{
    // There is one MediaManager for all windows, so these signals also report recordings that this
    // window did not start.
    MediaManager* media = MediaManager::GetInstance();
    connect(media, &MediaManager::signalMediaRecordStatus, this, &SendBrodcast::slotMediaRecordStatus);
    connect(media, &MediaManager::signalMediaEvent, this, &SendBrodcast::slotMediaEvent);
    connect(media, &MediaManager::signalMediaRecordFinished, this, &SendBrodcast::slotMediaRecordFinished);
}

// Record status needs no action here; the buttons follow the events in slotMediaEvent.
void SendBrodcast::slotMediaRecordStatus(E_MediaRecordStatus, QString) {}

bool SendBrodcast::mediaDevicesFree() const
{
    MediaManager* media = MediaManager::GetInstance();
    // All three have to be false, the same condition that the constructor and setControlsEnabled
    // work out as not busy.
    return !media->IsMediaLocked() && !media->IsRecording() && !media->IsPreviewing();
}

void SendBrodcast::releaseMediaDevices()
{
    MediaManager* media = MediaManager::GetInstance();
    // Does nothing when another window holds the claim, so it may be called after any stop event.
    if (media->GetAuVedioOrVoIPDlg() == this)
        media->SetAuVedioOrVoIPDlg(nullptr, 0);
}

void SendBrodcast::slotMediaEvent(E_MediaEventType event, MultiMediaFileType type, QString path)
{
    RCS_LOG(3, kLocation, "Stop play audio in SendBrodcastWidget!");
    // Free devices are enabled again whoever used them (a chat window's recording disables the
    // buttons only until it stops); only a claim of this window is given back.
    const bool owner = MediaManager::GetInstance()->GetAuVedioOrVoIPDlg() == this;
    // A stop event alone does not free the devices. If a recording stops while the preview still
    // runs, free is false and nothing is enabled; the later preview stop finds the devices free
    // and enables the buttons.
    const bool free = mediaDevicesFree();
    if (type == MULTIMEDIA_AUDIO) {
        if (event == MEDIA_RECORD_STARTED) {
            m_strRecordedFile = path;
            // A voice recording blocks only the media buttons, so the text can still be written
            // meanwhile.
            setMediaButtonsEnabled(false);
        } else if (event == MEDIA_RECORD_STOPPED && free) {
            setMediaButtonsEnabled(true);
            releaseMediaDevices();
        }
    } else if (type == MULTIMEDIA_VIDEO) {
        if (event == MEDIA_RECORD_STARTED || event == MEDIA_PREVIEW_STARTED ||
            event == MEDIA_PREVIEW_FIRST_PICTURE) {
            m_strRecordedFile = path;
            // A video of this window locks all its controls; a video made elsewhere only takes the
            // devices away, and the editor stays usable.
            if (owner)
                setControlsEnabled(false);
            else
                setMediaButtonsEnabled(false);
        } else if ((event == MEDIA_RECORD_STOPPED || event == MEDIA_PREVIEW_STOPPED) && free) {
            if (owner)
                setControlsEnabled(true);
            else
                setMediaButtonsEnabled(true);
            releaseMediaDevices();
        }
    } else if (type == MULTIMEDIA_LOCK) {
        if (event == MEDIA_DEVICES_LOCKED) {
            setMediaButtonsEnabled(false);
        } else if (event == MEDIA_DEVICES_UNLOCKED && free) {
            setControlsEnabled(true);
            releaseMediaDevices();
        }
    }
}

// Ends whatever recording or preview is running and puts the recorder away; without one it changes
// nothing.
void SendBrodcast::CloseAudioOrVedioOrVoIP()
{
    MediaManager* media = MediaManager::GetInstance();
    if (!media->IsRecording() && !media->IsPreviewing())
        return;
    ui->audioRecordWidget->cancelRecord();
    if (m_pVideoDialog && m_pVideoWidget) {
        // A running preview has its video window released; otherwise the recording is finished.
        // The state is asked again here, after cancelRecord has had its effect.
        if (media->IsPreviewing())
            m_pVideoWidget->releaseVideoWindow();
        else
            m_pVideoWidget->finishRecord();
        setControlsEnabled(true);
        m_pVideoDialog->close();
    }
}

void SendBrodcast::slotShowMyProfile()
{
    MyProfileDlg* dialog = MyProfileDlg::GetInstance();
    CUser* user = CUser::GetInstance();
    dialog->initMyInfo();
    if (!user->IsOffline())
        user->RequestGetSelfInfo();
    // The dialog is a single shared instance and this slot can run many times. Without
    // UniqueConnection each run would add a connection, and one answer would be handled several
    // times over.
    connect(user, &CUser::SigGetMyDetailInfoResult, dialog, &MyProfileDlg::SlotGetMyDetailInfoResult,
            Qt::UniqueConnection);
    if (dialog->isHidden()) {
        dialog->showBaseInfoPage();
        dialog->show();
    }
    // show does not bring back a minimised window, so that case needs showNormal before the
    // activation.
    if (!dialog->isVisible() || dialog->isMinimized())
        dialog->showNormal();
    dialog->activateWindow();
}

// ---- window events

int SendBrodcast::borderAt(const QPoint& p) const
{
    // Gives 1 for the top strip, 2 right, 3 bottom, 4 left and 0 elsewhere. Corners belong to no
    // strip: at (0, 0) the x test rules out the top and the y test rules out the left, so the
    // result is 0.
    const int w = width();
    const int h = height();
    if (p.x() >= kBorder && p.x() < w - kBorder && p.y() >= 0 && p.y() < kBorder)
        return 1;
    if (p.x() >= w - kBorder && p.y() >= kBorder && p.y() < h - kBorder)
        return 2;
    if (p.x() >= kBorder && p.x() < w - kBorder && p.y() >= h - kBorder)
        return 3;
    if (p.x() >= 0 && p.x() < kBorder && p.y() >= kBorder && p.y() < h - kBorder)
        return 4;
    return 0;
}

void SendBrodcast::mousePressEvent(QMouseEvent* event)
{
    // Indexed by borderAt's result, so the order has to match its numbers; entry 0 is only a
    // filler.
    static const Qt::Edges kEdges[] = {{}, Qt::TopEdge, Qt::RightEdge, Qt::BottomEdge, Qt::LeftEdge};
    const int strip = borderAt(event->pos());
    // windowHandle is null until the native window exists. From here the window system carries out
    // the drag, so mouseMoveEvent has to care for the cursor only.
    if (strip != 0 && event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemResize(kEdges[strip]);
    BDialog::mousePressEvent(event);
}

void SendBrodcast::mouseMoveEvent(QMouseEvent* event)
{
    // The base class goes first, so that a cursor it may set does not replace the one chosen here.
    BDialog::mouseMoveEvent(event);
    const int strip = borderAt(event->pos());
    if (strip == 0) {
        unsetCursor();
        return;
    }
    const Qt::CursorShape shape = strip == 1 || strip == 3 ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    // Moves arrive in quick succession; the cursor is set only when its shape really changes.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void SendBrodcast::keyPressEvent(QKeyEvent* event)
{
    BDialog::keyPressEvent(event);
    if (event->key() == Qt::Key_F4)
        on_toolButtonScreenCut_clicked();
}

void SendBrodcast::moveEvent(QMoveEvent* event)
{
    BDialog::moveEvent(event);
    // The picker stands at a fixed place on the screen and would be left behind by the moving
    // window.
    hideFaceWidget();
}

void SendBrodcast::resizeEvent(QResizeEvent* event)
{
    BDialog::resizeEvent(event);
    // Resizes can arrive before the constructor has made the label. A hidden label is skipped,
    // since slot_ChangeSendState sizes it before showing it.
    if (m_pStatusLabel && m_pStatusLabel->isVisible())
        placeStatusLabel();
}

void SendBrodcast::closeEvent(QCloseEvent* event)
{
    if (m_pFaceWidget->isVisible())
        m_pFaceWidget->close();
    slot_deleteFile();
    ui->broadcastHistory->DeleteAllFeedItems();
    ui->textEdit->clear();
    BDialog::closeEvent(event);
    // Accepted after the base class has run, so the close goes through whatever that decided, and
    // WA_DeleteOnClose then deletes the window.
    event->accept();
}

void SendBrodcast::showEvent(QShowEvent* event)
{
    BDialog::showEvent(event);
    ui->textEdit->setFocus();
}

bool SendBrodcast::eventFilter(QObject* watched, QEvent* event)
{
    // Only a key that HandleEditorKey has used up is kept from its widget. Everything else is
    // merely observed here and goes on to BDialog's filter.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            hideFaceWidget();
            break;
        case QEvent::MouseMove:
            // The cursor is set on the window, and children without a cursor of their own take it
            // over. On the status bar, 15 high, only rows 13 and 14 at its lower edge count as the
            // border.
            if (watched == ui->topWidget)
                setCursor(Qt::SizeHorCursor);
            else if (watched == m_pStatusBar && static_cast<QMouseEvent*>(event)->pos().y() > 12)
                setCursor(Qt::SizeVerCursor);
            else if (watched == ui->label_ShareTips)
                setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            if (watched == ui->topWidget || watched == m_pStatusBar || watched == ui->label_ShareTips)
                unsetCursor();
            break;
        case QEvent::Enter:
            // Going from a border into the content may leave a resize cursor behind, so entering
            // these areas resets it.
            if (watched == ui->groupBox || watched == ui->widget)
                unsetCursor();
            break;
        case QEvent::KeyPress:
            // The two lambdas let the shared key handling send or paste through this window's own
            // methods, so a send by key passes the same checks as a click.
            if (FeedEditing::HandleEditorKey(
                    static_cast<QKeyEvent*>(event), ui->textEdit, [this] { on_toolButtonSend_clicked(); },
                    [this] { pasteClipboard(); }))
                return true;
            break;
        default:
            break;
    }
    return BDialog::eventFilter(watched, event);
}

}  // namespace KOVXU
