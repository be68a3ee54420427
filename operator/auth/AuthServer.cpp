/*
 * Answers the login, token refresh, logout and verification-code requests of clients over HTTP.
 * Handle picks the method by path; each method parses the request body into a flat map of fields
 * and checks it against the account list and the token table. Login and Refresh issue tokens,
 * which are stored as hashes with an absolute expiry and written to the operator's store after
 * each change, so that they outlive a restart once SetStore has read them back. One mutex guards
 * accounts, tokens, pending codes and server addresses: the public methods take it, while Lookup,
 * IssueToken, SaveTokens and RevokeToken expect it to be held already.
 */
#include "operator/auth/AuthServer.h"

#include "operator/common/BodyDocument.h"
#include "operator/common/OperatorData.h"
#include "operator/common/OperatorStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <openssl/evp.h>

namespace mirelpeers {

namespace {

// The texts of the root's child elements, each with its descendants' text; "#error" when the
// document is malformed or past the request documents' bounds.
QMap<QString, QString> ChildTexts(const QByteArray& document)
{
    // No element can collide with the "#error" key, since an XML name cannot begin with '#'. When
    // an element is repeated, the last one wins.
    QMap<QString, QString> out;
    const XmlBody body(document);
    if (!body.Ok()) {
        out.insert(QStringLiteral("#error"), BodyFaultText(body.Fault()));
        return out;
    }
    for (int child = body.At(0).firstChild; child >= 0; child = body.At(child).nextSibling)
        out.insert(body.At(child).localName, body.AllText(child));
    return out;
}

QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

// Each character carries 4 bits from the system's generator, so the 32 characters of a token hold
// 128 bits.
QString RandomText(int length)
{
    static const char kChars[] = "0123456789abcdef";
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(kChars[QRandomGenerator::system()->bounded(16)]);
    return out;
}

// A 1x1 PNG picture.
const unsigned char kPicture[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                                  0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                  0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
                                  0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
                                  0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00,
                                  0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

const char kTokensDocument[] = "auth/tokens";

// What the token table is keyed by: the token's hash, so that the kept table holds no usable token.
QByteArray TokenKey(const QString& token)
{
    // The digest is lower-case here, unlike Sha256Hex. Kept keys are compared byte for byte, so
    // another hash or case would orphan every token already in the store.
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

}  // namespace

// Builds the unencrypted answer used for refusals and for a logout; a successful login goes
// through Protect instead.
QByteArray PlainAuthAnswer(int code, const QString& desc)
{
    return "<root><return>" + QByteArray::number(code) + "</return><desc>" + Escape(desc).toUtf8() +
           "</desc></root>";
}

AuthServer::AuthServer() = default;

// The upper case is part of the protocol: the hex text itself is hashed again in Login and cut to
// a key in Protect, so lower case would change both results.
QByteArray AuthServer::Sha256Hex(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper();
}

// Encrypts a document with AES-128 in ECB mode and returns it as upper-case hex. The key is the
// first 16 hex characters of the password's hash, taken as text and not decoded, which gives
// exactly the 16 bytes the cipher needs.
QByteArray AuthServer::Protect(const QByteArray& document, const QString& password)
{
    const QByteArray key = Sha256Hex(password).left(16);
    QByteArray padded = document;
    // Zero padding to whole blocks, at least one zero byte.
    padded.append('\0');
    // With the zero byte already added, a 30-byte document ends at 32 bytes and a 32-byte one
    // grows to 48.
    while (padded.size() % 16 != 0)
        padded.append('\0');
    QByteArray cipher(padded.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
    // The data is already whole blocks; OpenSSL's own padding would append another 16 bytes that
    // are not zeros.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &written,
                      reinterpret_cast<const unsigned char*>(padded.constData()), padded.size());
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + written, &tail);
    EVP_CIPHER_CTX_free(ctx);
    cipher.resize(written + tail);
    return cipher.toHex().toUpper();
}

// Replaces the whole account list and returns how many entries were taken. Entries without a name
// or password are skipped and use up no number. The list is built before the lock is taken, so
// requests wait only for the swap.
int AuthServer::LoadAccounts(const QJsonObject& config)
{
    QList<AuthAccount> accounts;
    for (const OperatorAccount& known : AccountsOf(config)) {
        const QJsonObject& entry = known.entry;
        AuthAccount account;
        account.account = known.name;
        account.password = known.password;
        if (account.account.isEmpty() || account.password.isEmpty())
            continue;
        // The default id is "8" and the entry's position in nine digits: the third accepted
        // account gets 8000000003. It also applies when "userid" is not a JSON string. Reordering
        // the entries therefore changes the ids of accounts that name none.
        account.sysId =
            entry.value(QStringLiteral("userid"))
                .toString(QStringLiteral("8%1").arg(accounts.size() + 1, 9, 10, QLatin1Char('0')));
        account.unreadMails = entry.value(QStringLiteral("unread")).toInt();
        account.needsVerifyCode = entry.value(QStringLiteral("verify")).toBool();
        account.fixedToken = entry.value(QStringLiteral("token")).toString();
        account.sipPassword = entry.value(QStringLiteral("sipPassword")).toString();
        accounts.append(account);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_accounts = accounts;
    return accounts.size();
}

// Does not look for duplicates: Lookup returns the first match, so a second account of the same
// name is never found by that name.
void AuthServer::AddAccount(const QString& account, const QString& password, int unreadMails,
                            bool needsVerifyCode)
{
    std::lock_guard<std::mutex> lock(m_lock);
    AuthAccount record;
    record.account = account;
    record.password = password;
    record.unreadMails = unreadMails;
    record.needsVerifyCode = needsVerifyCode;
    record.sysId = QStringLiteral("8%1").arg(m_accounts.size() + 1, 9, 10, QLatin1Char('0'));
    m_accounts.append(record);
}

// The keys become element names in the login answer and are written there unescaped, so each must
// be a valid XML name; the values are escaped.
void AuthServer::SetServerInfo(const QMap<QString, QString>& info)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_serverInfo = info;
}

QMap<QString, QString> AuthServer::ServerInfo() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_serverInfo;
}

// Affects only tokens issued from now on, because each record holds its own expiry time.
void AuthServer::SetTokenLifetime(int seconds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lifetime = seconds;
}

// Adds the unexpired tokens of earlier runs to the table. The pointer is kept for later saves, so
// the store must outlive them; null turns saving off and leaves the tokens in memory.
void AuthServer::SetStore(OperatorStore* store)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_store = store;
    if (!m_store)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonArray kept =
        m_store->Get(QString::fromLatin1(kTokensDocument)).value(QStringLiteral("tokens")).toArray();
    for (const QJsonValue& value : kept) {
        const QJsonObject entry = value.toObject();
        TokenRecord record;
        record.account = entry.value(QStringLiteral("account")).toString();
        record.sysId = entry.value(QStringLiteral("sysId")).toString();
        // JSON numbers are doubles, which hold milliseconds since 1970 exactly, as these lie far
        // below 2^53.
        record.expiresAtMs = static_cast<qint64>(entry.value(QStringLiteral("expires")).toDouble());
        const QByteArray key = entry.value(QStringLiteral("key")).toString().toLatin1();
        // An entry without an expiry reads as 0 and is dropped here as expired.
        if (!key.isEmpty() && record.expiresAtMs >= now)
            m_tokens.insert(key, record);
    }
}

