/*
 * Drives the one-to-one chat window's frame: who the peer is, what its presence allows, the
 * right-hand panel, and how the window closes. Setting the peer or hearing a presence change leads
 * to showPresenceNotice, which writes the warning bar and ends in RefreshButtonStatus, where
 * offline state, media use and the blacklist decide which buttons work. Signals from the shared
 * services reach whichever windows are connected, so slots compare ids or look up their own peer
 * before acting. The panel keeps no list of open pages: a page is open while its tab button is not
 * hidden. The ways of closing stop for running transfers and ask first, except ForceClose.
 */
#include "client/UI/Chat/KovChatDlg.h"

#include "client/UI/Base/GreyPicture.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegion>
#include <QtGui/QTextDocument>
#include <QtWidgets/QPushButton>

namespace KOVXU {

namespace {

// Length in milliseconds of the two 300 s timers. The constructor copies it into them, so a change
// reaches only the timers of windows created afterwards.
int g_reportWindowMs = 300000;

const char kBlockedText[] = "黑名单好友不能发送消息！";
const char kTransfersQuestion[] = "您还有未完成的文件传输，是否关闭？";

ChatWindowServices* Services()
{
    return ChatWindowServices::instance();
}

// The literals in this code hold UTF-8 bytes, so they are decoded as such whatever the system's
// code page is.
QString T(const char* text)
{
    return QString::fromUtf8(text);
}

// A picture as the head labels show it: 100 x 100, greyed for an absent peer.
QPixmap HeadPixmap(const QString& path, bool grey)
{
    QPixmap picture;
    LoadPixmapByFormat(path, picture);
    // No picture of its own (or one that does not load): the default head.
    if (picture.isNull())
        picture.load(GetFriendDefaultHeadPath());
    // If even the default head fails to load, the null pixmap goes back as it is; there is nothing
    // to scale or grey.
    if (picture.isNull())
        return picture;
    // The aspect ratio is ignored on purpose of a fixed frame: a 200 x 100 picture comes out
    // squeezed to 100 x 100 rather than leaving a gap.
    const QSize size(100, 100);
    // Scaled first: an icon's disabled mode never enlarges a smaller picture.
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (grey)
        return KOVXU::GreyPicture(picture);
    return picture;
}

}  // namespace

// Zero or a negative value restores the default: SetReportWindowMs(0) gives 300000,
// SetReportWindowMs(50) gives 50.
void KovChatDlg::SetReportWindowMs(int ms)
{
    g_reportWindowMs = ms > 0 ? ms : 300000;
}

int KovChatDlg::ReportWindowMs()
{
    return g_reportWindowMs;
}

// Builds the window without a peer; setTitleData or setTartetAccount must follow before
// peer-related slots mean anything. Steps depend on each other: the widgets exist only after
// setupUi, and the user id that the audio folder needs is read in intializeUI.
KovChatDlg::KovChatDlg(QWidget* parent) : BChatDialog(parent)
{
    setupUi(mWorkWidget);
    // Queued, so the slot runs from the event loop after the video widget has returned from its
    // own handler, not in the middle of it.
    connect(Videotab, &VideoWidget::signalRequestDownloadVideo, this, &KovChatDlg::slotDownloadVideoFile,
            Qt::QueuedConnection);
    connect(Videotab, &VideoWidget::signalStopToPlayVidoe, this, &KovChatDlg::slotStopAutoPlayAudio);
    connect(Videotab, &VideoWidget::signalStartRecodVedio, this, &KovChatDlg::slotStartVedio);
    connect(Services(), &ChatWindowServices::NetworkStatus, this, &KovChatDlg::slotNetStatus);
    setWindowTitle(tr("聊天"));

    // The three timers are single-shot: each runs out once per start and has to be started again
    // for the next period. Their timeouts are connected in initConnections.
    m_autoPlayTimer.setSingleShot(true);
    m_autoPlayTimer.setInterval(100);
    m_reportReleaseTimer.setSingleShot(true);
    m_reportReleaseTimer.setInterval(g_reportWindowMs);
    m_sentRecentlyTimer.setSingleShot(true);
    m_sentRecentlyTimer.setInterval(g_reportWindowMs);

    msgWidget->setChatMode(0);
    intializeUI();
    // Registers a raw pointer to this window; the destructor takes it out again.
    Services()->RegisterNetListener(this);
    m_strRecordedFile.clear();
    m_iRecordedSeconds = 0;
    m_iVideoState = 0;
    m_iFtType = -1;

    // Recording voice, recording video and calling share one media device state, so a window
    // opened while it is in use starts with all three switched off.
    const bool free = !Services()->MediaBusy();
    msgWidget->SetVedioEnable(free);
    msgWidget->SetAudioEnable(free);
    AudioVedioSetVoIP(free);

    msgWidget->toolButtonHideWaring->hide();
    setAcceptDrops(true);
    // Needs m_strMyUserId, which intializeUI has filled above; moved before that call, the path
    // would be built from an empty id.
    m_strAudioFolder = GetClientPath(kPathUserAudio, m_strMyUserId);
    m_strCurrentVideoLink.clear();
    m_iFileSendNetState = -1;

    voipcallwidget->setStyle(0);
    voipcallwidget->setChatWindow(this);
    // The call panel is driven by signals in both directions: rqustVcCll starts a call in it, and
    // its own signals bring status notes, style changes and button locks back to this window.
    connect(this, &KovChatDlg::rqustVcCll, voipcallwidget, &VoipCallDlg::slt_StartCall);
    connect(voipcallwidget, &VoipCallDlg::sgnl_AddVoipCallToSession, this, &KovChatDlg::slotHasInvateVoip);
    connect(voipcallwidget, &VoipCallDlg::sgnl_DisplayNote, this, &KovChatDlg::OnVoipStatusChanged);
    connect(voipcallwidget, &VoipCallDlg::sgnl_DisplayNoteAndTime, this, &KovChatDlg::OnShowVoipNoteAndTime);
    connect(voipcallwidget, &VoipCallDlg::sgnl_IsRecordingVideo, this, &KovChatDlg::OnGetRecordVideoStatus);
    connect(voipcallwidget, &VoipCallDlg::sgnl_VoipStyleChanged, this, &KovChatDlg::OnVoipStyleChanged);
    connect(voipcallwidget, &VoipCallDlg::sgnl_CloseRightWidget, this, &KovChatDlg::OnCloseRightWidget);
    connect(voipcallwidget, &VoipCallDlg::sgnl_DisableVoipButton, this, &KovChatDlg::slotDisableVoipButton);
    ChatWindowServices* services = Services();
    connect(this, &KovChatDlg::updateSessionList, services, &ChatWindowServices::RefreshSessionList);
    connect(services, &ChatWindowServices::BlackListAnswer, this, &KovChatDlg::OnSetBlackList);
    m_bBlacklisted = false;
}

KovChatDlg::~KovChatDlg()
{
    // A voice this window started stops with it.
    if (!m_strPlayingAudio.isEmpty() && Services()->PlayingAudioFile() == m_strPlayingAudio)
        Services()->StopPlaying();
    // Without this the service would keep a pointer to a destroyed window and call into it at the
    // next network change.
    Services()->UnregisterNetListener(this);
}

// Runs once from the constructor, after setupUi. It ends with RefreshButtonStatus while m_target
// is still empty, which is why that method checks for an empty target before asking about the
// blacklist.
void KovChatDlg::intializeUI()
{
    resize(580, 500);
    setMinimumWidth(580);
    msgRightWidget->setFixedWidth(160);
    m_strMyUserId = Services()->MyUserId();
    setMyHeadPic();
    const QString name = Services()->MyShowName();
    // Qt guesses whether a tooltip is rich text, so a name containing markup is escaped to show
    // literally. The tooltip carries the full name because the label below may cut it with an
    // ellipsis.
    nameLabel_2->setToolTip(Qt::convertFromPlainText(name));
    nameLabel_2->setText(
        nameLabel_2->fontMetrics().elidedText(name, Qt::ElideRight, nameLabel_2->maximumWidth()));
    idLabel_2->setText(m_strMyUserId);
    // No page is open at the start. The hidden state of these buttons is what layoutRightPanel and
    // the close handler later read to tell which pages are open.
    for (QWidget* button : {pushButton_msgHistory, pushButton_fileTs, pushButtonVideo, voipTabButton})
        button->hide();
    // Until a lookup succeeds the peer counts as absent: 8 gives a grey head, the offline notice
    // and a disabled file button.
    m_iPrecenseStatus = 8;
    initConnections();
    RefreshButtonStatus();
}

// Must run only once per window: these are plain connections, so a second run would make every
// slot here fire twice per signal.
void KovChatDlg::initConnections()
{
    ChatWindowServices* services = Services();
    connect(services, &ChatWindowServices::RealNetStatus, this, &KovChatDlg::slot_RealNetStatus);
    connect(services, &ChatWindowServices::MyInfoUpdated, this, &KovChatDlg::SlotUpdateMyInfoResult);
    connect(services, &ChatWindowServices::MessageStatusChanged, this, &KovChatDlg::onReceiveMessageReport);
    connect(services, &ChatWindowServices::MessageSendFailed, this, &KovChatDlg::Slot_MessageSendFailed);
    connect(this, &KovChatDlg::signalFSwidgetIfExist, this, &KovChatDlg::slotFSwidgetIfExist);
    connect(this, &KovChatDlg::sigShowListFtMessage, this, &KovChatDlg::slotShowListFtMessage);
    // Dropped files take this route; requests from the chat area are connected to the same slot
    // further down, so both get the same handling.
    connect(this, &KovChatDlg::fileTransferRequested, this, &KovChatDlg::slotfileTransferRequested);
    connect(services, &ChatWindowServices::MediaEvent, this, &KovChatDlg::slotMediaEvent);
    connect(services, &ChatWindowServices::MediaRecordFinished, this, &KovChatDlg::slotMediaRecordFinished);
    connect(services, &ChatWindowServices::MediaUploadEvent, this,
            &KovChatDlg::onMessageMultiMediaFileUploadEvent);
    connect(fileTsTab, &FileTsWidget::sigAcceptFile, this, &KovChatDlg::slotAcceptFile);
    connect(fileTsTab, &FileTsWidget::sigReAcceptFile, this, &KovChatDlg::slotReAcceptFile);
    connect(fileTsTab, &FileTsWidget::sigRejectFile, this, &KovChatDlg::slotRejectFile);
    connect(fileTsTab, &FileTsWidget::sigCancelFile, this, &KovChatDlg::slotCancelFile);
    connect(Videotab, &VideoWidget::signalSendRecordedVideoFile, this, &KovChatDlg::onSendRecordedVideoFile);
    connect(Videotab, &VideoWidget::Signal_UploadFailed, this, &KovChatDlg::Slot_MessageSendFailed);
    // Links in the chat view and in the history page lead to the same two play slots, so playing
    // behaves alike from either view.
    connect(msgWidget, &MsgChatWidget::signalClickedLinkUrl_toPalyAudio, this,
            &KovChatDlg::onClickedLinkUrl_toPalyAudio);
    connect(msgWidget, &MsgChatWidget::signalClickedLinkUrl_toPalyVideo, this,
            &KovChatDlg::onClickedLinkUrl_toPalyVideo);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalClickedAudioFileFromMsgHistory, this,
            &KovChatDlg::onClickedLinkUrl_toPalyAudio);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalClickedVidoFileFromMsgHistory, this,
            &KovChatDlg::onClickedLinkUrl_toPalyVideo);
    connect(this, &BChatDialog::signalClickedDisplayNameLabel, this, &KovChatDlg::onClickedDisplayNameLabel);
    connect(this, &BChatDialog::signalClickButton, this, &KovChatDlg::onTitleBarFunctionButtonClicked);
    connect(this, &BChatDialog::signalMousePressed, this, &KovChatDlg::onMousePressedChatBaseDlg);

    connect(msgWidget, &MsgChatWidget::signalLoadFinished, this, &KovChatDlg::onLoadFinished);
    connect(msgWidget, &MsgChatWidget::signalClickButtonAtInputWidget, this,
            &KovChatDlg::onClickedButtonAtInputWidget);
    connect(msgWidget, &MsgChatWidget::signalToSendedText, this, &KovChatDlg::onSendMsg);
    connect(msgWidget, &MsgChatWidget::signalToSendedVoiceRecordFile_2, this,
            &KovChatDlg::onSendAudioRecordFile);
    connect(msgWidget, &MsgChatWidget::signalSendEmoji, this, &KovChatDlg::onSendEmojiFile);
    connect(msgWidget, &MsgChatWidget::signalClickedLinkUrl_toReSend, this,
            &KovChatDlg::onClickedLinkUrl_toReSend);
    connect(msgWidget, &MsgChatWidget::signalClickedLinkUrl_toOpenImage, this,
            &KovChatDlg::onClickedLinkUrl_toOpenImage);
    connect(msgWidget, &MsgChatWidget::signalClickedLinkUrl_toOpenFile, this,
            &KovChatDlg::onClickedLinkUrl_toOpenFile);
    connect(msgWidget, &MsgChatWidget::signalClickedLinkUrl_toOpenFile, this,
            &KovChatDlg::onClickedLinkUrl_toOpenFileFloder);
    connect(msgWidget, &MsgChatWidget::signalShareFriendChatWidget, this,
            &KovChatDlg::slotShareFriendChatDlg);
    connect(msgWidget, &MsgChatWidget::signalShareBroadcast, this, &KovChatDlg::slotShareBroadcastChatDlg);
    connect(msgWidget, &MsgChatWidget::signalMsgChatTransfer, this, &KovChatDlg::slotfileTransferRequested);

    connect(msgHistoryTab, &MsgHistoryListWidget::signalClickedLinkUrl_toDelete_aMsgHistory, this,
            &KovChatDlg::onClickedLinkUrl_toDelete_aMsgHistory);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalDoubleMsgBody, msgWidget,
            &MsgChatWidget::slotGetMessageBody);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalShareHistoryFriendChatWidget, this,
            &KovChatDlg::slotShareFriendChatDlg);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalShareHistoryBroadcast, this,
            &KovChatDlg::slotShareBroadcastChatDlg);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalHistoryDeleted, this,
            &KovChatDlg::slotHistoryDeleted);
    connect(msgHistoryTab, &MsgHistoryListWidget::signalHistoryClear, this, &KovChatDlg::slotHistoryClear);

    connect(headLabe_1, &HeadFrame::signalClickedLabel, this, &KovChatDlg::slotClickedLookFriednDetails);
    connect(headLabe_2, &HeadFrame::signalClickedLabel, this, &KovChatDlg::slotClicdkedLookSelfDetails);
    connect(buttonGroup, &Q3ButtonGroup::clicked, this, &KovChatDlg::onClickedRightuttonGroup);
    // The lambda passes no button, so onClickedRightPushButtonRightX finds out which one was
    // clicked through sender(). This works because the lambda is connected with this window as its
    // context object.
    for (XPushButton* button : {pushButton_msgHistory, pushButton_fileTs, pushButtonVideo, voipTabButton})
        connect(button, &XPushButton::clickedX, this,
                [this](bool checked) { onClickedRightPushButtonRightX(checked); });

    connect(&m_autoPlayTimer, &QTimer::timeout, this, &KovChatDlg::slotAutoPlay);
    // One timeout has two effects, run in the order of connection: automatic playing stops first,
    // then message reports are held again. The timer below has only the second effect.
    connect(&m_reportReleaseTimer, &QTimer::timeout, this, &KovChatDlg::slotStopReceiveAndAutoPalyAudio);
    connect(&m_reportReleaseTimer, &QTimer::timeout, this, &KovChatDlg::slotStartToBlockMsgStatus);
    connect(&m_sentRecentlyTimer, &QTimer::timeout, this, &KovChatDlg::slotStartToBlockMsgStatus);
}

