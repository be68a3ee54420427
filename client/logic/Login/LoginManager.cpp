/*
 * Signs an account in and out in two stages: the authentication answer (AAS) brings a token and
 * the server list, and the XMPP registration with that token completes the login. Answers arrive
 * as events in customEvent, which passes them to the Process_ methods. m_loginState tells how far
 * the attempt has come, m_cancelMark lets a cancelled one be dropped when its answer arrives, and
 * m_autoLogin turns passing failures into further tries through NetOffTolerant. The account lock
 * is taken before the login request is sent and given back on failure, cancelling or logout.
 */
#include "client/logic/Login/LoginManager.h"

#include "client/api/PresenceApi.h"
#include "client/api/RegisterCallback.h"
#include "client/api/XQServerManager.h"
#include "client/api/XQXmppConnection.h"
#include "client/api/XmppApi.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovDesktopFunctions.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMisc.h"
#include "client/db/DBUserConfig.h"
#include "client/db/KovSetting.h"
#include "client/db/ServerAddressMap.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/LoginTexts.h"
#include "client/logic/Login/NetWorkOffTolerant.h"
#include "client/logic/Login/StartPicMgr.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/GraphicVerifyCode.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "client/services/AAS/ProxyTestInfo.h"
#include "client/services/AAS/StoredProxySetting.h"
#include "client/services/AAS/XMLHttpTransport.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTime>
#include <QtCore/QTimer>

#include <atomic>

namespace {

std::atomic<bool> g_autoLoginSuppressed{false};

const char kLoginFn[] = "LoginManager";

enum {
    kEventLoginAnswer = 0x1001,
    kEventRefreshAnswer = 0x1002,
    kEventVerifyPicture = 0x1005,
    kEventProxyTest = 0x4015,
};
enum { kVerifyCodeSeq = 1000 };

#define LOGIN_LOG(level, ...) RCS_LOG((level), kLoginFn, __VA_ARGS__)

// The search is reset to the top for each path, so lookups do not depend on one another's order. A
// missing element gives a null string.
QString DataAt(CXML* document, const char* path)
{
    document->ResetPos();
    if (!document->FindByPath(path))
        return QString();
    return QString::fromUtf8(document->GetData().c_str());
}

}  // namespace

LoginManager* LoginManager::GetInstance()
{
    static LoginManager instance;
    return &instance;
}

void LoginManager::SetAutoLoginSuppressed(bool suppressed)
{
    g_autoLoginSuppressed = suppressed;
}

bool LoginManager::IsAutoLoginSuppressed()
{
    return g_autoLoginSuppressed;
}

// Services passed in stay the caller's and must outlive the manager; without them a default set is
// created and owned here.
LoginManager::LoginManager(LoginServices* services) : m_services(services), m_session(new LoginSessionInfo)
{
    qRegisterMetaType<E_Login_Result>("E_Login_Result");
    qRegisterMetaType<NetStatus>("NetStatus");
    if (!m_services) {
        m_ownServices.reset(new DefaultLoginServices);
        m_services = m_ownServices.get();
    }
    // Attached before the workers start below, so that no answer of theirs finds the manager
    // missing.
    KovEventMgr::GetInstance()->Attach(this);
    m_pRefreshTokenTimer = new QTimer(this);
    connect(m_pRefreshTokenTimer, &QTimer::timeout, this, &LoginManager::slotRefreshToken);
    // Every HTTP transport from here on applies the network dialog's stored proxy.
    XMLHttpTransport::SetProxySettingReader(&ReadStoredProxySetting);
    // The authentication worker runs from here until the process ends.
    AAS_Init();
    xmppApi_Init();
    XQXmppConnection::MonitorNetState(QStringLiteral("start"));
    m_tolerant.reset(new NetWorkOffTolerant(this));
}

LoginManager::~LoginManager()
{
    ShutDown();
}

// Runs once, whether called directly or by the destructor. Detaching comes first: events handled
// afterwards would use m_session, which is freed next.
void LoginManager::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    KovEventMgr::GetInstance()->Detach(this);
    m_session.reset();
    StopTokenTimers();
    // The shared pointer to the wait event is cleared before the event is freed, so that nobody
    // signals a freed object.
    SetDeregisterWaitEvent(nullptr);
    m_deregisterWait.reset();
    m_services->VoipStop();
    m_lastVoipLocal.clear();
    xmppApi_Uninit();
    if (m_services->ShutDownHost())
        m_tolerant.reset();
    else
        LOGIN_LOG(0, "%s", "the component host did not shut down");
}

void LoginManager::StopClients()
{
    m_services->StopClients();
}