// Drops expired tokens, then writes the whole table as one document. The caller holds m_lock. The
// pruning comes before the store check, so the table is trimmed without a store too.
void AuthServer::SaveTokens()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->expiresAtMs < now ? m_tokens.erase(it) : std::next(it);
    if (!m_store)
        return;
    QJsonArray tokens;
    for (auto it = m_tokens.constBegin(); it != m_tokens.constEnd(); ++it)
        tokens.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(it.key())},
                                  {QStringLiteral("account"), it->account},
                                  {QStringLiteral("sysId"), it->sysId},
                                  {QStringLiteral("expires"), static_cast<double>(it->expiresAtMs)}});
    m_store->Put(QString::fromLatin1(kTokensDocument), QJsonObject{{QStringLiteral("tokens"), tokens}});
}

void AuthServer::RevokeToken(const QString& token)
{
    m_tokens.remove(TokenKey(token));
    SaveTokens();
}

// The caller holds m_lock and keeps it while using the result, which points into m_accounts and
// dangles once the list is replaced or grows.
const AuthAccount* AuthServer::Lookup(const QString& accountOrSysId) const
{
    for (const AuthAccount& account : m_accounts) {
        if (account.account == accountOrSysId || account.sysId == accountOrSysId)
            return &account;
    }
    return nullptr;
}

// Copies the record out under the lock, so the caller keeps no pointer into the list. A null out
// merely asks whether the account exists; for an unknown one, out is left as it was.
bool AuthServer::FindAccount(const QString& accountOrSysId, AuthAccount* out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const AuthAccount* account = Lookup(accountOrSysId);
    if (account && out)
        *out = *account;
    return account != nullptr;
}