// The user's own head is grey while the user is offline. The state is read at the moment of the
// call, so the picture has to be set again after a change.
void KovChatDlg::setMyHeadPic()
{
    const QPixmap head = HeadPixmap(Services()->MyFacePath(), Services()->IsOffline());
    headLabe_2->setHeadPixmap(head);
    headLabe_2->setMask(QRegion(headLabe_2->rect()));
}

// Sets the peer when only its account is known; picture, name and signature are left untouched.
// setTitleData does the same work with those three included.
void KovChatDlg::setTartetAccount(const QString& account)
{
    m_strMyUserId = Services()->MyUserId();
    m_target = account;
    if (Services()->IsSecretary(account))
        form().voipButton->hide();
    setChatIdAndType(account, Services()->IsFriend(account) ? kFriend : kStranger);
    voipcallwidget->setCallInfo(QString(), m_target);
    m_strPeerAddress = account + GetZorvclientXmppDomain();
    idLabel_1->setText(account);
    // The lookup writes into a local variable, so when nothing is known of the peer the stored
    // presence, 8 at first, stays in force.
    int status = 0;
    if (Services()->PeerPresence(account, status))
        m_iPrecenseStatus = status;
    msgWidget->setTargetId(account);
    if (Services()->HasBlackList() && Services()->IsBlacklisted(account)) {
        m_bBlacklisted = true;
        setBlockedLook(true);
    }
    takeStoredUnread();
}