LoginAccountInfo LoginManager::GetAccountInfo() const
{
    LoginAccountInfo info;
    info.account = m_account;
    info.password = m_password;
    info.status = m_status;
    return info;
}

// Starts the first stage and returns; the outcome comes with SigLoginResult. A call in state
// kLogging returns 0 without sending anything, while offline mode and an account lock that cannot
// be had give codes of their own. A null status counts as 0.
qint32 LoginManager::Login(const QString& account, const QString& password, const qint32* status,
                           const QString& verifyCode)
{
    if (IsGlobalUserOffline())
        return kLoginWorkOffline;
    if (m_loginState == kLogging)
        return 0;
    if (m_loginState == kOffline)
        m_relogin = true;
    m_loginState = m_autoLogin ? kAutoLogging : kLogging;

    AASLoginInfo info;
    info.password = password;
    info.random = CreateRandomString();
    info.clienttype = 1;
    info.version = GetAppVersion();
    info.timeOut = 30;
    info.usertype = static_cast<quint16>(GetAccountType(account));
    info.user = info.usertype == 10 ? FormatMobileNumber(account) : account;
    info.vcStr = verifyCode.isNull() ? QStringLiteral("") : verifyCode;

    // Keeps the account in the form sent, not as typed: the answer echoes the sent user, and
    // Process_MsgAAS2APP_Login drops an answer whose account differs from m_account.
    m_account = info.user;
    m_password = password;
    m_status = status ? *status : 0;
    m_session->account = info.user;
    m_session->status = m_status;

    // The lock is named after the account exactly as typed; a re-login of this session keeps it.
    if (!m_accountLock.IsHeld() && !m_accountLock.Acquire(account)) {
        m_loginState = kIdle;
        return kLoginAccountLocked;
    }

    // A number from 0 to 9998. It is stored before sending so that OnLoginAnswer can compare it
    // and drop an answer to an earlier request.
    m_lastLoginSeq = static_cast<qint32>(QRandomGenerator::global()->bounded(9999));
    return m_services->SendLogin(m_lastLoginSeq, info);
}

// Only marks the attempt: the request is not recalled, and the state stays kLogging until the
// answer arrives, finds mark 2 and is dropped (mark 3). A login in state kAutoLogging cannot be
// cancelled here and gives 1.
qint32 LoginManager::CancleLogin()
{
    if (m_loginState != kLogging)
        return 1;
    m_cancelMark = 2;
    ReleaseAccountMutex();
    return 0;
}

void LoginManager::ReleaseAccountMutex()
{
    m_accountLock.Release();
}

bool LoginManager::RequestVerifyCode(const QString& account)
{
    return SendGraphicVerifyCodeRequest(account);
}

bool LoginManager::SendGraphicVerifyCodeRequest(const QString& account)
{
    GraphicVerifyCode request;
    request.timeOut = 30;
    request.account = account;
    return m_services->SendVerifyCodeRequest(kVerifyCodeSeq, request) == 0;
}

qint32 LoginManager::TestProxyConnection(const ProxyTestInfo& proxy)
{
    return ::TestProxyConnection(0, &proxy);
}

void LoginManager::customEvent(QEvent* event)
{
    auto* app = dynamic_cast<KovBaseEvent*>(event);
    if (!app)
        return;
    const QByteArray body = app->GetBody();
    switch (app->GetMsgId()) {
        case kEventLoginAnswer:
            OnLoginAnswer(app->GetSeqId(), body, app->GetResult());
            break;
        case kEventRefreshAnswer:
            if (app->GetResult()) {
                Msg_AAS2APP_Refresh answer;
                answer.parser(body.constData());
                Process_MsgAAS2APP_RefreshToken(answer);
            } else {
                LOGIN_LOG(0, "%s", "refresh token failed...http request send failed");
                LOGIN_LOG(2, "%s", "start retry timer");
                StartRetry_RefreshToken_Timer();
            }
            break;
        case kEventVerifyPicture:
            if (app->GetResult())
                emit signalGetAuthCode(body);
            else
                LOGIN_LOG(0, "%s", "get graphic verify code failed...http request send failed");
            break;
        case kEventProxyTest:
            emit SigProxyValid(app->GetResult());
            break;
        case XMPP_EVENT_LOGIN_RESULT: {
            m_tolerant->ClearLoggingFlag();
            XMPPLoginResultNtf result;
            if (!body.isEmpty()) {
                CXML document(body.constData());
                result.parser(&document);
                if (!result.m_strTimeStamp.isEmpty())
                    SetServerDateTime(result.m_strTimeStamp);
            }
            Process_MsgXMPP2APP_Login(result.m_iErrorCode);
            break;
        }
        case XMPP_EVENT_LOGOUT_RESULT:
            if (!body.isEmpty()) {
                CXML document(body.constData());
                XMPPLogoutResultNtf result;
                result.parser(&document);
                Process_MsgXMPP2APP_Logout(result.m_iErrorCode);
            }
            break;
        case XMPP_EVENT_NET_STATE:
            if (m_skipFirstNetworkState) {
                m_skipFirstNetworkState = false;
            } else {
                CXML document(body.constData());
                Network_NtfCallBack(&document);
            }
            break;
        default:
            break;
    }
}

