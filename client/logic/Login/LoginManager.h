// The login manager: the single process-wide login state machine. It takes a login from the login
// window, refuses a second login of the same account on this machine, sends the login to the
// authentication server, and on success hands the token and server addresses around, registers on
// the XMPP service and completes the login with the register result. It renews the token before it
// expires, reacts to lost sessions and network changes, and re-logs in by itself with growing
// delays (NetWorkOffTolerant). Everything runs on the GUI thread: answers arrive as events of the
// bus, timers are Qt timers of this object.
//
// It is created by the first window that needs it and lives until the process ends; its teardown
// unsubscribes the component callbacks and shuts the component host down.
#pragma once

#include "client/logic/Login/AccountLock.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class AutoResetEvent;
class CXML;
class LoginServices;
class Msg_AAS2APP_Login;
class Msg_AAS2APP_Refresh;
class NetWorkOffTolerant;
struct ProxyTestInfo;
class QTimer;

// The result passed with SigLoginResult.
enum E_Login_Result {
    E_LOGIN_FAILED = 0,
    E_LOGIN_SUCCESS = 1,
    E_LOGIN_FORCED_OFFLINE = 2,
    E_LOGIN_RETRYING = 3,
    E_LOGIN_BACK_TO_PAGE = 4,
};

// The network status passed with SigNetworkStatus.
enum NetStatus {
    NET_STATUS_LOST = -1,
    NET_STATUS_ONLINE = 1,
    NET_STATUS_OTHER = 2,
    NET_STATUS_OFFLINE = 3,
};

// The session of the current or last login.
struct LoginSessionInfo
{
    QString account;
    QString sysId;   // "userid" of the login answer
    QString userId;  // "user" of the login answer
    QString token;
    qint32 expireTime = 0;
    qint32 status = 0;
    bool firstLogin = false;
};

struct LoginAccountInfo
{
    QString account;
    QString password;
    qint32 status = 0;
};

class LoginManager : public QObject
{
    Q_OBJECT
    friend class NetWorkOffTolerant;

public:
    enum LoginState { kLogging = 1, kLogined = 2, kIdle = 3, kOffline = 4, kAutoLogging = 5 };
    enum { kLoginAccountLocked = 1000, kLoginWorkOffline = 1001 };

    // The process-wide manager, created on the first call with the program's services.
    static LoginManager* GetInstance();

    // The automatic-login suppression flag (false at load): set once from the command line; the
    // main window reads it before it logs a remembered account in by itself.
    static void SetAutoLoginSuppressed(bool suppressed);
    static bool IsAutoLoginSuppressed();

    // A manager of its own over `services` (not owned; null: the program's). The program uses
    // GetInstance; tests make their own.
    explicit LoginManager(LoginServices* services = nullptr);
    ~LoginManager() override;

    // Starts a login: 0 when queued (or one is running already), 1000 when the account is logged
    // in by another process, 1001 in work-offline mode, else the authentication service's failure.
    qint32 Login(const QString& account, const QString& password, const qint32* status,
                 const QString& verifyCode = QString());
    // 0: the running login is marked cancelled; 1: none was running.
    qint32 CancleLogin();
    // Logs a logged-in session out (false); true when not logged in and nothing was done.
    bool Logout();
    // Process end, after the event loop: stops the HTTP service workers (LoginServices::StopClients).
    void StopClients();
    // Process end, once the main window is gone: stops the session's timers and the VoIP client,
    // unbinds the components' callbacks and unloads the components with the component host (what
    // the destructor does, done once). It runs before main returns, while this thread's
    // thread-local objects that the components' unload uses still exist and before the static
    // objects their last callbacks reach are destroyed.
    void ShutDown();
    // Starts a new instance of the program with automatic login off; true when it started.
    bool RestartExe();

    qint32 GetLoginState() const { return m_loginState; }
    bool IsLogined() const { return m_loginState == kLogined; }
    bool IsRelogin() const { return m_relogin; }
    LoginAccountInfo GetAccountInfo() const;
    const LoginSessionInfo& Session() const { return *m_session; }

