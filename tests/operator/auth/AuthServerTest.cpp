// The authentication server's own checks where a fault would let someone in: a login of an account
// that needs a verification code goes through only with the code the server gave, and a token past
// its lifetime is no longer valid (nor refreshed).
#include "operator/auth/AuthServer.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <openssl/evp.h>

#include <vector>

using mirelpeers::AuthServer;
using mirelpeers::HttpPeerRequest;

namespace {

// The target is the bare path, so no query string reaches the server, and peer is left at its
// default; a test that depends on the client's address sets it on the returned request.
HttpPeerRequest Post(const QByteArray& path, const QByteArray& body, const QByteArray& method = "POST")
{
    HttpPeerRequest request;
    request.method = method;
    request.path = path;
    request.target = path;
    request.body = body;
    return request;
}

QByteArray LoginBody(const QString& user, const QString& password, const QString& code)
{
    const QString random = QStringLiteral("12345");
    // The proof is a hash over the user name, the hex text of the password's own hash and the
    // random, joined in that order with no separator. The same random has to go into the body, or
    // the server cannot arrive at the same value.
    const QByteArray secinfo =
        AuthServer::Sha256Hex(user + QString::fromLatin1(AuthServer::Sha256Hex(password)) + random);
    // An empty code leaves the vcStr element out altogether instead of sending it empty. The user
    // name goes in unescaped, so it must hold no markup characters.
    return "<root><user>" + user.toUtf8() + "</user><random>" + random.toUtf8() + "</random><secinfo>" +
           secinfo + "</secinfo>" + (code.isEmpty() ? QByteArray() : "<vcStr>" + code.toUtf8() + "</vcStr>") +
           "</root>";
}

QByteArray Field(const QByteArray& doc, const QByteArray& name)
{
    const int start = doc.indexOf("<" + name + ">");
    const int end = doc.indexOf("</" + name + ">");
    // For "<return>0</return>" start is 0 and end is 9, so this takes mid(8, 1), which is "0". A
    // missing tag gives an empty array, the same as an empty element does.
    return start < 0 || end < start ? QByteArray()
                                    : doc.mid(start + name.size() + 2, end - start - name.size() - 2);
}

// The login answer in clear: AES-128 (ECB) under the first 16 characters of the password's hash.
QByteArray Unprotect(const QByteArray& hex, const QString& password)
{
    // The key is the first 16 hex characters taken as raw bytes, not decoded to 8.
    const QByteArray key = AuthServer::Sha256Hex(password).left(16);
    const QByteArray cipher = QByteArray::fromHex(hex);
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
    // With padding off, the final call strips nothing and adds no bytes, and any filler stays at
    // the end of the plain text. That does no harm here, because Field looks only between tags.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &written,
                      reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size());
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &tail);
    EVP_CIPHER_CTX_free(ctx);
    plain.resize(written + tail);
    return plain;
}

}  // namespace

TEST(AuthServerChecks, AVerificationCodeLoginNeedsTheCodeTheServerGave)
{
    AuthServer auth;
    auth.AddAccount(QStringLiteral("carol"), QStringLiteral("pw"), 0, true);
    ASSERT_EQ(auth.Handle(Post("/quelor/verfycode.do", "<root><account>carol</account></root>")).status, 200);
    const QString code = auth.PendingVerifyCode(QStringLiteral("carol"));
    ASSERT_FALSE(code.isEmpty());
    // The wrong code differs from the real one whatever that is: "0041" gives "42", and "9999"
    // wraps round to "0".
    const QString wrong = QString::number((code.toInt() + 1) % 10000);

    const QByteArray refused = auth.Handle(Post("/quelor/login.do", LoginBody("carol", "pw", wrong))).body;
    // A refusal is read straight from the body, while an accepted login has to go through
    // Unprotect first.
    EXPECT_EQ(Field(refused, "return"), QByteArray::number(AuthServer::kVerifyCodeWrong))
        << refused.constData();
    EXPECT_EQ(auth.TokenCount(), 0);
    const QByteArray taken = Unprotect(
        auth.Handle(Post("/quelor/login.do", LoginBody("carol", "pw", code))).body, QStringLiteral("pw"));
    EXPECT_EQ(Field(taken, "return"), "0") << taken.constData();
    // The code is used up.
    const QByteArray again = auth.Handle(Post("/quelor/login.do", LoginBody("carol", "pw", code))).body;
    // The random is fixed, so this body is byte for byte the one just accepted; only the server's
    // state has changed.
    EXPECT_EQ(Field(again, "return"), QByteArray::number(AuthServer::kVerifyCodeWrong)) << again.constData();
}

