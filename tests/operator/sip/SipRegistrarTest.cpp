// The operator's SIP registrar: challenge, digest check, single-use nonces, bindings and expiry.
#include "operator/sip/SipRegistrar.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

using mirelpeers::SipRegistrar;

namespace {

std::string Md5(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string Register(int cseq, int expires, const std::string& authorization = std::string())
{
    std::string text =
        "REGISTER sip:mirel.test SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bK" +
        std::to_string(cseq) +
        "\r\n"
        "From: <sip:alice@mirel.test>;tag=a1\r\n"
        "To: <sip:alice@mirel.test>\r\n"
        "Call-ID: c1@127.0.0.1\r\n"
        "CSeq: " +
        std::to_string(cseq) +
        " REGISTER\r\n"
        "Contact: <sip:alice@127.0.0.1:5070>\r\n"
        "Expires: " +
        std::to_string(expires) + "\r\n";
    if (!authorization.empty())
        text += "Authorization: " + authorization + "\r\n";
    return text + "Content-Length: 0\r\n\r\n";
}

int Status(const std::string& answer)
{
    return answer.size() > 12 ? std::atoi(answer.c_str() + 8) : 0;
}

std::string Nonce(const std::string& answer)
{
    std::smatch m;
    return std::regex_search(answer, m, std::regex("nonce=\"([0-9a-f]+)\"")) ? m[1].str() : std::string();
}

std::string Digest(const std::string& nonce, const std::string& password,
                   const std::string& user = "alice@mirel.test")
{
    const std::string ha1 = Md5(user + ":mirel.test:" + password);
    const std::string ha2 = Md5("REGISTER:sip:mirel.test");
    return "Digest username=\"" + user + "\", realm=\"mirel.test\", nonce=\"" + nonce +
           "\", uri=\"sip:mirel.test\", response=\"" + Md5(ha1 + ":" + nonce + ":" + ha2) +
           "\", algorithm=MD5";
}

struct Registrar : ::testing::Test
{
    SipRegistrar registrar;
    std::vector<std::string> log;
    void SetUp() override
    {
        registrar.SetRealm("mirel.test");
        registrar.SetPasswords([](const std::string& user, std::string* password) {
            *password = "pw-alice";
            return user == "alice";
        });
        registrar.SetLog([this](const std::string& line) { log.push_back(line); });
    }
};

TEST_F(Registrar, ChallengeThenBindAndRemove)
{
    const std::string first = registrar.Handle(Register(1, 3600));
    ASSERT_EQ(Status(first), 401) << first;
    const std::string nonce = Nonce(first);
    ASSERT_EQ(nonce.size(), 32u);
    EXPECT_NE(Nonce(registrar.Handle(Register(1, 3600))), nonce) << "a fresh nonce per challenge";

    const std::string ok = registrar.Handle(Register(2, 3600, Digest(nonce, "pw-alice")));
    ASSERT_EQ(Status(ok), 200) << ok;
    EXPECT_NE(ok.find("alice@127.0.0.1:5070"), std::string::npos);
    EXPECT_EQ(registrar.Contacts("alice"), std::vector<std::string>{"sip:alice@127.0.0.1:5070"});

    // The nonce was used up: the same answer again is challenged afresh, not accepted.
    const std::string replay = registrar.Handle(Register(3, 0, Digest(nonce, "pw-alice")));
    EXPECT_EQ(Status(replay), 401);
    EXPECT_NE(replay.find("stale=true"), std::string::npos);
    EXPECT_EQ(registrar.Contacts("alice").size(), 1u);

    const std::string removal = registrar.Handle(Register(4, 0, Digest(Nonce(replay), "pw-alice")));
    EXPECT_EQ(Status(removal), 200);
    EXPECT_TRUE(registrar.Contacts("alice").empty());
}

TEST_F(Registrar, Refusals)
{
    const struct
    {
        const char* password;
        const char* user;
    } cases[] = {{"wrong", "alice@mirel.test"}, {"pw-alice", "bob@mirel.test"}};
    for (const auto& c : cases) {
        const std::string nonce = Nonce(registrar.Handle(Register(1, 3600)));
        EXPECT_EQ(Status(registrar.Handle(Register(2, 3600, Digest(nonce, c.password, c.user)))), 403)
            << c.password;
    }
    EXPECT_TRUE(registrar.Contacts("alice").empty());
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("refused"), std::string::npos);
    EXPECT_EQ(registrar.Handle("garbage\r\n\r\n"), "");
    std::string invite = Register(1, 3600);
    invite.replace(0, 8, "INVITE");
    invite.replace(invite.find("1 REGISTER"), 10, "1 INVITE");
    EXPECT_EQ(Status(registrar.Handle(invite)), 405);
}

TEST_F(Registrar, BindingsExpireAndTheSocketAnswers)
{
    ASSERT_TRUE(registrar.Start(0));
    ASSERT_NE(registrar.Port(), 0);
    const std::string nonce = Nonce(registrar.Handle(Register(1, 1)));
    ASSERT_EQ(Status(registrar.Handle(Register(2, 1, Digest(nonce, "pw-alice")))), 200);
    EXPECT_EQ(registrar.Contacts("alice").size(), 1u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!registrar.Contacts("alice").empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(registrar.Contacts("alice").empty());
    registrar.Stop();
}

}  // namespace