// m_target and the presence are set before showPeerHead, because that call looks the peer up by
// m_target and goes on to refresh the notice and the buttons, including the blacklist check.
void KovChatDlg::setTitleData(const QStringList& data)
{
    if (data.size() != 4)
        return;
    m_strMyUserId = Services()->MyUserId();
    m_target = data[0];
    if (Services()->IsSecretary(m_target))
        form().voipButton->hide();
    setChatIdAndType(m_target, Services()->IsFriend(m_target) ? kFriend : kStranger);
    voipcallwidget->setCallInfo(QString(), m_target);
    m_strPeerAddress = data[0] + GetZorvclientXmppDomain();
    idLabel_1->setText(m_target);
    int status = 0;
    if (Services()->PeerPresence(m_target, status))
        m_iPrecenseStatus = status;
    // Kept so that a later presence change can redraw the same picture in grey or in colour.
    m_strPeerHeadPath = data[1];
    showPeerHead(data[1]);
    setDisplayName(data[2]);
    setSignature(data[3]);
    msgWidget->setTargetId(m_target);
    if (Services()->HasBlackList() && Services()->IsBlacklisted(m_target)) {
        m_bBlacklisted = true;
        setBlockedLook(true);
    }
    takeStoredUnread();
}

// Picks the picture in this order: the generic call head when that mode is on, the given path,
// then the service's path for the peer when the given one is empty. In generic mode the title icon
// is left alone.
void KovChatDlg::showPeerHead(const QString& path)
{
    QString chosen = path;
    if (m_bGenericCallHead)
        chosen = QStringLiteral(":/Voip/Skins_1/Icon/voip_head.png");
    else if (path.isEmpty())
        chosen = Services()->PeerHeadPath(m_target);
    setFriendHeadPic(chosen, !m_bGenericCallHead);
}

