// The local operator's authentication server: logs accounts in, issues and checks tokens, refreshes
// and ends them, and hands out verification pictures. Accounts come from the operator's
// accounts.json: each entry of "accounts" gives "password" and either "account" or a "jid" whose
// local part is the account name; optional are "token" (issued at login, so the XMPP server that
// reads the same file accepts it), "userid" (the system id; default "8" and the entry's position
// padded to 9 digits), "unread" (mails) and "verify" (a verification code is needed at login).
// A successful login answers in protected
// form (upper-case hex of the zero-padded document, AES-128 ECB under the first 16 characters of
// the upper-hex SHA-256 of the password) and names the operator's other servers in `serverinfo`;
// every failure answers a plain document with its return code.
// The authentication service client (client/services/AAS) speaks to it.
//
// The handler runs on the HTTP server's thread; the state sits behind one lock.
#pragma once

#include "operator/auth/HttpPeerServer.h"
#include "operator/common/LoginThrottle.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <mutex>

namespace mirelpeers {

class OperatorStore;

struct AuthAccount
{
    QString account;
    QString password;
    QString sysId;
    int unreadMails = 0;
    bool needsVerifyCode = false;
    QString fixedToken;   // issued at login when set
    QString sipPassword;  // the SIP registrar's password, answered as "imspwd" (accounts.json "sipPassword")
};

class AuthServer
{
public:
    // Return codes of the plain answers.
    static constexpr int kUnknownAccount = 200049430;
    static constexpr int kWrongPassword = 200049432;
    static constexpr int kVerifyCodeWrong = 200049441;
    static constexpr int kVerifyCodeNeeded = 200059504;
    static constexpr int kBadRequest = 200049101;
    static constexpr int kTokenInvalid = 200049999;

    AuthServer();

    // Takes the accounts of the operator's configuration (replacing any); the number taken.
    int LoadAccounts(const QJsonObject& config);
    void AddAccount(const QString& account, const QString& password, int unreadMails = 0,
                    bool needsVerifyCode = false);
    // The server addresses of every successful login answer (key -> address).
    void SetServerInfo(const QMap<QString, QString>& info);
    QMap<QString, QString> ServerInfo() const;
    // Lifetime of issued tokens in seconds.
    void SetTokenLifetime(int seconds);
    // Keeps the live tokens in the operator's database from here on (document "auth/tokens", each
    // change committed before it is answered) and takes those an earlier run kept that are still
    // live: a client's token outlives an operator restart. Only a hash of each token is kept.
    void SetStore(OperatorStore* store);

    // Answers one request of the quelor/ paths; other paths get 404.
    HttpPeerAnswer Handle(const HttpPeerRequest& request);

    // True when the token is live and was issued to the account (by account name or system id).
    bool IsTokenValid(const QString& accountOrSysId, const QString& token) const;
    // The account's record; false when there is none.
    bool FindAccount(const QString& accountOrSysId, AuthAccount* out) const;
    // The code of the last verification picture issued for the account (empty when none).
    QString PendingVerifyCode(const QString& account) const;
    // Live tokens.
    int TokenCount() const;

    // The protected form of a document under a password (exposed for fixtures).
    static QByteArray Protect(const QByteArray& document, const QString& password);
    // Upper-hex SHA-256 of UTF-8 text.
    static QByteArray Sha256Hex(const QString& text);

private:
    struct TokenRecord
    {
        QString account;
        QString sysId;
        qint64 expiresAtMs = 0;
    };

    HttpPeerAnswer Login(const HttpPeerRequest& request);
    HttpPeerAnswer Refresh(const HttpPeerRequest& request);
    HttpPeerAnswer Logout(const HttpPeerRequest& request);
    HttpPeerAnswer VerifyCode(const HttpPeerRequest& request);
    QString IssueToken(const AuthAccount& account);
    // Drops the token (under the lock) and keeps what is left.
    void RevokeToken(const QString& token);
    // Writes the live tokens to the store, if any (under the lock).
    void SaveTokens();
    const AuthAccount* Lookup(const QString& accountOrSysId) const;

    mutable std::mutex m_lock;
    QList<AuthAccount> m_accounts;
    QMap<QString, QString> m_serverInfo;
    QMap<QByteArray, TokenRecord> m_tokens;  // by TokenKey of the token
    OperatorStore* m_store = nullptr;
    QMap<QString, QString> m_verifyCodes;
    int m_lifetime = 3600;
    LoginThrottle m_throttle;
};

// A plain answer document <root><return>code</return><desc>text</desc></root>.
QByteArray PlainAuthAnswer(int code, const QString& desc);

}  // namespace mirelpeers