// An answer with the current sequence number is unpacked and handed to Process_MsgAAS2APP_Login, a
// failed request included, with -1 as its code.
void LoginManager::OnLoginAnswer(qint32 seqId, const QByteArray& body, bool result)
{
    m_tolerant->ClearLoggingFlag();
    if (seqId != m_lastLoginSeq) {
        m_cancelMark = 3;
        LOGIN_LOG(2, "%s", "AAS login, sequence id is wrong.");
        return;
    }
    Msg_AAS2APP_Login answer;
    CXML document(body.constData());
    if (result) {
        document.ResetPos();
        std::string text;
        // The reply is either nested as elements under root or carried as text inside the response
        // element; both end up as one text for the parser. The account is read from the request
        // repeated in the same body.
        if (document.FindByPath("/AASRespones/root"))
            text = document.GetSubDoc();
        else if (document.FindByPath("/AASRespones"))
            text = document.GetData();
        if (!text.empty())
            answer.parser(text.c_str());
        answer.account = DataAt(&document, "/AASRequest/root/user");
        // A success without a token or a user id cannot start a session: it is the server's
        // fault, told as such, never a login with empty credentials.
        if (answer.ret == 0 && (answer.token.isEmpty() || answer.userid.isEmpty())) {
            LOGIN_LOG(0, "%s", "aas login answer says success but lacks the token or the user id");
            answer.ret = 500;
        }
    } else {
        // After a failed HTTP request the body is read as the request itself, so the account
        // stands under another path. Without it the account check in Process_MsgAAS2APP_Login
        // would drop the failure and the login would never end.
        answer.account = DataAt(&document, "/root/user");
        answer.ret = -1;
        LOGIN_LOG(0, "%s", "aas login failed...http request send failed");
    }
    Process_MsgAAS2APP_Login(answer);
}

// Needs the server list in UrlConfigMap, which the caller replaces just before. Without a voipaddr
// entry nothing is set up.
void LoginManager::SetupVoip(const Msg_AAS2APP_Login& answer)
{
    const QString voip = UrlConfigMap::GetInstance().GetValue(QStringLiteral("voipaddr"), QString());
    if (voip.isEmpty())
        return;
    const int colon = voip.indexOf(QLatin1Char(':'));
    const QString host = (colon >= 0 ? voip.left(colon) : voip).trimmed();
    const QString local = m_services->LocalAddressFor(host);
    // With an unchanged local address the running service is kept and only its sessions are
    // restarted; a new address needs a full stop and a new setup.
    if (local == m_lastVoipLocal) {
        LOGIN_LOG(2, "%s", "断网重新登录后，IP地址没有变化");
        m_services->VoipRestartSessions(local);
        return;
    }
    m_lastVoipLocal = local;
    m_services->VoipStop();
    VoipSetup setup;
    setup.xmppDomain = GetZorvclientXmppDomain();
    setup.sipDomain = GetSipDomain();
    setup.user = answer.user;
    setup.imsPassword = UrlConfigMap::GetInstance().GetValue(QStringLiteral("imspwd"), QString());
    setup.voipAddress = voip;
    setup.localAddress = local;
    setup.sipPort = GetLocalSipPort();
    if (m_services->VoipInit(setup))
        m_services->VoipStart();
    else
        LOGIN_LOG(0, "%s", "初始化 VoIP 服务失败！");
}