// Finds the presence to draw with from the best source at hand: the live presence first, then the
// status in the peer's summary, then the stored value. The result is used for the picture and the
// notice but is not written back to m_iPrecenseStatus.
void KovChatDlg::setFriendHeadPic(const QString& path, bool setTitleIcon)
{
    int presence = m_iPrecenseStatus;
    int status = 0;
    if (Services()->PeerPresence(m_target, status)) {
        presence = status;
    } else if (!Services()->IsSecretary(m_target)) {
        // A blacklisted peer who is not a friend keeps the stored presence; the summary is not
        // asked.
        const bool keepStored = !Services()->IsFriend(m_target) && Services()->IsBlacklisted(m_target);
        if (!keepStored && Services()->PeerSummaryStatus(m_target, status))
            presence = status;
    }
    // Only 6 and 8 turn the picture grey; showPresenceNotice has its own grouping of the codes for
    // the text.
    const bool absent = presence == 8 || presence == 6;
    if (setTitleIcon)
        setHeadIcon(path, absent ? 1 : 0, -1);
    headLabe_1->setHeadPixmap(HeadPixmap(path, absent));
    headLabe_1->setMask(QRegion(headLabe_2->rect()));
    showPresenceNotice(presence);
}

void KovChatDlg::setDisplayName(const QString& name)
{
    BChatDialog::setDisplayName(name);
    setWindowTitle(name);
    nameLabel_1->setToolTip(Qt::convertFromPlainText(name));
    nameLabel_1->setText(
        nameLabel_1->fontMetrics().elidedText(name, Qt::ElideRight, nameLabel_1->maximumWidth()));
}

void KovChatDlg::setSignature(const QString& text)
{
    BChatDialog::setSignature(text);
}

// Text that is not a number becomes 0, which counts as offline. Example: "8" is stored, shows the
// offline notice, cancels the transfers and ends a running call; "7" shows the online notice and
// leaves a call alone.
void KovChatDlg::setPrecenceStatus(const QString& text)
{
    // Stored before the notice is shown, because RefreshButtonStatus, called from there, reads the
    // field to decide about the file button.
    m_iPrecenseStatus = text.toInt();
    showPresenceNotice(m_iPrecenseStatus);
    const int p = m_iPrecenseStatus;
    if (m_bCallRunning && (p == 0 || p == 6 || p == 8 || p == 10))
        voipcallwidget->EndVoip();
}