// Takes m_lock itself, so a caller must not hold it: Refresh and Logout call this before locking.
bool AuthServer::IsTokenValid(const QString& accountOrSysId, const QString& token) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_tokens.constFind(TokenKey(token));
    if (token.isEmpty() || it == m_tokens.constEnd())
        return false;
    // Expired records stay in the table until the next SaveTokens, so finding one is not enough.
    if (it->expiresAtMs < QDateTime::currentMSecsSinceEpoch())
        return false;
    return it->account == accountOrSysId || it->sysId == accountOrSysId;
}

// Keyed by account name, not system id; empty when no code is waiting.
QString AuthServer::PendingVerifyCode(const QString& account) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_verifyCodes.value(account);
}

int AuthServer::TokenCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tokens.size();
}

// The caller holds m_lock. Issuing a fixed token again replaces its record, which renews the
// expiry without adding an entry.
QString AuthServer::IssueToken(const AuthAccount& account)
{
    const QString token = account.fixedToken.isEmpty() ? RandomText(32) : account.fixedToken;
    TokenRecord record;
    record.account = account.account;
    record.sysId = account.sysId;
    // The cast comes before the multiplication: 30 days are 2,592,000 seconds, and their
    // 2,592,000,000 milliseconds would overflow an int.
    record.expiresAtMs = QDateTime::currentMSecsSinceEpoch() + static_cast<qint64>(m_lifetime) * 1000;
    m_tokens.insert(TokenKey(token), record);
    SaveTokens();
    return token;
}

// Only the end of the path counts, so any prefix before it is accepted.
HttpPeerAnswer AuthServer::Handle(const HttpPeerRequest& request)
{
    if (request.path.endsWith("/quelor/login.do"))
        return Login(request);
    if (request.path.endsWith("/quelor/authTokenRefresh.do"))
        return Refresh(request);
    if (request.path.endsWith("/quelor/logout.do"))
        return Logout(request);
    if (request.path.endsWith("/quelor/verfycode.do"))
        return VerifyCode(request);
    HttpPeerAnswer answer;
    answer.status = 404;
    answer.body = "not found";
    return answer;
}

HttpPeerAnswer AuthServer::Login(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    const QMap<QString, QString> fields = ChildTexts(request.body);
    if (request.method != "POST" || fields.contains(QStringLiteral("#error"))) {
        answer.body = PlainAuthAnswer(kBadRequest, QStringLiteral("bad request"));
        return answer;
    }
    // Held to the end of the method, since account points into m_accounts and IssueToken needs the
    // lock.
    std::lock_guard<std::mutex> lock(m_lock);
    const QString user = fields.value(QStringLiteral("user"));
    const AuthAccount* account = Lookup(user);
    // A refusal of what a guesser tries waits longer the more of them came for the account or from
    // the address.
    auto refuse = [&](int code, const QString& desc) {
        answer.body = PlainAuthAnswer(code, desc);
        // Failures count under the account name whichever form was typed, so name and system id
        // share one tally; an unknown user counts under the typed text.
        answer.delayMs = static_cast<int>(m_throttle.Failed(account ? account->account : user, request.peer));
        return answer;
    };
    if (!account)
        return refuse(kUnknownAccount, QStringLiteral("unknown account"));
    const QString random = fields.value(QStringLiteral("random"));
    // The digest covers the account name even when the user logged in by system id, so the client
    // must hash the name in either case.
    const QByteArray expected =
        Sha256Hex(account->account + QString::fromLatin1(Sha256Hex(account->password)) + random);
    if (random.isEmpty() || fields.value(QStringLiteral("secinfo")).toLatin1() != expected)
        return refuse(kWrongPassword, QStringLiteral("wrong password"));
    // The code is asked for only after the password proved right. A missing code is no failed try
    // and adds no delay; a wrong one is, and leaves the pending code in place.
    if (account->needsVerifyCode) {
        const QString code = fields.value(QStringLiteral("vcStr"));
        const QString pending = m_verifyCodes.value(account->account);
        if (code.isEmpty()) {
            answer.body = PlainAuthAnswer(kVerifyCodeNeeded, QStringLiteral("verification code needed"));
            return answer;
        }
        if (pending.isEmpty() || code != pending)
            return refuse(kVerifyCodeWrong, QStringLiteral("verification code wrong"));
        // A code serves one login.
        m_verifyCodes.remove(account->account);
    }
    m_throttle.Succeeded(account->account);
    const QString token = IssueToken(*account);
    QByteArray doc = "<root><return>0</return><desc>success</desc><loginfirsttime>0</loginfirsttime>";
    doc += "<userid>" + Escape(account->sysId).toUtf8() + "</userid>";
    doc += "<loginid>" + Escape(account->sysId).toUtf8() + "</loginid>";
    doc += "<token>" + token.toUtf8() + "</token>";
    doc += "<expiretime>" + QByteArray::number(m_lifetime) + "</expiretime>";
    doc += "<nduid>" + Escape(account->sysId).toUtf8() + "</nduid>";
    doc += "<user>" + Escape(account->account).toUtf8() + "</user><lang>zh_CN</lang><serverinfo>";
    for (auto it = m_serverInfo.constBegin(); it != m_serverInfo.constEnd(); ++it)
        doc += "<" + it.key().toUtf8() + ">" + Escape(it.value()).toUtf8() + "</" + it.key().toUtf8() + ">";
    if (!account->sipPassword.isEmpty())
        doc += "<imspwd>" + Escape(account->sipPassword).toUtf8() + "</imspwd>";
    doc += "</serverinfo></root>";
    // Only a client that knows the password can derive the key and read the token.
    answer.body = Protect(doc, account->password);
    answer.contentType = "text/plain";
    return answer;
}