    bool RequestVerifyCode(const QString& account);
    void ClearVerifyCodeFlag() { m_verifyCodeFlag = false; }
    qint32 TestProxyConnection(const ProxyTestInfo& proxy);
    void ReleaseAccountMutex();

    // Token refresh: (re)starts the token and refresh timers for a lifetime in seconds.
    void GetTokenSuccessed(quint32 lifetime);
    void RefreshToken();
    void StartRetry_RefreshToken_Timer();
    qint32 Process_MsgAAS2APP_RefreshToken(const Msg_AAS2APP_Refresh& answer);

    // Lost sessions and network changes.
    void LoginStatusChange(qint32 reason, bool deregister);
    qint32 Network_NtfCallBack(CXML* document);
    qint32 Process_MsgXMPP2APP_Logout(qint32 code);
    void NetOffTolerant();
    void ReportReconnectDelay();

    // The login and register answers.
    void Process_MsgAAS2APP_Login(const Msg_AAS2APP_Login& answer);
    void Process_MsgXMPP2APP_Login(qint32 code);

    // For tests: the timers and the controller.
    QTimer* RefreshTokenTimer() const { return m_pRefreshTokenTimer; }
    QTimer* RetryTimer() const { return m_pRetryTimer_RefreshToken; }
    QTimer* TokenTimer() const { return m_pTokenTimer; }
    NetWorkOffTolerant* Reconnection() const { return m_tolerant.get(); }
    bool IsAutoLogin() const { return m_autoLogin; }
    bool IsTokenExpired() const { return m_tokenExpired; }

    // The shortest and longest token lifetime the timers accept (seconds).
    static constexpr quint32 kMinTokenLifetime = 60;
    static constexpr quint32 kMaxTokenLifetime = 2147483;

signals:
    void SigLoginResult(E_Login_Result result, QString text);
    void SigNetworkStatus(NetStatus status);
    void SigProxyValid(bool valid);
    void signalFirstLogin();
    void signalNeedAuthCode();
    void signalGetAuthCode(QByteArray picture);
    void realNetStatus(int up);

public slots:
    int onAutoLogin();
    void slotRefreshToken();
    void slotTokenTimeout();

protected:
    void customEvent(QEvent* event) override;

private:
    bool SendGraphicVerifyCodeRequest(const QString& account);
    void OnLoginAnswer(qint32 seqId, const QByteArray& body, bool result);
    void SetupVoip(const Msg_AAS2APP_Login& answer);
    void StopTokenTimers();
    void ClearTempFolder();

    LoginServices* m_services;
    std::unique_ptr<LoginServices> m_ownServices;
    std::unique_ptr<LoginSessionInfo> m_session;
    QTimer* m_pRefreshTokenTimer = nullptr;
    QTimer* m_pRetryTimer_RefreshToken = nullptr;
    QTimer* m_pTokenTimer = nullptr;
    bool m_tokenExpired = false;
    quint32 m_expireTime = 0;
    QString m_account;
    QString m_password;
    qint32 m_status = 0;
    qint32 m_loginState = kIdle;
    qint32 m_sessionMark = 3;
    qint32 m_cancelMark = 1;
    bool m_relogin = false;
    bool m_verifyCodeFlag = false;
    bool m_autoLogin = false;
    bool m_networkUp = true;
    // The lost status was told when the session ended; the reconnect notice does not tell it again.
    bool m_lostTold = false;
    QString m_lastVoipLocal;
    bool m_exceptionDeregister = false;
    bool m_skipFirstNetworkState = true;
    qint32 m_lastLoginSeq = -1;
    AccountLock m_accountLock;
    std::unique_ptr<AutoResetEvent> m_deregisterWait;
    std::unique_ptr<NetWorkOffTolerant> m_tolerant;
    bool m_shutDown = false;
};

Q_DECLARE_METATYPE(E_Login_Result)
Q_DECLARE_METATYPE(NetStatus)