void KovChatDlg::setFriendSysID(const QString& sysId)
{
    msgWidget->setViewAccount(sysId);
    msgHistoryTab->setFriendSysID(sysId);
}

void KovChatDlg::showMessageHistory()
{
    msgWidget->clickHistoryButton();
}

// Turns a presence code into the text of the warning bar; an unknown code hides the bar. The code
// passed in may differ from m_iPrecenseStatus, as setFriendHeadPic shows.
void KovChatDlg::showPresenceNotice(int presence)
{
    switch (presence) {
        case 0:
        case 6:
        case 8:
            msgWidget->showWarningTip(T("对方不在线，您的消息将以离线消息保存，48小时内对方上线可查阅！"),
                                      true);
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
            // Not a warning: the online dot, not the triangle, stands beside it.
            msgWidget->showWarningTip(T("对方在线！"), true,
                                      QStringLiteral("../Resources/Skins_1/Icon/FriendStatus_Online.png"));
            break;
        case 10:
            msgWidget->showWarningTip(T("对方短信在线，您的消息将以免费短信方式发送至对方手机！"), true);
            break;
        default:
            msgWidget->setWarningVisible(false);
            break;
    }
    // The peer cannot be reached: its transfers end.
    if (presence == 8 || presence == 10)
        NetChangeTocloseAllFt();
    // Comes last so that the offline and blacklist notices, which use the same bar, replace the
    // presence text written above.
    RefreshButtonStatus();
}

void KovChatDlg::SetNotice()
{
    showPresenceNotice(m_iPrecenseStatus);
}

// Switches input and the six title buttons together. Unblocking enables all six without looking at
// presence or media use, so those rules must be applied again afterwards.
void KovChatDlg::setBlockedLook(bool blocked)
{
    msgWidget->setSendEnabled(!blocked);
    msgWidget->setToolButtonsEnabled(!blocked);
    msgWidget->setSendBlocked(blocked);
    Ui::BChatDialog& base = form();
    for (QWidget* button : {base.ride8PushButton, base.FGrpSetPushButton, base.juBaoPushButton,
                            base.fileTsPushButton, base.voipButton, base.btAsFriend})
        button->setEnabled(!blocked);
    msgWidget->showWarningTip(blocked ? T(kBlockedText) : QString(), true);
}

// Works out the button states from scratch: offline overrides everything and returns early,
// otherwise all are enabled and the narrower rules then take some away. The blacklist is checked
// last so that nothing enables its buttons again.
void KovChatDlg::RefreshButtonStatus()
{
    Ui::BChatDialog& base = form();
    if (Services()->IsOffline()) {
        // Remembers that the call button was disabled here for being offline, so that coming back
        // online enables it again. A button disabled for another reason is not enabled by this
        // method.
        m_bCallDisabledOffline = true;
        setFunctionButtonsEnabled(false);
        base.voipButton->setEnabled(false);
        msgWidget->setSendEnabled(false);
        Videotab->setSendVideoButtonEnabled(false);
        msgWidget->showWarningTip(T("您已处于离线状态，暂不可以发送消息。"), true);
        m_bOfflineNoticeShown = true;
        slot_RealNetStatus(1982);
        return;
    }
    // Back online: the offline notice gives way to what the peer's presence says.
    if (m_bOfflineNoticeShown) {
        // Cleared before the call, because showPresenceNotice calls this method again; with the
        // flag still set the two would call each other without end.
        m_bOfflineNoticeShown = false;
        showPresenceNotice(m_iPrecenseStatus);
    }
    setFunctionButtonsEnabled(true);
    // If media is in use on coming back online, the flag stays set, and the call button returns at
    // the first refresh after the media is free.
    if (Services()->MediaBusy()) {
        base.voipButton->setEnabled(false);
    } else if (m_bCallDisabledOffline) {
        base.voipButton->setEnabled(true);
        m_bCallDisabledOffline = false;
    }
    // File transfer needs presence 7; with another code, including other online ones, the button
    // goes off again after the general enabling above.
    if (m_iPrecenseStatus != 7)
        base.fileTsPushButton->setEnabled(false);
    msgWidget->setSendEnabled(true);
    Videotab->setSendVideoButtonEnabled(true);
    if (Services()->HasBlackList() && !m_target.isEmpty()) {
        m_bBlacklisted = Services()->IsBlacklisted(m_target);
        if (m_bBlacklisted) {
            setBlockedLook(true);
            pushButton_fileTs->setEnabled(false);
            voipTabButton->setEnabled(false);
        }
    }
}

void KovChatDlg::OnSetBlackList(const QString& retCode)
{
    if (retCode != QLatin1String("0"))
        return;
    // Every window hears every answer: each applies only what its own peer's entry now says.
    const bool blocked = Services()->IsBlacklisted(m_target);
    if (blocked != m_bBlacklisted) {
        m_bBlacklisted = blocked;
        setBlockedLook(blocked);
    }
    if (Services()->IsFriend(m_target)) {
        int status = 0;
        // For a friend, both calls below end in RefreshButtonStatus, which restores the presence
        // and media rules that setBlockedLook does not look at.
        if (Services()->PeerSummaryStatus(m_target, status))
            showPresenceNotice(status);
        setFriendHeadPic(Services()->PeerHeadPath(m_target), false);
    }
}

