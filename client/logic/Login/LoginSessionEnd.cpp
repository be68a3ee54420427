// The login manager's token timers and its reactions to a lost session: token refresh and expiry,
// the XMPP logout notification, network changes and the automatic re-login.
#include "client/logic/Login/LoginManager.h"

#include "client/api/RegisterCallback.h"
#include "client/api/XQXmppConnection.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/LoginTexts.h"
#include "client/logic/Login/NetWorkOffTolerant.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "xml/CXML.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace {

const char kSessionFn[] = "LoginManager";
#define SESSION_LOG(level, ...) RCS_LOG((level), kSessionFn, __VA_ARGS__)

enum { kRefreshSeq = 1002 };

void StopIfRunning(QTimer* timer, const char* what)
{
    if (timer && timer->isActive()) {
        timer->stop();
        if (what)
            SESSION_LOG(2, "stop %s", what);
    }
}

}  // namespace

void LoginManager::GetTokenSuccessed(quint32 lifetime)
{
    // A lifetime of 0 would expire the token at once and re-login in a loop; one beyond what the
    // millisecond timer holds would wrap. Both are held to what the timers can keep.
    lifetime = std::min(std::max(lifetime, kMinTokenLifetime), kMaxTokenLifetime);
    if (!m_pTokenTimer) {
        m_pTokenTimer = new QTimer(this);
        connect(m_pTokenTimer, &QTimer::timeout, this, &LoginManager::slotTokenTimeout);
    }
    StopIfRunning(m_pTokenTimer, "m_pTokenTimer");
    m_pTokenTimer->start(static_cast<int>(lifetime * 1000));
    SESSION_LOG(2, "start m_pTokenTimer:%ds", static_cast<int>(lifetime));
    if (!m_pRefreshTokenTimer) {
        m_pRefreshTokenTimer = new QTimer(this);
        connect(m_pRefreshTokenTimer, &QTimer::timeout, this, &LoginManager::slotRefreshToken);
    }
    StopIfRunning(m_pRefreshTokenTimer, "m_pRefreshTokenTimer");
    const quint32 before = static_cast<quint32>(GetTimeBeforeTokenExpired());
    const quint32 interval = lifetime > before ? lifetime - before : lifetime / 2;
    m_pRefreshTokenTimer->start(static_cast<int>(interval * 1000));
    SESSION_LOG(2, "start m_pRefreshTokenTimer:%ds", static_cast<int>(interval));
    m_tokenExpired = false;
}

void LoginManager::slotRefreshToken()
{
    StopIfRunning(m_pRefreshTokenTimer, nullptr);
    StopIfRunning(m_pRetryTimer_RefreshToken, nullptr);
    if (m_loginState == kLogined) {
        SESSION_LOG(2, "%s", "RefreshToken");
        RefreshToken();
    }
}

void LoginManager::RefreshToken()
{
    const int show = m_services->CurrentUserShow();
    if (show == 0 || show == 8) {
        SESSION_LOG(2, "%s", "User is unavailable!");
        return;
    }
    AASRefreshInfo info;
    info.timeOut = 30;
    info.userid = m_session->sysId;
    info.token = m_session->token;
    m_services->SendRefresh(kRefreshSeq, info);
}

void LoginManager::StartRetry_RefreshToken_Timer()
{
    if (!m_pRetryTimer_RefreshToken) {
        m_pRetryTimer_RefreshToken = new QTimer(this);
        connect(m_pRetryTimer_RefreshToken, &QTimer::timeout, this, &LoginManager::slotRefreshToken);
    }
    StopIfRunning(m_pRetryTimer_RefreshToken, "m_pRetryTimer_RefreshToken");
    const int span = std::max(0, GetTimeSpanForTokenGetFailed());
    m_pRetryTimer_RefreshToken->start(span * 1000);
    SESSION_LOG(2, "start m_pRetryTimer_RefreshToken:%ds", span);
}

qint32 LoginManager::Process_MsgAAS2APP_RefreshToken(const Msg_AAS2APP_Refresh& answer)
{
    if (answer.ret != 0 || answer.token.isEmpty()) {
        SESSION_LOG(0, "RefreshToken failed...returnCode:%d,desc:%s", answer.ret,
                    answer.desc.toUtf8().constData());
        SESSION_LOG(2, "%s", "start retry timer");
        StartRetry_RefreshToken_Timer();
        if (answer.ret == 0)
            SESSION_LOG(0, "%s", "RefreshToken failed...token is empty");
        return -1;
    }
    m_session->token = answer.token;
    m_services->SetCurrentUserToken(answer.token);
    KovAuthMgr::GetInstance().SetAuthInfo(m_session->sysId, m_session->userId, answer.token, 30);
    SESSION_LOG(2, "%s", "RefreshToken successed");
    GetTokenSuccessed(static_cast<quint32>(answer.expiretime));
    return 0;
}

void LoginManager::slotTokenTimeout()
{
    SESSION_LOG(0, "%s", "TokenTimeout");
    m_tokenExpired = true;
    StopIfRunning(m_pTokenTimer, nullptr);
    LoginStatusChange(1, true);
}

void LoginManager::StopTokenTimers()
{
    StopIfRunning(m_pRefreshTokenTimer, nullptr);
    StopIfRunning(m_pRetryTimer_RefreshToken, nullptr);
    StopIfRunning(m_pTokenTimer, nullptr);
}

