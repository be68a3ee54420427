#include "client/UI/Chat/ChatWindowServices.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/api/MediaManager.h"
#include "client/core/KovTextFunctions.h"
#include "client/db/DBMessage.h"
#include "client/db/KovSetting.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/MessageManager.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace KOVXU {

namespace {

// The program's managers.
class ProgramChatServices : public ChatWindowServices
{
public:
    ProgramChatServices()
    {
        CMessageMgr* messages = CMessageMgr::GetInstance();
        connect(messages, &CMessageMgr::Signal_MessageStatus, this,
                &ChatWindowServices::MessageStatusChanged);
        connect(messages, &CMessageMgr::OnEmitSendMsgFail, this, &ChatWindowServices::MessageSendFailed);
        CFriendMgr* friends = CFriendMgr::GetInstance();
        connect(friends, &CFriendMgr::signalSetBlackListResp, this,
                [this](const eLum::RespSetBlackdata& answer) { emit BlackListAnswer(answer.retCode); });
        connect(this, &ChatWindowServices::RefreshSessionList, friends,
                &CFriendMgr::signalToRefreshRecentSessionList);
        connect(CUser::GetInstance(), &CUser::SigUpdateMyInfoResult, this,
                &ChatWindowServices::MyInfoUpdated);
        connect(LoginManager::GetInstance(), &LoginManager::realNetStatus, this,
                &ChatWindowServices::RealNetStatus);
    }

    QString MyUserId() override { return CUser::GetInstance()->GetUserID(); }
    QString MyShowName() override { return CUser::GetInstance()->GetShowName(); }
    QString MyDisplayName() override { return CUser::GetInstance()->GetDisplayName(); }
    QString MyPhotoUrl() override { return CUser::GetInstance()->GetPhotoUrl(); }
    QString MySignature() override { return CUser::GetInstance()->GetSignature(); }
    QString MyFacePath() override { return CUser::GetInstance()->GetFacePath(); }
    int MyStatus() override { return CUser::GetInstance()->GetMyStatus(); }
    void RegisterNetListener(NetObserver* listener) override
    {
        CUser::GetInstance()->RegisterNetStatusListener(listener);
    }
    void UnregisterNetListener(NetObserver* listener) override
    {
        CUser::GetInstance()->UnRegisterNetStatusListener(listener);
    }

    bool PeerPresence(const QString& userId, int& status) override
    {
        return CFriendMgr::GetInstance()->GetOnlineStatusByUserID(userId, status);
    }
    bool IsFriend(const QString& userId) override { return CFriendMgr::GetInstance()->isFriend(userId); }
    bool PeerSummaryStatus(const QString& userId, int& status) override
    {
        CFriendSummary summary;
        if (!CFriendMgr::GetInstance()->GetStrangerSummaryInfo(userId, summary))
            return false;
        status = summary.GetStatus();
        return true;
    }
    QString PeerHeadPath(const QString& userId) override
    {
        CFriendMgr* friends = CFriendMgr::GetInstance();
        if (friends->isFriend(userId))
            return friends->GetFriendSummaryInfo(userId).m_strFacePath;
        CFriendSummary summary;
        return friends->GetStrangerSummaryInfo(userId, summary) ? summary.m_strFacePath : QString();
    }
    bool HasBlackList() override { return CFriendMgr::GetInstance()->GetBlackList() != nullptr; }
    bool IsBlacklisted(const QString& userId) override
    {
        BlackList* list = CFriendMgr::GetInstance()->GetBlackList();
        return list && list->IsInBlackList(userId);
    }
    bool IsSecretary(const QString& userId) override
    {
        return userId == QLatin1String(SecretaryUserId) || userId == CFriendMgr::SecretaryAccount();
    }