// Connects only for the time of the question, so windows that did not ask ignore the answer. The
// unique connection keeps two questions before one answer from showing the notice twice.
void KovChatDlg::queryStrangerNoticeSetting()
{
    msgWidget->setWarningVisible(true);
    connect(Services(), &ChatWindowServices::CommonConfigAnswer, this, &KovChatDlg::OnSetNoticeByStrangerPS,
            Qt::UniqueConnection);
    Services()->QueryCommonConfig();
}

void KovChatDlg::OnSetNoticeByStrangerPS(bool enabled)
{
    // One answer per query: the next query connects again.
    disconnect(Services(), &ChatWindowServices::CommonConfigAnswer, this,
               &KovChatDlg::OnSetNoticeByStrangerPS);
    msgWidget->showWarningTip(
        enabled ? QCoreApplication::translate("", "TA通过查找附近的人找到了您，回复此消息自动与TA成为好友。")
                : QCoreApplication::translate("", "TA通过查找附近的人找到了您，与TA聊聊。"),
        true);
}

// Changes are named by a type text; other types and other peers are ignored.
void KovChatDlg::onFriendInformationChanged(const QString& friendId, const QString& typeChanged,
                                            const QString& content)
{
    if (friendId != m_target)
        return;
    if (typeChanged == QLatin1String("type_displayName")) {
        setDisplayName(content);
    } else if (typeChanged == QLatin1String("type_autograph")) {
        setSignature(content);
    } else if (typeChanged == QLatin1String("type_headPath")) {
        m_strPeerHeadPath = content;
        showPeerHead(content);
    } else if (typeChanged == QLatin1String("type_presenceChangged")) {
        setPrecenceStatus(content);
        // The new presence may turn the head grey or bring its colour back, so the stored picture
        // is drawn again.
        showPeerHead(m_strPeerHeadPath);
    }
}

// A failed update leaves the labels showing the previous picture, name and id.
void KovChatDlg::SlotUpdateMyInfoResult(bool ok, const QString&)
{
    if (!ok)
        return;
    setMyHeadPic();
    const QString name = Services()->MyShowName();
    nameLabel_2->setToolTip(Qt::convertFromPlainText(name));
    nameLabel_2->setText(
        nameLabel_2->fontMetrics().elidedText(name, Qt::ElideRight, nameLabel_2->maximumWidth()));
    idLabel_2->setText(Services()->MyUserId());
}

// State 0 marks the file network as down. States 1 and 1982 clear the mark and then work through
// the offers held meanwhile; 1982 comes from RefreshButtonStatus. Other values change nothing.
void KovChatDlg::slot_RealNetStatus(int state)
{
    if (state == 0) {
        m_iFileSendNetState = 0;
    } else if (state == 1 || state == 1982) {
        m_iFileSendNetState = -1;
        drainFileSendWait();
    }
}

// A lock set through m_bCallButtonDisabled outranks the media state: while it holds, neither true
// nor false reaches the button.
void KovChatDlg::AudioVedioSetVoIP(bool enabled)
{
    if (!m_bCallButtonDisabled)
        form().voipButton->setEnabled(enabled);
}

void KovChatDlg::onTitleBarFunctionButtonClicked(int button, const QString& id)
{
    if (id != m_target)
        return;
    switch (button) {
        case 0:
            emit signalCreateRide8FromKovChatDlg(id);
            break;
        case 3:
            // The check comes before the file dialog, so the user does not choose files that
            // cannot be sent. Each chosen file then becomes an offer of its own.
            if (CanSendFile())
                for (const QString& path : onSelectLocalFile())
                    onFileTsFileSelected(path);
            break;
        case 4:
            emit requestAddStrangerAsFriend(m_target);
            break;
        case 5:
            startCall();
            break;
        default:
            break;
    }
}

void KovChatDlg::onClickedDisplayNameLabel(const QString& id)
{
    if (id == m_target)
        emit signalLoolkFriendDetailsFromKovChatDlg(id);
}

void KovChatDlg::slotClickedLookFriednDetails()
{
    // While the generic call head stands in for the peer's picture, a click on it opens no
    // details.
    if (!m_bGenericCallHead)
        emit signalLoolkFriendDetailsFromKovChatDlg(m_target);
}

void KovChatDlg::slotClicdkedLookSelfDetails()
{
    emit signalLookSelfDetailsChatDlg();
}

void KovChatDlg::onMousePressedChatBaseDlg(const QString& id)
{
    if (id == m_target)
        msgWidget->hideFaceWidget();
}

void KovChatDlg::slotFSwidgetIfExist()
{
    // Closes the file page as a click on its button would, including the question about running
    // transfers.
    if (pushButton_fileTs)
        onClickedRightPushButtonRightX(true, pushButton_fileTs);
}

// ---- The right-hand panel ------------------------------------------------------------------

void KovChatDlg::onShowRightWidget(int kind, int page)
{
    // Kind 1 opens a page: 0 is history, 1 files, 2 video, matching the order of the array below.
    // Page 3, the call page, has no entry there; layoutRightPanel handles its button. Other kinds
    // only lay the panel out again.
    if (kind == 1) {
        stackedWidget_2->setCurrentIndex(page);
        XPushButton* buttons[] = {pushButton_msgHistory, pushButton_fileTs, pushButtonVideo};
        if (page >= 0 && page <= 2) {
            buttons[page]->show();
            buttons[page]->setChecked(true);
        }
    }
    layoutRightPanel(page);
}