void LoginManager::Process_MsgAAS2APP_Login(const Msg_AAS2APP_Login& answer)
{
    if (answer.account != m_account) {
        LOGIN_LOG(2, "%s", "Login account is not the logining account");
        return;
    }
    if (answer.ret == 0) {
        // CancleLogin was called while the request was out: the token is discarded and the second
        // stage never starts.
        if (m_cancelMark == 2) {
            ReleaseAccountMutex();
            m_cancelMark = 3;
            m_loginState = kIdle;
            return;
        }
        // The server list comes first, because SetupVoip and the client setup below read their
        // addresses from it. The servers must also be there before Register is called further
        // down.
        UrlConfigMap::GetInstance().Replace(answer.serverinfo);
        SetupVoip(answer);
        XQServerManager::GetInstance()->CreateServers(answer.serverinfo);
        XQXmppConnection::GetInstance()->SetServerManager(XQServerManager::GetInstance());
        FillServerAddressMap(answer.serverinfo);
        m_expireTime = static_cast<quint32>(answer.expiretime);
        // The portal client works on the server address map's portal address, which ends in "/"
        // so that the servlet paths can follow it.
        m_services->InitClients(UrlConfigMap::GetInstance().GetValue(QStringLiteral("rifurl"), QString()),
                                GbkText::FromBytes(GetServerPortalUrl()));
        // Kept beyond this method: a failed registration takes the user id and token from here for
        // the next server, and ClearTempFolder finds its folder by the user id.
        m_session->sysId = answer.userid;
        m_session->token = answer.token;
        m_session->expireTime = answer.expiretime;
        m_session->userId = answer.user;
        m_session->firstLogin = answer.loginfirsttime;
        // The key only records that this account has logged in on this machine; the token itself
        // is never written to disk.
        if (DBMisc::init(answer.user)) {
            MiscConfigRow row;
            DBMisc::DB_Misc_GetConfig(answer.user, QStringLiteral("Token"), row);
            if (row.value.isEmpty())
                DBMisc::DB_Misc_SaveSingleConfig(answer.user, {QStringLiteral("Token"), QStringLiteral("1")});
        }
        KovAuthMgr::GetInstance().SetAuthInfo(answer.userid, answer.user, answer.token, 30);
        // Starts the second stage; the login counts as done only when XMPP_EVENT_LOGIN_RESULT
        // brings code 0.
        XQXmppConnection::GetInstance()->Register(answer.user, answer.token);
        // The current user goes first, since friends and groups are loaded from the user database,
        // which has to be open by then.
        m_services->InitCurrentUser(answer.userid, answer.user, answer.token, m_session->status);
        m_services->InitFriends(answer.userid);
        m_services->InitGroups();
        return;
    }

    ReleaseAccountMutex();
    if (m_cancelMark == 2) {
        m_cancelMark = 3;
        m_loginState = m_autoLogin ? kOffline : kIdle;
        return;
    }
    const int code = answer.ret;
    // During an automatic login an error that may pass is not shown: the state becomes kOffline
    // and NetOffTolerant arranges another try. A definitive error goes on to be reported.
    if (m_autoLogin) {
        if (!IsDefinitiveLoginError(code)) {
            LOGIN_LOG(2, "%s", "auto login aas failed, start auto login timer");
            m_loginState = kOffline;
            NetOffTolerant();
            return;
        }
        if (!m_networkUp) {
            LOGIN_LOG(2, "auto login aas failed, aas error code:%d", code);
            m_autoLogin = false;
            m_loginState = kIdle;
        }
    }
    QString text = LoginErrorText(code);
    // These codes call for a picture code. At the first one, say 200049442, the text is replaced
    // by that of 200059504 and the flag is set; the next keeps its own text. While the flag is
    // set, each reported failure fetches a new picture, until a login succeeds.
    if (code == 200059504 || (code >= 200049441 && code <= 200049444)) {
        emit signalNeedAuthCode();
        if (!m_verifyCodeFlag) {
            text = LoginErrorText(200059504);
            m_verifyCodeFlag = true;
        }
    }
    if (m_verifyCodeFlag)
        SendGraphicVerifyCodeRequest(m_session->account);
    m_loginState = kIdle;
    LOGIN_LOG(0, "auto login AAS failed, errorCode:%d, Reason : %s", code, text.toUtf8().constData());
    emit SigLoginResult(E_LOGIN_FAILED, text);
}