    int SendOneToOneMessage(const MessageSendMsgRequest& request) override
    {
        return CMessageMgr::GetInstance()->SendOneToOneMessage(request);
    }
    void SendMessageReport(const CMessage& message, const QString& report) override
    {
        CMessageMgr::GetInstance()->SendMessageReport(message, report);
    }
    void AddPendingReport(const CMessage& message, const QString& report) override
    {
        CMessageMgr::GetInstance()->AddPendingReport(message, report);
    }
    bool IsInPeerList(const QString& userId) override
    {
        return CMessageMgr::GetInstance()->IsInPeerList(userId);
    }
    void ReleasePeerReports(const QString& userId) override
    {
        CMessageMgr::GetInstance()->ReleasePeerReports(userId);
    }
    void RemovePeer(const QString& userId) override { CMessageMgr::GetInstance()->RemovePeer(userId); }
    void ResendMessage(const QString& msgId, const QString& ownUserId, const QString& peerUserId) override
    {
        CMessageMgr::GetInstance()->ResendMessage(msgId, ownUserId, peerUserId);
    }
    int GetMessageByIndex(const CMessageIndex& key, CMessage& out) override
    {
        return CMessageMgr::GetInstance()->GetMessageByIndex(key, out);
    }
    bool SaveNotice(const QString& peerUserId, const QString& text, int msgType, bool session) override
    {
        MessageRecordRow row;
        row.msgID = CreateUuidString();
        row.msgSequence = QStringLiteral("32123");
        row.friendUserID = peerUserId;
        row.msgSendOrRecv = -1;
        const QDateTime server = GetServerDateTime();
        row.msgTime = (server.isValid() ? server : QDateTime::currentDateTime())
                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        row.msgStatus = 3;
        row.msgType = msgType;
        row.msgContent = text;
        if (DBMessage::DB_MSG_SaveMsgRecord(QString(), peerUserId, row) != 1)
            return false;
        if (!session)
            return true;
        DBMessage::DB_MSG_DeleteMsgSessionRecord(QString(), QString(), peerUserId, kSessionFriend);
        MessageSessionRow entry;
        entry.msgID = row.msgID;
        entry.sessionID = peerUserId;
        entry.IDType = kSessionFriend;
        entry.msgTime = row.msgTime;
        entry.msgType = 1;
        entry.msgContent = text;
        return DBMessage::DB_MSG_SaveMsgSessionRecord(QString(), entry) == 1;
    }

    bool AutoReplyOnAway() override
    {
        AutoReplySetting setting;
        KovSetting::GetInstance()->GetAutoReplySetting(setting);
        return setting.AutoReplyOnAway;
    }
    QString AutoReplyContent() override
    {
        AutoReplySetting setting;
        KovSetting::GetInstance()->GetAutoReplySetting(setting);
        return setting.AutoReplyOnAwayContent;
    }
    bool MediaBusy() override
    {
        MediaManager* media = MediaManager::GetInstance();
        return media->IsRecording() || media->IsPreviewing() || media->IsMediaLocked();
    }
    void ClaimMedia(MediaObserver* window, int kind) override
    {
        MediaManager::GetInstance()->SetAuVedioOrVoIPDlg(window, kind);
    }
    bool OpenLocalFile(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool ShowInFolder(const QString& path) override
    {
        const QFileInfo info(path);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }

    void ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        TipDlg::showTip(parent, title, QStringLiteral("../resources/skins_1/icon/searchIcon.png"), text,
                        iconType, false);
    }
    void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        XMessageBox::showMessage(parent, title, text, iconType);
    }
    bool Ask(QWidget* parent, const QString& title, const QString& text) override
    {
        return XMessageBox::showQuestion(parent, title, text, false, 1) != 0;
    }
};

ChatWindowServices* g_services = nullptr;

}  // namespace

ChatWindowServices::ChatWindowServices() = default;
ChatWindowServices::~ChatWindowServices() = default;

ChatWindowServices* ChatWindowServices::instance()
{
    if (!g_services) {
        static ProgramChatServices program;
        return &program;
    }
    return g_services;
}

void ChatWindowServices::setInstance(ChatWindowServices* services)
{
    g_services = services;
}

}  // namespace KOVXU