// Chooses between the narrow panel with no page open and the wide one. During a call, history or
// files may stay in front; with any other page current, the call page comes forward.
void KovChatDlg::layoutRightPanel(int page)
{
    // isHidden rather than isVisible: it tells whether the button itself was hidden, so it also
    // holds before the window is first shown.
    const bool anyPage =
        !pushButton_msgHistory->isHidden() || !pushButton_fileTs->isHidden() || !pushButtonVideo->isHidden();
    if (!anyPage && (page < 0 || page > 2)) {
        voipTabButton->hide();
        resizeForRightPanel(false);
        if (stackedWidget_2->currentIndex() != 3)
            stackedWidget_2->setCurrentIndex(3);
        return;
    }
    if (m_bCallRunning) {
        resizeForRightPanel(true);
        voipTabButton->show();
        const int current = stackedWidget_2->currentIndex();
        if (current != 0 && current != 1) {
            stackedWidget_2->setCurrentIndex(3);
            voipTabButton->setChecked(true);
        }
    } else {
        voipTabButton->hide();
        resizeForRightPanel(true);
    }
}

// Keeps the chat area's width and lets the window grow or shrink by the panel. Example: a chat
// area of 418 gives 418 + 280 + 2 = 700 when wide and 418 + 160 + 2 = 580 when narrow.
void KovChatDlg::resizeForRightPanel(bool wide)
{
    // The old minimum has to go first: with 700 still in force, resizing to 580 would stop at 700.
    setMinimumWidth(0);
    const int panel = wide ? 280 : 160;
    const int least = wide ? 700 : 580;
    msgRightWidget->setFixedWidth(panel);
    int width = qMax(msgLeftWidget->width() + panel + 2, least);
    const int height = qMax(this->height(), 500);
    const int desktop = ScreenInfo::availableGeometry().width();
    if (desktop > 0) {
        width = qMin(width, desktop);
        // A remainder of up to 3 pixels is filled: on a desktop 1000 wide, 998 becomes 1000.
        if (desktop - width <= 3)
            width = desktop;
    }
    resize(width, height);
    setMinimumWidth(least);
}

void KovChatDlg::onClickedRightuttonGroup(int index)
{
    // Relies on the ids in the button group being the page numbers of the stacked widget.
    stackedWidget_2->setCurrentIndex(index);
}

void KovChatDlg::onClickedPushButton(bool checked)
{
    if (!checked) {
        onShowRightWidget(0, 0);
        layoutRightPanel(0);
    }
}

void KovChatDlg::onClickedButtonAtInputWidget(int button, bool checked)
{
    switch (button) {
        case 4:
            Services()->ClaimMedia(this, 1);
            break;
        case 5:
            Videotab->resetVideo();
            onShowRightWidget(1, 2);
            // When recording cannot be entered (-1), the page just opened is closed again through
            // its own close path.
            if (Videotab->switchToRecordMode() == -1)
                onClickedRightPushButtonRightX(true, pushButtonVideo);
            Services()->ClaimMedia(this, 2);
            break;
        case 8:
            msgHistoryTab->resetView();
            // The property is 1 after the last page was closed by its tab button. The input
            // panel's history button did not take part in that, so its next click opens the
            // history whatever its checked state says; the property is then used up.
            if (checked || property("RightPushButtonRightX").toInt() == 1) {
                onShowRightWidget(1, 0);
                msgHistoryTab->show();
                msgHistoryTab->showHistory(m_target, 0);
                setProperty("RightPushButtonRightX", 0);
            } else {
                // On closing the history, the next open page comes forward, files before video.
                // The layout call then narrows the panel if none is left.
                pushButton_msgHistory->hide();
                if (!pushButton_fileTs->isHidden())
                    stackedWidget_2->setCurrentIndex(1);
                else if (!pushButtonVideo->isHidden())
                    stackedWidget_2->setCurrentIndex(2);
                layoutRightPanel(3);
            }
            break;
        default:
            break;
    }
}

