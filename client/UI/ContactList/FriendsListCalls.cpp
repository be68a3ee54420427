// The friends tab's records of running file transfers and calls per friend, and the incoming-call
// flow: the ring tip with accept and reject, the hand-over to the caller's chat window, the
// missed-call note, the end of a call that the peer or the network ended, and the call-state flag
// that switches every chat window's call button.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/ContactList/ChatDlgCalls.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtWidgets/QApplication>

namespace KOVXU {

namespace {

const char* const kWhere = "KOVXU::FriendsListWidget";
// Year first and every field zero-padded, so times stored as text sort in time order: 09:05:00
// comes before 10:00:00, where 9:05:00 would not.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

}  // namespace

void FriendsListWidget::addFtSessiontoUserItem(const QString& sessionID, const QString& userID)
{
    // The session is the key and the friend the value, so one friend can have several transfers
    // running under different session IDs.
    mFtSessionMap.insert(sessionID, userID);
}

void FriendsListWidget::delFtSessiontoUserItem(const QString& sessionID)
{
    mFtSessionMap.remove(sessionID);
}

void FriendsListWidget::cancelAllFileTransfers()
{
    if (mFtSessionMap.isEmpty())
        return;
    // The keys are copied first, so the loop stays valid even if cancelling a transfer leads back
    // to delFtSessiontoUserItem and changes the map.
    const QStringList sessions = mFtSessionMap.keys();
    for (const QString& session : sessions)
        FriendListWindows::instance()->CancelFileTransfer(session);
    mFtSessionMap.clear();
}

void FriendsListWidget::addVoIPSessiontoUserItem(int sessionID, const QString& remoteID)
{
    // Only -1 counts as no session; 0 is accepted as an ordinary ID.
    if (sessionID == -1) {
        RCS_LOG(1, kWhere, "%s", "voip sessionid 为空");
        return;
    }
    if (remoteID.isEmpty()) {
        RCS_LOG(1, kWhere, "%s", "voip remoteid 为空");
        return;
    }
    mVoIPSessionMap.insert(sessionID, remoteID);
}

void FriendsListWidget::delVoIPSessiontoUserItem(int sessionID)
{
    if (sessionID == -1) {
        RCS_LOG(1, kWhere, "%s", "当从容器中删除一路语音会话时发现传入的 session id 为空");
        return;
    }
    mVoIPSessionMap.remove(sessionID);
}

// All checks come before the first assignment, so a bad argument leaves the previous call record
// whole. With session 7, a valid peer and role -1, neither the 7 nor the peer is stored.
void FriendsListWidget::CllerInitVoIPData(int sessionID, const QString& remoteID, int role)
{
    if (sessionID == -1) {
        RCS_LOG(1, kWhere, "%s", "传入的nSessionId不合法");
        return;
    }
    if (remoteID.isEmpty()) {
        RCS_LOG(1, kWhere, "%s", "传入的strRemoteId为空");
        return;
    }
    if (role == -1) {
        RCS_LOG(1, kWhere, "%s", "传入的nLocalRole非法");
        return;
    }
    mVoipMessage.m_sessionId = sessionID;
    mVoipMessage.m_strRemoteId = remoteID;
    mVoipMessage.m_role = role;
}

// Reads the role and the peer from mVoipMessage, so it has to run after the record is filled at
// the start of a call and before resetVoipMessage at its end.
void FriendsListWidget::slotVoipStatusChanged(bool started)
{
    // Role 2 is the called side. For a call with another role the friend manager is not told, but
    // the busy flag and the buttons still change.
    if (mVoipMessage.m_role == 2) {
        if (started)
            CFriendMgr::GetInstance()->MarkFriendHermit(mVoipMessage.m_strRemoteId);
        else
            CFriendMgr::GetInstance()->StartFriendHermitTimer(mVoipMessage.m_strRemoteId);
    }
    mVoipBusy = started;
    for (KovChatDlg* dlg : mKovChatDlgMap) {
        if (dlg)
            dlg->onSetVoipCallButtonEnabled(!started);
    }
}

void FriendsListWidget::setMediaUnlocked(bool unlocked)
{
    FriendListWindows::instance()->SetMediaUnlocked(unlocked);
}

void FriendsListWidget::resetVoipMessage()
{
    mVoipMessage.reset();
}

void FriendsListWidget::onRecvedVoipCall(const VoIPMessage& event)
{
    // Both flags are cleared for each call, so a caller without a chat window is not judged by the
    // window state of the caller before.
    mCallerDlgOpen = false;
    mCallerDlgForeground = false;
    mVoipMessage = event;
    mVoipPeerId = event.m_strRemoteId;
    if (event.m_strRemoteId.isEmpty())
        RCS_LOG(1, kWhere, "%s", "正在进行的VoIP业务对象为空");
    KovChatDlg* caller = mKovChatDlgMap.value(event.m_strRemoteId);
    if (caller) {
        mCallerDlgOpen = true;
        // An open window is not enough: it must be the active one, visible and not minimized. If
        // it lies behind another window, mCallerDlgOpen is true, this flag is false, and the call
        // tip is shown.
        mCallerDlgForeground =
            caller == QApplication::activeWindow() && !caller->isMinimized() && caller->isVisible();
    }
    // With the caller's window in front no tip is made. The call is already in mVoipMessage by
    // now, so a later accept or reject still finds its session and peer.
    if (caller && mCallerDlgForeground)
        return;

    FriendListWindows* windows = FriendListWindows::instance();
    // The tip is created once and reused for later calls. The connections belong inside this
    // block, since connecting again on each call would run the accept and reject slots several
    // times per click.
    if (!mVoipCallTipDlg) {
        mVoipCallTipDlg = windows->CreateVoipCallTip(this);
        if (mVoipCallTipDlg) {
            connect(mVoipCallTipDlg, SIGNAL(sgnl_ButtonAcceptClick()), this, SLOT(slt_VOIP_Accept()));
            connect(mVoipCallTipDlg, SIGNAL(sgnl_ButtonRejectClick()), this, SLOT(slt_VOIP_Reject()));
        }
    }
    const QString name = CFriendMgr::GetInstance()->GetFriendSummaryInfo(event.m_strRemoteId).GetShowName();
    if (name.isEmpty())
        RCS_LOG(1, kWhere, "VOIP Display Name Empty RemoteId:%s", qPrintable(event.m_strRemoteId));
    QString text;
    // Name and warning go into one arg call, which fills both places at once. With two chained
    // calls, a friend's name containing %2 would be taken for the second place.
    if (windows->MediaRecordingOrPreviewing())
        text = tr("%1 来电……\n\r%2").arg(IsolatePeerText(name), tr("接听将影响您正在进行的音视频操作哦..."));
    else
        text = tr("%1 来电……").arg(IsolatePeerText(name));
    if (mVoipCallTipDlg)
        windows->SetCallTipText(mVoipCallTipDlg, text);
    mVoipBusy = true;
    slotVoipStatusChanged(true);

    const QString own = CUser::GetInstance()->GetUserID();
    // The friend's old session row is deleted before the new one is saved, so the list does not
    // hold two for the same friend. The update signal follows the save, so that its receivers can
    // find the new row.
    DBMessage::DB_MSG_DeleteMsgSessionRecord(own, QString(), event.m_strRemoteId, kSessionFriend);
    MessageSessionRow row;
    row.msgID = CreateUuidString();
    row.sessionID = event.m_strRemoteId;
    row.IDType = kSessionFriend;
    row.msgTime = GetServerDateTime().toString(kTimeFormat);
    row.msgType = 1;
    DBMessage::DB_MSG_SaveMsgSessionRecord(QString(), row);
    emit signalUpdateSessionList(event.m_strRemoteId);

    // Locked while the call rings and after an accept; rejectRingingCall and onReceiveVoipGone
    // release it.
    setMediaUnlocked(false);
    if (mVoipCallTipDlg)
        mVoipCallTipDlg->show();
}

void FriendsListWidget::slt_VOIP_Accept()
{
    handOverAcceptedCall(true);
}

// The accepted call goes to the caller's chat window, made and shown when it is not in front.
// Accepted in the call tip, the window's running media end first and it opens its call page;
// accepted from the main window, the window answers the call as it is.
void FriendsListWidget::handOverAcceptedCall(bool fromCallTip)
{
    emit signal_VoipAcceptedOrRecjetd(true, mVoipMessage.m_strRemoteId);
    // The flag dates from the moment the call arrived. A window brought to the front since then
    // still goes through currentCatDlgShow.
    if (!mCallerDlgForeground) {
        if (mVoipMessage.m_strRemoteId.isEmpty())
            RCS_LOG(1, kWhere, "%s", "VoIP remote id empty on accept");
        currentCatDlgShow(mVoipMessage.m_strRemoteId);
    }
    // Looked up only now, because currentCatDlgShow may just have made the window.
    if (KovChatDlg* caller = mKovChatDlgMap.value(mVoipMessage.m_strRemoteId)) {
        caller->addVoipSessionId(mVoipMessage.m_sessionId);
        if (caller->isMinimized())
            caller->showNormal();
        caller->show();
        if (fromCallTip && FriendListWindows::instance()->MediaRecordingOrPreviewing())
            FriendListWindows::instance()->CloseRunningMedia();
        caller->handleVoipFromMainWindow(fromCallTip ? 4 : 3);
        if (fromCallTip)
            CallChatSlot(caller, "switchRightPanel", Q_ARG(int, 3));
    }
    setMediaUnlocked(false);
}

void FriendsListWidget::acceptVoipByMainWindow()
{
    // Here the answer did not come from a click in the tip, so its ring is stopped and the tip
    // hidden before the hand-over.
    if (mVoipCallTipDlg) {
        FriendListWindows::instance()->StopCallTipRing(mVoipCallTipDlg);
        mVoipCallTipDlg->hide();
    }
    handOverAcceptedCall(false);
}

// The caller's window shows the missed call; without a window entry the note goes to the
// conversation. An entry without a window gets neither.
void FriendsListWidget::rejectRingingCall(bool unlockMedia)
{
    const QString remote = mVoipMessage.m_strRemoteId;
    if (mKovChatDlgMap.contains(remote)) {
        if (KovChatDlg* caller = mKovChatDlgMap.value(remote))
            caller->showVoipStatus(5, QString());
    } else {
        AddVoIPNote(tr("未接来电"), remote);
    }
    mVoipBusy = false;
    if (unlockMedia)
        setMediaUnlocked(true);
    // From here to the end the order matters: this call needs the role and peer, and CloseVoipCall
    // needs the session ID, so the record is reset last.
    slotVoipStatusChanged(false);
    FriendListWindows::instance()->StopVoipRing();
    RCS_LOG(3, kWhere, "当关闭当前会话时 当前Session id 为%d", mVoipMessage.m_sessionId);
    FriendListWindows::instance()->CloseVoipCall(mVoipMessage.m_sessionId);
    resetVoipMessage();
}

void FriendsListWidget::slt_VOIP_Reject()
{
    // Sent before the role check, so receivers hear of the rejection even when the slot then
    // returns without ending a call.
    emit signal_VoipAcceptedOrRecjetd(false, mVoipMessage.m_strRemoteId);
    if (mVoipMessage.m_role != 2) {
        RCS_LOG(3, kWhere, "%s", "此时不是被叫");
        return;
    }
    rejectRingingCall(true);
}

void FriendsListWidget::onCancelVoIPCall()
{
    if (mVoipMessage.m_role != 2) {
        RCS_LOG(3, kWhere, "%s", "此时不是被叫");
        return;
    }
    // A visible tip means the call is still unanswered. A repeated cancel, or one after
    // acceptVoipByMainWindow, finds the tip hidden and stops here, so no second missed-call note
    // is written.
    if (!mVoipCallTipDlg || mVoipCallTipDlg->isHidden()) {
        RCS_LOG(3, kWhere, "%s", "当前提示框不存在或者是隐藏的");
        return;
    }
    mVoipCallTipDlg->hide();
    // The call is over, so the devices locked for it are freed as on every other end of a call.
    rejectRingingCall(true);
}

void FriendsListWidget::onReceiveVoipGone(const QString& remoteID)
{
    if (remoteID.isEmpty())
        RCS_LOG(1, kWhere, "%s", "VoIP gone without remote id");
    if (!mVoipCallTipDlg || mVoipCallTipDlg->isHidden())
        return;
    mVoipCallTipDlg->hide();
    FriendListWindows::instance()->StopCallTipRing(mVoipCallTipDlg);
    const QString remote = mVoipMessage.m_strRemoteId;
    if (mKovChatDlgMap.value(remote))
        return;
    // As in rejectRingingCall, contains tells a friend with no entry, who gets the note, from an
    // entry holding a null window, which gets none.
    if (!mKovChatDlgMap.contains(remote))
        AddVoIPNote(tr("未接来电"), remote);
    mVoipBusy = false;
    slotVoipStatusChanged(false);
    setMediaUnlocked(true);
    resetVoipMessage();
}

void FriendsListWidget::onShowLostVoipMsg()
{
    if (!mCallerDlgForeground) {
        if (mVoipMessage.m_strRemoteId.isEmpty())
            RCS_LOG(3, kWhere, "%s", "VoIP record reset; opening the last caller");
        // mVoipPeerId is set when a call arrives and is not cleared by resetVoipMessage, so the
        // last caller's chat can be opened after the call record is gone.
        currentCatDlgShow(mVoipPeerId);
    }
    if (KovChatDlg* caller = mKovChatDlgMap.value(mVoipMessage.m_strRemoteId)) {
        if (caller->isMinimized())
            caller->showNormal();
        caller->show();
    }
}

void FriendsListWidget::AddVoIPNote(const QString& text, const QString& peerID)
{
    if (text.isEmpty()) {
        RCS_LOG(1, kWhere, "%s", "提示语加入数据库时发现此时提示语为空");
        return;
    }
    if (peerID.isEmpty()) {
        RCS_LOG(1, kWhere, "%s", "提示语加入数据库时发现对端id为空");
        return;
    }
    MessageRecordRow row;
    row.msgID = CreateUuidString();
    row.msgSequence = QStringLiteral("123456");
    row.friendUserID = peerID;
    row.msgSendOrRecv = -1;
    row.msgTime = GetServerDateTime().toString(kTimeFormat);
    row.msgStatus = 3;
    row.msgType = 1;
    row.msgContent = text;
    DBMessage::DB_MSG_SaveMsgRecord(CUser::GetInstance()->GetUserID(), peerID, row);

    // The message for the views takes its ID, time and text from the saved row, so the note on
    // screen and the one in the database are the same message.
    CMessage note;
    note.m_strMsgID = row.msgID;
    note.m_strTime = row.msgTime;
    note.m_strBody = text;
    note.m_fromMessagePartner = CMessagePartner(peerID, Partner_User);
    note.m_eType = MessageKind_OneToOne;
    emit signal_AppendOneVoipMsg(note);
}

}  // namespace KOVXU
