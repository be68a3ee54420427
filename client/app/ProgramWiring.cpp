#include "client/app/ProgramWiring.h"

#include "client/UI/Group/GroupWindows.h"
#include "client/app/ProgramBindServices.h"
#include "client/app/ProgramFeedVideo.h"
#include "client/app/ProgramSenderProfiles.h"
#include "client/app/ProgramSettingsMicroblog.h"
#include "client/app/ProgramWindowServices.h"

#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/RequestContext.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/logic/Friend/BlackList.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/SummaryThrottle.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/StartPicMgr.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/logic/Settings/CSettings.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/MessageMediaTransfers.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/logic/voip/RcsVoIP.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/OSE/OSERequester.h"

namespace {

TransferContext ToTransferContext(const RequestContext& context)
{
    return TransferContext{context.type, static_cast<qintptr>(context.value)};
}

int UploadAvatar(qint32 operation, const QString& file, const RequestContext& context)
{
    return CUploadService::GetInstance()->UploadFile(operation, file, ToTransferContext(context), QString(),
                                                     -1);
}

// The saved login accounts, from which the login page's account list takes each account's picture.
bool ReadSavedAccounts(QList<SavedAccountRecord>& accounts)
{
    QList<AccountSetting> rows;
    if (DBAccount::DB_Account_GetAccountSetting(rows, false, kTableNewAccount,
                                                QStringLiteral("NewAccount")) != 1)
        return false;
    for (const AccountSetting& row : rows) {
        SavedAccountRecord account;
        account.loginAccount = row.loginAccount;
        account.timestamp = row.timestamp;
        account.autoLogin = row.autoLogin;
        account.userSystemId = row.userSysID;
        account.userId = row.userID;
        account.userStatus = row.userStatus;
        account.boundMobile = row.bindMobile;
        account.boundMail = row.bindEmail;
        account.face = row.userFace;
        accounts.append(account);
    }
    return true;
}

int DownloadPicture(qint32 kind, const QString& url, const QString& file, const RequestContext& context)
{
    return CDownloadService::GetInstance()->DownloadFile(kind, url, file, ToTransferContext(context),
                                                         QString(), -1);
}

}  // namespace