TEST(AuthServerChecks, ATokenPastItsLifetimeIsNeitherValidNorRefreshed)
{
    AuthServer auth;
    auth.AddAccount(QStringLiteral("dave"), QStringLiteral("pw"));
    auth.SetTokenLifetime(1);
    const QByteArray answer = Unprotect(
        auth.Handle(Post("/quelor/login.do", LoginBody("dave", "pw", QString()))).body, QStringLiteral("pw"));
    const QString token = QString::fromUtf8(Field(answer, "token"));
    const QString userId = QString::fromUtf8(Field(answer, "userid"));
    ASSERT_FALSE(token.isEmpty()) << answer.constData();
    // Without this check, a token that was never valid would pass the one after the sleep.
    EXPECT_TRUE(auth.IsTokenValid(userId, token));
    // Outlasts the lifetime of 1 set above by a tenth of a second.
    QThread::msleep(1100);
    EXPECT_FALSE(auth.IsTokenValid(userId, token));
    const QByteArray refresh = auth.Handle(Post("/quelor/authTokenRefresh.do",
                                                "<root><userid>" + userId.toUtf8() + "</userid><token>" +
                                                    token.toUtf8() + "</token></root>",
                                                "GET"))
                                   .body;
    EXPECT_EQ(Field(refresh, "return"), QByteArray::number(AuthServer::kTokenInvalid)) << refresh.constData();
}

// Wrong passwords slow down: the first few are answered at once, then each refusal waits longer,
// for the account from any address and for the address at any account; the owner's right password
// is answered at once all the while.
TEST(AuthServerChecks, WrongPasswordsSlowDownAndTheOwnersLoginStillGoesThrough)
{
    AuthServer auth;
    auth.AddAccount(QStringLiteral("dave"), QStringLiteral("pw"));
    auto login = [&](const QString& user, const QString& password, const QString& peer) {
        HttpPeerRequest request = Post("/quelor/login.do", LoginBody(user, password, QString()));
        request.peer = peer;
        return auth.Handle(request);
    };
    std::vector<int> delays;
    for (int i = 0; i < 12; ++i)
        delays.push_back(login("dave", "guess" + QString::number(i), "127.0.0.1").delayMs);
    // delays[i] answers failure number i + 1. With a free count of 3, say, indexes 0 to 2 would
    // carry no delay and index 3 the first one. The twelve guesses must be enough to climb to the
    // maximum, so a change to the throttle's constants may need a longer loop.
    EXPECT_EQ(delays[mirelpeers::LoginThrottle::kFreeFailures - 1], 0);
    EXPECT_EQ(delays[mirelpeers::LoginThrottle::kFreeFailures], mirelpeers::LoginThrottle::kFirstDelayMs);
    EXPECT_EQ(delays.back(), mirelpeers::LoginThrottle::kMaxDelayMs);
    // This address has no failures yet, so the delay can come only from the account's count; the
    // next check turns that round with a user name not tried before.
    EXPECT_GT(login("dave", "guess", "127.0.0.7").delayMs, 0) << "another address, the same account";
    EXPECT_GT(login("nobody", "guess", "127.0.0.1").delayMs, 0) << "an unknown account, the same address";

    const mirelpeers::HttpPeerAnswer own = login("dave", "pw", "127.0.0.1");
    EXPECT_EQ(own.delayMs, 0);
    EXPECT_EQ(Field(Unprotect(own.body, QStringLiteral("pw")), "return"), "0");
    // The one token is the owner's: none of the 14 wrong guesses left one behind.
    EXPECT_EQ(auth.TokenCount(), 1);
}