void LoginManager::Process_MsgXMPP2APP_Login(qint32 code)
{
    if (code == 0) {
        // The registration has already succeeded here, so a cancelled login must also be taken off
        // the server again.
        if (m_cancelMark == 2) {
            ReleaseAccountMutex();
            m_cancelMark = 3;
            m_loginState = kIdle;
            DeregisterToChatlink();
            return;
        }
        m_loginState = kLogined;
        m_sessionMark = 2;
        m_verifyCodeFlag = false;
        m_autoLogin = false;
        m_tolerant->ReSet();
        // Stopped before started, as a re-login may find the services of the earlier session still
        // running.
        m_services->StopSessionServices();
        m_services->StartSessionServices();
        m_lostTold = false;
        emit SigNetworkStatus(NET_STATUS_ONLINE);
        emit SigLoginResult(E_LOGIN_SUCCESS, QString());
        m_services->RequestMicroblogPlatforms();
        LOGIN_LOG(2, "%s", "Login successed, start timer");
        // The token's lifetime was kept from the first stage; its timer starts only once the login
        // is complete.
        GetTokenSuccessed(m_expireTime);
        m_services->RequestFriendList();
        m_services->RequestGroupList();
        const QString running = GetAppVersion();
        KovSetting* settings = KovSetting::GetInstance();
        const QString stored =
            settings->GetStringValue(QStringLiteral("ClientVersion"), QString(), KovSetting::kSystemScope);
        // An empty or different version triggers the first-login steps: from "2.0" to "2.1" only
        // signalFirstLogin is sent, while an empty one also asks for the secretary's help.
        if (stored.isEmpty() || stored != running) {
            settings->SetStringValue(QStringLiteral("ClientVersion"), running, KovSetting::kSystemScope);
            // Saved at once: a run that ends without saving its settings (a crash, a kill) must
            // not show the first-login steps again at the next login.
            settings->WriteAllSetting2DB();
            DBUserConfig::DB_Config_SaveSingleConfig({QStringLiteral("ClientVersion"), running});
            emit signalFirstLogin();
            if (stored.isEmpty())
                m_services->RequestSecretaryHelp();
        }
        m_services->SetMessageNetworkUp(true);
        emit realNetStatus(1);
        m_services->ResumeTransfers();
        return;
    }

    XQXmppConnection* connection = XQXmppConnection::GetInstance();
    // A failed registration does not fail the login while another server is left: the same token
    // is tried there, and the result comes back to this method. The lock and the state stay
    // untouched until the servers run out.
    if (connection->NextServer()) {
        connection->Register(m_session->userId, m_session->token);
        return;
    }
    ReleaseAccountMutex();
    if (m_cancelMark == 2) {
        m_cancelMark = 3;
        m_loginState = m_autoLogin ? kOffline : kIdle;
        m_tolerant->ReSet();
        return;
    }
    if (m_autoLogin) {
        LOGIN_LOG(2, "%s", "auto login xmpp failed, start auto login timer");
        m_loginState = kOffline;
        NetOffTolerant();
        return;
    }
    const QString text = LoginErrorText(code);
    m_loginState = kIdle;
    LOGIN_LOG(0, "login xmpp failed, errorCode:%d, Reason : %s", code, text.toUtf8().constData());
    emit SigLoginResult(E_LOGIN_FAILED, text);
}

void LoginManager::ClearTempFolder()
{
    // GetClientPath gives nothing for a user id that is not one plain folder name, so the walk
    // never leaves the account's own Temp folder; links are removed, never followed.
    const QString temp = GetClientPath(kPathUserTemp, m_session->userId);
    if (temp.isEmpty() || m_session->userId.isEmpty())
        return;
    // Without the FollowSymlinks flag the iterator does not enter linked folders. Only files go;
    // the folders stay.
    QDirIterator it(temp, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // On Windows a read-only file cannot be removed, so the write permission is set first.
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        QFile::remove(file);
    }
}

// Blocks until the server confirms or the wait runs out. The result is false after a real logout
// and true when nobody was logged in.
bool LoginManager::Logout()
{
    m_sessionMark = 3;
    if (m_loginState != kLogined)
        return true;
    ReleaseAccountMutex();
    m_relogin = false;
    ClearTempFolder();
    PS_Unavailable();
    // The event is created and published before UnRegister, so a quick confirmation is not missed.
    // It has to be set from another thread, because this one is waiting. A timeout is only logged,
    // and the teardown goes ahead.
    m_deregisterWait.reset(new AutoResetEvent);
    SetDeregisterWaitEvent(m_deregisterWait.get());
    XQXmppConnection::GetInstance()->UnRegister();
    if (m_deregisterWait->Wait(3000))
        LOGIN_LOG(2, "%s", "wait deregister xmpp service event ok");
    else
        LOGIN_LOG(0, "%s", "wait deregister xmpp service event timeout");
    SetDeregisterWaitEvent(nullptr);
    XQServerManager::DestroyInstance();
    XQXmppConnection::DestroyInstance();
    m_services->StopSessionServices();
    return false;
}

bool LoginManager::RestartExe()
{
    // The start-picture query has ended or is ended now: the program is about to close, and no
    // thread of ours should be left finished but not joined across the fork of the new copy.
    StartPicMgr::GetInstance()->StopQuery();
    // Only starts the new copy and tells whether that worked; ending this process is up to the
    // caller.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("1")});
}