ProgramWiring::ProgramWiring()
{
    CUser* user = CUser::GetInstance();
    CUserHooks hooks = user->Hooks();
    CSettings::FillUserHooks(hooks);
    // Going offline stops the friends' hermit timers; leaving invisibility sends the read reports
    // held back while invisible and forgets the partners they were released to, so that the next
    // invisible time holds them back again.
    hooks.stopHermitTimers = [] { CFriendMgr::GetInstance()->StopAllHermitTimers(); };
    hooks.sendPendingReadReports = [] {
        CMessageMgr* messages = CMessageMgr::GetInstance();
        messages->SendAllPendingReports();
        messages->ClearPeerList();
    };
    user->SetHooks(hooks);

    // The VoIP service writes to the log holder's two VoIP logs.
    rcsSetVoIPLog(VoipMessageLogHandle());
    rcsSetVoIPTraceLog(VoipFunctionLogHandle());
    // A call ends once its peer shows as unavailable and sends no more media (a peer whose program
    // was killed leaves a call that would otherwise run on in silence).
    // It follows presences at the views' pace, so a flood of them costs the call service no more.
    m_peerPresence = std::make_unique<SummaryThrottle>(
        [](const QString& userId, const CFriendSummary& summary) {
            rcsVoIPPeerPresence(userId.toUtf8().constData(), IsVisibleOnlineStatus(summary.m_iPresenceShow));
        },
        SummaryThrottle::kViewPeriodMs);
    QObject::connect(CFriendMgr::GetInstance(), &CFriendMgr::signalFriendSummaryChanged, m_peerPresence.get(),
                     &SummaryThrottle::Change);

    // Pictures the program makes (video frames, snapshots) go into the logged-in user's folder.
    SetCurrentUserIdSource([] { return CUser::GetInstance()->GetUserID(); });
    // The saved accounts' pictures (a built-in portrait or the account's own picture of any format).
    SetSavedAccountReader(&ReadSavedAccounts);
    CAB_SetAvatarTransferHooks(&UploadAvatar, &DownloadPicture);
    // The message manager's media go through the program's upload and download services.
    // The message manager asks the current user from the start, offline before the login.
    UserMessageServices::Install();
    UserMessageServices::SetTransferHooks(&UploadMessageMedia, &DownloadMessageMedia);
    // Received group messages are taken for the groups the group manager knows, by their policy.
    UserMessageServices::SetGroupHooks(
        [](const QString& groupId) { return CGroupMgr::GetInstance()->IsGroupExist(groupId); },
        [](const QString& groupId) { return CGroupMgr::GetInstance()->GetGroupMsgPolicy(groupId); });
    // The black list and the resumable uploads ask the feed-and-settings server.
    BlackList::Sender blackList;
    blackList.getList = [](quint32 seq, const eLum::ReqGetBlackList& request) {
        return eLum::OSERequester::ReqestGetBlackList(seq, nullptr, request) == eLum::OSERequester::kQueued
                   ? 0
                   : -1;
    };
    blackList.setList = [](quint32 seq, const eLum::ReqSetBlackdata& request) {
        return eLum::OSERequester::ReqSetBlackList(seq, nullptr, request) == eLum::OSERequester::kQueued ? 0
                                                                                                         : -1;
    };
    BlackList::SetSender(blackList);
    SetSyncUploadTaskQuerySender(&eLum::OSERequester::QuerySyncUploadTaskInfo);
    // Each XMPP login lets the broken large uploads ask again how much arrived.
    DefaultLoginServices::SetTransferResumer([] { ReBrokenTransferRegistry::GetInstance().RestartAll(); });

    // The cached pair is named in the global database, which the login page's account list opens;
    // it is opened here first so that the choice sees it.
    CAccountManager::GetInstance(QString());
    StartPicMgr::GetInstance()->Init();
    // The group windows the find dialog and the send dialogs ask for.
    KOVXU::InstallGroupWindows();
    // The bind dialog's microblog modes reach the running microblog service.
    m_bindServices = std::make_unique<ProgramBindServices>();
    KOVXU::BindServices::setInstance(m_bindServices.get());
    // The settings dialog's binding page reaches the same service.
    m_settingsMicroblog = std::make_unique<ProgramSettingsMicroblog>();
    KOVXU::SettingsMicroblog::setInstance(m_settingsMicroblog.get());
    // The windows' and the friend manager's answers from the rest of the program.
    m_windowServices = std::make_unique<ProgramWindowServices>();
    InstallWindowAnswers();
}

void ProgramWiring::InstallWindowAnswers()
{
    // The video widget plays the feeds' videos through the feed manager.
    m_feedVideo = std::make_unique<ProgramFeedVideo>();
    // Messages of senders not known yet wait for the profile or the friend list.
    m_senderProfiles = std::make_unique<ProgramSenderProfiles>();
}

void ProgramWiring::RemoveWindowAnswers()
{
    m_senderProfiles.reset();
    m_feedVideo.reset();
}

ProgramWiring::~ProgramWiring()
{
    m_peerPresence.reset();
    RemoveWindowAnswers();
    m_windowServices.reset();
    KOVXU::BindServices::setInstance(nullptr);
    KOVXU::SettingsMicroblog::setInstance(nullptr);
    StartPicMgr::GetInstance()->StopQuery();
    KOVXU::RemoveGroupWindows();
    CAB_SetAvatarTransferHooks(nullptr, nullptr);
    UserMessageServices::SetTransferHooks(nullptr, nullptr);
    UserMessageServices::SetGroupHooks(nullptr, nullptr);
    BlackList::SetSender(BlackList::Sender());
    SetSyncUploadTaskQuerySender(nullptr);
    DefaultLoginServices::SetTransferResumer(nullptr);
    SetSavedAccountReader(nullptr);
    CUser* user = CUser::GetInstance();
    CUserHooks hooks = user->Hooks();
    hooks.loadServerSettings = nullptr;
    hooks.retCodeText = nullptr;
    hooks.stopHermitTimers = nullptr;
    hooks.sendPendingReadReports = nullptr;
    user->SetHooks(hooks);
}

void ProgramWiring::MainWindowMade()
{
    StartPicMgr::GetInstance()->StartQuery();
    m_bindServices->SetLoginManager(LoginManager::GetInstance());
}