qint32 LoginManager::Process_MsgXMPP2APP_Logout(qint32 code)
{
    SESSION_LOG(2, "xmpp returncode=%d", code);
    if (m_exceptionDeregister) {
        SESSION_LOG(2, "%s", "deregister from exception status");
        m_exceptionDeregister = false;
        return 0;
    }
    ReleaseAccountMutex();
    if (code == 0 || code == 1102 || code == 1202) {
        LoginStatusChange(0, false);
        if (code == 0) {
            SESSION_LOG(2, "%s", "Process_MsgXMPP2APP_Logout, normal deregister");
        } else {
            emit SigLoginResult(E_LOGIN_FORCED_OFFLINE, LoginErrorText(code));
            SESSION_LOG(2, "%s", "Process_MsgXMPP2APP_Logout, account crash");
        }
    } else if (code == 1010 || code == 1103) {
        SESSION_LOG(2, "%s", "Process_MsgXMPP2APP_Logout, exception deregister");
        LoginStatusChange(1, false);
    } else {
        SESSION_LOG(2, "Process_MsgXMPP2APP_Logout, exception deregister, unknown code:%d", code);
        LoginStatusChange(1, false);
    }
    return 0;
}

qint32 LoginManager::Network_NtfCallBack(CXML* document)
{
    XMPPNetStateChangeNtf state;
    state.parser(document);
    SESSION_LOG(2, "LoginManager::Network_NtfCallBack, iNetState:%d", state.m_iNetState);
    m_networkUp = state.m_iNetState == 1;
    switch (state.m_iNetState) {
        case 1:
            LoginStatusChange(2, false);
            break;
        case 2:
            LoginStatusChange(3, false);
            break;
        case 3:
            LoginStatusChange(4, false);
            break;
        default:
            SESSION_LOG(0, "Network_NtfCallBack unknown state code:%d", state.m_iNetState);
            break;
    }
    return 0;
}

void LoginManager::LoginStatusChange(qint32 reason, bool deregister)
{
    SESSION_LOG(2, "LoginStatusChange, reason:%d", reason);
    SESSION_LOG(2, "LoginStatusChange, current show status:%d", m_services->CurrentUserShow());
    const qint32 old = m_loginState;
    const bool lost = reason == 0 || reason == 1 || reason == 3 || reason == 4;
    const bool sessionEnded = lost && reason != 0 && (old == kLogined || old == kAutoLogging);
    if (lost && (old == kLogined || old == kAutoLogging)) {
        m_loginState = kOffline;
        if (reason == 0) {
            emit SigNetworkStatus(NET_STATUS_OFFLINE);
        } else {
            m_services->SetMessageNetworkUp(false);
            emit realNetStatus(0);
        }
        if (reason == 3 || reason == 4 || deregister) {
            m_exceptionDeregister = true;
            DeregisterToChatlink();
        }
        StopTokenTimers();
    }
    switch (reason) {
        case 0:
            if (old == kLogined) {
                m_autoLogin = false;
                SESSION_LOG(2, "%s", "LoginStatusChange, normal offline, auto login is no need");
            }
            break;
        case 1:
            if (old == kLogined || old == kAutoLogging) {
                m_status = m_services->CurrentUserShow();
                m_autoLogin = true;
                SESSION_LOG(2, "%s",
                            "LoginStatusChange, exception offline, logined status, start auto login timer");
                m_tolerant->StartReConnect();
            }
            break;
        case 2:
            if (old == kOffline || old == kAutoLogging) {
                if (m_autoLogin) {
                    SESSION_LOG(
                        2, "%s",
                        "LoginStatusChange, network enable, auto login is need, send request immediately");
                    onAutoLogin();
                    m_tolerant->ReSet();
                    m_tolerant->StartReConnect();
                } else {
                    SESSION_LOG(2, "%s", "LoginStatusChange, network enable, auto login is no need");
                    m_tolerant->ReSet();
                }
            } else {
                SESSION_LOG(2, "%s", "LoginStatusChange, network enable, not offline status");
            }
            break;
        case 3:
            if (old == kLogined) {
                m_status = m_services->CurrentUserShow();
                m_autoLogin = true;
                m_tolerant->StartReConnect();
            } else if (old == kAutoLogging) {
                m_autoLogin = true;
                m_tolerant->StartReConnect();
            }
            break;
        case 4:
            if (old == kLogined) {
                m_status = m_services->CurrentUserShow();
                m_autoLogin = true;
            } else if (old == kAutoLogging) {
                m_autoLogin = true;
            }
            m_tolerant->StartReConnect();
            break;
        default:
            break;
    }
    // The session is gone: the panel and the windows show it now, not only once the first
    // re-login attempt has failed (a server that stops answering keeps that attempt waiting for
    // its whole time-out). Told after the presence to log in again with has been kept above, since
    // the offline display sets the own presence to offline.
    if (sessionEnded) {
        m_lostTold = true;
        emit SigNetworkStatus(NET_STATUS_LOST);
    }
}

int LoginManager::onAutoLogin()
{
    if (m_loginState == kAutoLogging)
        return 0;
    SESSION_LOG(2, "%s", "auto login, send login request");
    const qint32 status = m_status;
    Login(m_account, m_password, &status, QString());
    return 0;
}

void LoginManager::NetOffTolerant()
{
    if (m_tolerant->StartReConnect())
        return;
    if (m_sessionMark == 3) {
        m_loginState = kIdle;
        SESSION_LOG(0, "%s", "NetWorkOffTolerant start is failture");
        emit SigLoginResult(E_LOGIN_FAILED, LoginErrorText(1010));
    }
}

void LoginManager::ReportReconnectDelay()
{
    if (m_sessionMark != 2)
        return;
    if (!m_lostTold)
        emit SigNetworkStatus(NET_STATUS_LOST);
    m_lostTold = true;
    emit SigLoginResult(E_LOGIN_RETRYING, QStringLiteral("与服务器连接中断，在%1秒后重试尝试建立连接")
                                              .arg(GetLoginTimeSpanForNetworkException()));
}