// Trades a valid token for a new one; the old one stops working at once.
HttpPeerAnswer AuthServer::Refresh(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    const QMap<QString, QString> fields = ChildTexts(request.body);
    // The refresh is a GET that carries its document as the body.
    if (request.method != "GET" || fields.contains(QStringLiteral("#error"))) {
        answer.body = PlainAuthAnswer(kBadRequest, QStringLiteral("bad request"));
        return answer;
    }
    const QString sysId = fields.value(QStringLiteral("userid"));
    const QString token = fields.value(QStringLiteral("token"));
    if (!IsTokenValid(sysId, token)) {
        answer.body = PlainAuthAnswer(kTokenInvalid, QStringLiteral("token invalid"));
        return answer;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // A token an earlier run kept may name an account accounts.json no longer has.
    const AuthAccount* known = Lookup(sysId);
    if (!known) {
        answer.body = PlainAuthAnswer(kTokenInvalid, QStringLiteral("token invalid"));
        return answer;
    }
    // A copy, so that clearing the fixed token touches only this refresh and the next login still
    // gets it.
    AuthAccount account = *known;
    // Removed before IssueToken, whose save then records both changes in one write.
    m_tokens.remove(TokenKey(token));
    account.fixedToken.clear();  // a refresh always gives a new token
    const QString fresh = IssueToken(account);
    answer.body = "<root><return>0</return><desc>success</desc><token>" + fresh.toUtf8() +
                  "</token><expiretime>" + QByteArray::number(m_lifetime) + "</expiretime></root>";
    return answer;
}

// A malformed body needs no check of its own: it yields an empty token, which IsTokenValid
// refuses.
HttpPeerAnswer AuthServer::Logout(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    const QMap<QString, QString> fields = ChildTexts(request.body);
    const QString token = fields.value(QStringLiteral("token"));
    if (request.method != "POST" || !IsTokenValid(fields.value(QStringLiteral("userid")), token)) {
        answer.body = PlainAuthAnswer(kTokenInvalid, QStringLiteral("token invalid"));
        return answer;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    RevokeToken(token);
    answer.body = PlainAuthAnswer(0, QStringLiteral("success"));
    return answer;
}

HttpPeerAnswer AuthServer::VerifyCode(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    const QMap<QString, QString> fields = ChildTexts(request.body);
    std::lock_guard<std::mutex> lock(m_lock);
    const AuthAccount* account = Lookup(fields.value(QStringLiteral("account")));
    if (request.method != "POST" || !account) {
        answer.status = 404;
        answer.body = "no such account";
        return answer;
    }
    // The upper bound is exclusive, so codes run from 1000 to 9999, four digits each. A new
    // request replaces the earlier code. The picture sent does not show the code;
    // PendingVerifyCode tells it.
    m_verifyCodes.insert(account->account, QString::number(QRandomGenerator::system()->bounded(1000, 10000)));
    answer.contentType = "image/png";
    answer.body = QByteArray(reinterpret_cast<const char*>(kPicture), sizeof(kPicture));
    return answer;
}

}  // namespace mirelpeers