// Closes the page of the given button, or of the clicked one when none is given, then brings
// forward the first open page in the order chosen for it. A refused question returns before
// anything is hidden.
void KovChatDlg::onClickedRightPushButtonRightX(bool, QPushButton* button)
{
    if (!button)
        button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    m_strCurrentVideoLink.clear();
    QList<XPushButton*> order;
    if (button == pushButton_msgHistory) {
        pushButton_msgHistory->hide();
        if (Videotab->videoState() == 7)
            Services()->StopPlaying();
        order = {pushButton_fileTs, pushButtonVideo};
    } else if (button == pushButton_fileTs) {
        if (!m_mapFtName.isEmpty()) {
            if (!Services()->Ask(this, T("提示"), T(kTransfersQuestion)))
                return;
            // The transfers are cancelled and their names written to the chat before the maps are
            // cleared, since the names come from the map.
            closeAllFt();
            for (const QString& name : m_mapFtName)
                appendReceivedMsgToMsgList(T("您取消了文件") + QLatin1Char('"') + name + QLatin1Char('"') +
                                           T("的传输，文件传输失败！"));
            fileTsTab->CloseAllItem();
            m_mapFtName.clear();
            m_mapFtRecvPath.clear();
        }
        pushButton_fileTs->hide();
        stackedWidget_2->setCurrentIndex(3);
        order = {pushButton_msgHistory, pushButtonVideo};
    } else if (button == pushButtonVideo) {
        pushButtonVideo->hide();
        Videotab->releaseVideoWindow();
        Videotab->stopPlayingVideo();
        Videotab->stopRecordVideo();
        // The recording and call buttons come back only if nothing else holds the media by now.
        if (!Services()->MediaBusy()) {
            msgWidget->SetAudioEnable(true);
            msgWidget->SetVedioEnable(true);
            AudioVedioSetVoIP(true);
        }
        order = {pushButton_fileTs, pushButton_msgHistory};
    } else if (button == voipTabButton) {
        if (m_bCallRunning) {
            if (!Services()->Ask(this, T("提示"), T("您正在语音会话，是否关闭？")))
                return;
            voipcallwidget->EndVoip();
            m_bCallRunning = false;
        }
        voipTabButton->hide();
        order = {pushButtonVideo, pushButton_fileTs, pushButton_msgHistory};
    } else {
        return;
    }
    if (button != voipTabButton && m_bCallRunning) {
        layoutRightPanel(3);
        return;
    }
    // The index in this array is the page number. Example: closing files with history and video
    // open tries history first, finds it at index 0 and shows page 0.
    const XPushButton* pages[] = {pushButton_msgHistory, pushButton_fileTs, pushButtonVideo};
    for (XPushButton* next : order) {
        if (next->isHidden())
            continue;
        next->setChecked(true);
        for (int page = 0; page < 3; ++page)
            if (pages[page] == next)
                stackedWidget_2->setCurrentIndex(page);
        return;
    }
    // No page is left: the stack goes to page 3 and the panel becomes narrow. The property tells
    // the next history click to open the page.
    onShowRightWidget(1, 3);
    layoutRightPanel(3);
    setProperty("RightPushButtonRightX", 1);
}

// ---- Dropping files and closing --------------------------------------------------------------

void KovChatDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag with URLs is accepted here; whether they are local files is found out on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KovChatDlg::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // A web address has no local path, so it counts as neither folder nor file and is skipped.
        // Dropping a folder with two files shows the folder notice and still offers the two files.
        const QFileInfo info(url.toLocalFile());
        // Folders cannot be sent: the notice shows for 2 s, then the presence notice again.
        if (info.isDir())
            SetNoticeByFt();
        if (info.isFile())
            files << info.absoluteFilePath();
    }
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fileTransferRequested(files);
}

// True means closing may go on. After a yes the maps are empty, so a second call during the same
// close passes without asking again.
bool KovChatDlg::confirmTransfersClosed()
{
    if (m_mapFtName.isEmpty()) {
        m_mapFtRecvPath.clear();
        return true;
    }
    if (!Services()->Ask(this, T("提示"), T(kTransfersQuestion)))
        return false;
    closeAllFt();
    fileTsTab->CloseAllItem();
    m_mapFtName.clear();
    m_mapFtRecvPath.clear();
    return true;
}

void KovChatDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QTextDocument plain;
        // Emotion images become their codes and the markup is dropped before the test, because the
        // HTML of an empty input is itself not empty. Only text that would be lost brings the
        // question.
        plain.setHtml(EmotionImgToCode(msgWidget->richTextWidget->textEdit->toHtml()));
        if (!plain.toPlainText().trimmed().isEmpty() &&
            !Services()->Ask(this, T("关闭提示"), T("您按下ESC键，确认关闭聊天窗口吗？"))) {
            event->ignore();
            return;
        }
    }
    // The base class turns Escape into reject(), where running transfers are still checked.
    QDialog::keyPressEvent(event);
}

void KovChatDlg::reject()
{
    OnCloseRightWidget();
    if (!confirmTransfersClosed())
        return;
    QDialog::reject();
}

void KovChatDlg::closeEvent(QCloseEvent* event)
{
    // Set before the questions, so the window already counts as closing while a dialog is open;
    // each refusal below takes it back.
    m_bHasBeenDestroyed = true;
    OnCloseRightWidget();
    if (m_bCallRunning) {
        if (!Services()->Ask(this, T("提示"), T("您正在进行语音通话，是否关闭？"))) {
            // The window stays: it keeps showing what arrives.
            m_bHasBeenDestroyed = false;
            event->ignore();
            return;
        }
        voipcallwidget->EndVoip(true);
        m_bCallRunning = false;
    }
    if (!confirmTransfersClosed()) {
        m_bHasBeenDestroyed = false;
        event->ignore();
        return;
    }
    // QDialog's handler calls reject() on a visible dialog, so the transfer check runs again
    // there; it finds the map empty and asks nothing.
    QDialog::closeEvent(event);
}

// Ends the call and the transfers and clears their records first, so that closeEvent and reject(),
// reached through close(), find nothing left to ask about.
void KovChatDlg::ForceClose()
{
    m_bHasBeenDestroyed = true;
    OnCloseRightWidget();
    if (m_bCallRunning) {
        voipcallwidget->EndVoip(true);
        m_bCallRunning = false;
    }
    if (!m_mapFtName.isEmpty())
        closeAllFt();
    fileTsTab->CloseAllItem();
    m_mapFtName.clear();
    m_mapFtRecvPath.clear();
    close();
}

}  // namespace KOVXU
