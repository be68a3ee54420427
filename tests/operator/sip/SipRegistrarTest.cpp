// The operator's SIP registrar (challenge, digest check, single-use nonces, bindings and expiry)
// and the proxy beside it (forwarding between registered accounts, Via and Record-Route).
#include "operator/sip/SipProxy.h"
#include "operator/sip/SipRegistrar.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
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

// A UDP client of the registrar's port.
class SipLink
{
public:
    explicit SipLink(uint16_t port) : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(port);
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~SipLink() { ::close(m_fd); }
    void Send(const std::string& text)
    {
        ::sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
    }
    // The next datagram ("" after 5 s without one).
    std::string Read()
    {
        pollfd fd = {m_fd, POLLIN, 0};
        if (::poll(&fd, 1, 5000) <= 0)
            return std::string();
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    int m_fd;
    sockaddr_in m_to{};
};

// Alice asks for her challenge; then a stranger asks for 5,000 more (as a flood of unanswered
// REGISTERs for any user would); alice's answer to her own is still taken.
TEST_F(Registrar, AFloodOfChallengesLeavesAnotherClientsChallengeGood)
{
    ASSERT_TRUE(registrar.Start(0));
    SipLink alice(registrar.Port());
    alice.Send(Register(1, 3600));
    const std::string nonce = Nonce(alice.Read());
    ASSERT_FALSE(nonce.empty());

    SipLink stranger(registrar.Port());
    int challenged = 0;
    for (int sent = 0; sent < 5000;) {
        // In windows, so that the socket's buffers drop none of them.
        for (int i = 0; i < 50; ++i, ++sent) {
            std::string request = Register(100 + sent, 3600);
            request.replace(request.find("To: <sip:alice"), 14, "To: <sip:u" + std::to_string(sent % 7));
            stranger.Send(request);
        }
        for (int i = 0; i < 50; ++i)
            challenged += Status(stranger.Read()) == 401;
    }
    EXPECT_EQ(challenged, 5000);

    alice.Send(Register(2, 3600, Digest(nonce, "pw-alice")));
    const std::string answer = alice.Read();
    EXPECT_EQ(Status(answer), 200) << answer;
    EXPECT_EQ(answer.find("stale"), std::string::npos) << answer;
    EXPECT_EQ(registrar.Contacts("alice").size(), 1u);
    registrar.Stop();
}

// A challenge is good for its lifetime and from this registrar only: a late answer, one to a nonce
// whose hash was changed and one to another registrar's nonce are challenged afresh (stale).
TEST_F(Registrar, AChallengeIsGoodForItsLifetimeAndFromItsRegistrarOnly)
{
    auto now = std::chrono::steady_clock::now();
    registrar.SetClock([&now] { return now; });
    SipRegistrar other;
    const std::string foreign = Nonce(other.Handle(Register(1, 3600)));
    const struct
    {
        const char* name;
        std::chrono::seconds wait;
        bool alter;
        bool fromOther;
        int status;
    } cases[] = {
        {"answered within its lifetime", SipRegistrar::kNonceLifetime - std::chrono::seconds(1), false, false,
         200},
        {"answered past its lifetime", SipRegistrar::kNonceLifetime + std::chrono::seconds(1), false, false,
         401},
        {"its hash changed", std::chrono::seconds(0), true, false, 401},
        {"another registrar's", std::chrono::seconds(0), false, true, 401},
    };
    for (const auto& c : cases) {
        std::string nonce = c.fromOther ? foreign : Nonce(registrar.Handle(Register(1, 3600)));
        ASSERT_EQ(nonce.size(), 32u) << c.name;
        if (c.alter)
            nonce.back() = nonce.back() == '0' ? '1' : '0';
        now += c.wait;
        const std::string answer = registrar.Handle(Register(2, 3600, Digest(nonce, "pw-alice")));
        EXPECT_EQ(Status(answer), c.status) << c.name << "\n" << answer;
        if (c.status == 401) {
            EXPECT_NE(answer.find("stale=true"), std::string::npos) << c.name;
        }
    }
}

// Requests as a client of the proxy sends them: from alice at 127.0.0.1:5070.
std::string Request(const std::string& method, const std::string& uri,
                    const std::string& extra = std::string(), const std::string& branch = "z9hG4bKa1")
{
    return method + " " + uri +
           " SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=" +
           branch +
           "\r\n"
           "Max-Forwards: 70\r\n"
           "From: <sip:alice@mirel.test>;tag=a1\r\n"
           "To: <sip:bob@mirel.test>\r\n"
           "Call-ID: call1@127.0.0.1\r\n"
           "CSeq: 1 " +
           method + "\r\n" + extra + "Content-Length: 0\r\n\r\n";
}

struct Proxy : ::testing::Test
{
    SipRegistrar registrar;
    mirelpeers::SipProxy proxy{&registrar};
    void SetUp() override
    {
        registrar.SetRealm("mirel.test");
        registrar.SetPasswords([](const std::string& user, std::string* password) {
            *password = "pw-" + user;
            return user == "alice" || user == "bob" || user == "carol" || (user.size() > 1 && user[0] == 'u');
        });
        proxy.SetAddress("127.0.0.1", 5060);
        proxy.SetDomain("mirel.test");
        // bob is registered at 127.0.0.1:5072.
        auto asBob = [](std::string text) {
            for (size_t at; (at = text.find("alice")) != std::string::npos;)
                text.replace(at, 5, "bob");
            text.replace(text.find("127.0.0.1:5070>"), 14, "127.0.0.1:5072");
            return text;
        };
        const std::string nonce = Nonce(registrar.Handle(asBob(Register(1, 3600))));
        ASSERT_EQ(Status(registrar.Handle(asBob(Register(2, 3600, Digest(nonce, "pw-bob", "bob"))))), 200);
    }
    // `request` as it is sent again with `user`'s answer to the proxy's challenge of it.
    std::string WithCredentials(const std::string& request, const std::string& user = "alice",
                                const std::string& password = "pw-alice",
                                const std::string& from = "127.0.0.1", uint16_t port = 5070)
    {
        const auto challenge = proxy.Route(request, from, port);
        EXPECT_EQ(challenge.size(), 1u);
        if (challenge.empty())
            return request;
        EXPECT_EQ(Status(challenge[0].text), 407) << challenge[0].text;
        const std::string nonce = Nonce(challenge[0].text);
        const std::string uri = request.substr(7, request.find(' ', 7) - 7);
        const std::string ha1 = Md5(user + "@mirel.test:mirel.test:" + password);
        const std::string ha2 = Md5("INVITE:" + uri);
        const std::string credentials = "Proxy-Authorization: Digest username=\"" + user +
                                        "@mirel.test\", realm=\"mirel.test\", nonce=\"" + nonce +
                                        "\", uri=\"" + uri + "\", response=\"" +
                                        Md5(ha1 + ":" + nonce + ":" + ha2) + "\", algorithm=MD5\r\n";
        std::string out = request;
        out.insert(out.find("Content-Length:"), credentials);
        return out;
    }
    // The value of the first header `name` (names compared without case, as the parser keeps
    // some of them in lower case).
    static std::string Header(const std::string& text, const std::string& name)
    {
        std::string lower = text, key = "\r\n" + name + ": ";
        for (std::string* t : {&lower, &key})
            for (char& c : *t)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t at = lower.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t start = at + name.size() + 4;
        return text.substr(start, text.find("\r\n", start) - start);
    }
};

TEST_F(Proxy, InviteGoesToTheRegisteredContact)
{
    const std::string invite = WithCredentials(
        Request("INVITE", "sip:bob@mirel.test", "P-Asserted-Identity: <sip:carol@mirel.test>\r\n"));
    const auto out = proxy.Route(invite, "127.0.0.1", 5070);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].host, "127.0.0.1");
    EXPECT_EQ(out[0].port, 5072);
    const std::string& text = out[0].text;
    EXPECT_EQ(text.compare(0, 31, "INVITE sip:bob@127.0.0.1:5072 S"), 0) << text;
    EXPECT_EQ(Header(text, "Via").find("SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK"), 0u) << text;
    EXPECT_NE(Header(text, "Record-Route").find("<sip:127.0.0.1:5060;lr>"), std::string::npos) << text;
    EXPECT_EQ(Header(text, "Max-Forwards"), "69");
    // bob learns the caller from us, and alice's credentials stay here.
    EXPECT_EQ(Header(text, "P-Asserted-Identity"), "<sip:alice@mirel.test>") << text;
    EXPECT_EQ(text.find("carol"), std::string::npos) << text;
    EXPECT_EQ(Header(text, "Proxy-Authorization"), "") << text;

    // The CANCEL of that INVITE takes the same branch of ours.
    const auto cancel = proxy.Route(Request("CANCEL", "sip:bob@mirel.test"), "127.0.0.1", 5070);
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(Header(cancel[0].text, "Via"), Header(text, "Via"));

    // bob's answer loses our Via and goes back to alice.
    std::string ringing = "SIP/2.0 180 Ringing\r\nVia: " + Header(text, "Via") +
                          "\r\nVia: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bKa1\r\n"
                          "From: <sip:alice@mirel.test>;tag=a1\r\nTo: <sip:bob@mirel.test>;tag=b1\r\n"
                          "Call-ID: call1@127.0.0.1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n";
    const auto back = proxy.Route(ringing, "127.0.0.1", 5072);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].port, 5070);
    EXPECT_EQ(back[0].text.find("127.0.0.1:5060"), std::string::npos) << back[0].text;
    // An answer that does not carry our Via is not ours to pass on.
    EXPECT_TRUE(proxy.Route(back[0].text, "127.0.0.1", 5072).empty());
}

TEST_F(Proxy, InDialogRequestsFollowTheirRoute)
{
    ASSERT_EQ(proxy.Route(WithCredentials(Request("INVITE", "sip:bob@mirel.test")), "127.0.0.1", 5070).size(),
              1u);
    const auto out = proxy.Route(
        Request("BYE", "sip:bob@127.0.0.1:5072", "Route: <sip:127.0.0.1:5060;lr>\r\n", "z9hG4bKbye"),
        "127.0.0.1", 5070);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].port, 5072);
    EXPECT_EQ(Header(out[0].text, "Route"), "") << "our own route entry is taken off";

    // bob's BYE of the same call goes back to alice's contact.
    std::string bye =
        Request("BYE", "sip:alice@127.0.0.1:5070", "Route: <sip:127.0.0.1:5060;lr>\r\n", "z9hG4bKb2");
    bye.replace(bye.find("127.0.0.1:5070;branch"), 14, "127.0.0.1:5072");
    const auto back = proxy.Route(bye, "127.0.0.1", 5072);
    ASSERT_EQ(back.size(), 1u) << bye;
    EXPECT_EQ(back[0].port, 5070);
}

TEST_F(Proxy, ANewCallNeedsItsCallersOwnDigestAndGoesOnlyToABinding)
{
    const std::string invite = Request("INVITE", "sip:bob@mirel.test");
    // No credentials, and a nonce not ours: a challenge, nothing forwarded.
    const auto bare = proxy.Route(invite, "127.0.0.1", 5070);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(Status(bare[0].text), 407);
    EXPECT_NE(Header(bare[0].text, "Proxy-Authenticate").find("Digest realm=\"mirel.test\""),
              std::string::npos);
    std::string forged = WithCredentials(invite);
    // Its keyed hash (the last digits) altered.
    const size_t hashAt = forged.find("nonce=\"") + 7 + 28;
    forged.replace(hashAt, 4, forged.compare(hashAt, 4, "ffff") == 0 ? "0000" : "ffff");
    const auto forgedOut = proxy.Route(forged, "127.0.0.1", 5070);
    ASSERT_EQ(forgedOut.size(), 1u);
    EXPECT_EQ(Status(forgedOut[0].text), 407) << forgedOut[0].text;

    std::string fromAnother = invite;
    fromAnother.replace(fromAnother.find("<sip:alice@mirel.test>"), 22, "\"Bob\" <sip:bob@mirel.test>");
    std::string elsewhere = invite;
    elsewhere.replace(elsewhere.find("alice@mirel.test>"), 17, "alice@elsewhere.example>");
    const struct
    {
        const char* name;
        std::string request;
        int status;  // 0: forwarded to bob
    } cases[] = {
        {"a wrong password", WithCredentials(invite, "alice", "guess"), 403},
        {"carol's digest under bob's From", WithCredentials(fromAnother, "carol", "pw-carol"), 403},
        {"alice of another domain", WithCredentials(elsewhere), 403},
        {"a route of its own",
         WithCredentials(Request("INVITE", "sip:bob@mirel.test", "Route: <sip:127.0.0.1:5099;lr>\r\n")), 403},
        {"straight to an address", WithCredentials(Request("INVITE", "sip:bob@127.0.0.1:5099")), 404},
        {"the caller's own", WithCredentials(invite), 0},
    };
    for (const auto& c : cases) {
        const auto out = proxy.Route(c.request, "127.0.0.1", 5070);
        ASSERT_EQ(out.size(), 1u) << c.name;
        if (c.status) {
            EXPECT_EQ(Status(out[0].text), c.status) << c.name << "\n" << out[0].text;
            EXPECT_EQ(out[0].port, 5070) << c.name;
        } else {
            EXPECT_EQ(out[0].port, 5072) << c.name;
        }
    }
    // A nonce answers one request.
    const std::string once = WithCredentials(Request("INVITE", "sip:bob@mirel.test", "", "z9hG4bKa2"));
    EXPECT_EQ(proxy.Route(once, "127.0.0.1", 5070).at(0).port, 5072);
    EXPECT_EQ(Status(proxy.Route(once, "127.0.0.1", 5070).at(0).text), 407);
}

TEST_F(Proxy, RequestsAndAnswersOutsideItsDialogsGoNowhere)
{
    const std::string bye =
        Request("BYE", "sip:bob@127.0.0.1:5072", "Route: <sip:127.0.0.1:5060;lr>\r\n", "z9hG4bKbye");
    // Before any call: nothing passes, an ACK is not answered.
    EXPECT_EQ(Status(proxy.Route(bye, "127.0.0.1", 5070).at(0).text), 481);
    EXPECT_EQ(Status(proxy.Route(Request("CANCEL", "sip:bob@mirel.test"), "127.0.0.1", 5070).at(0).text),
              481);
    EXPECT_TRUE(proxy.Route(Request("ACK", "sip:bob@mirel.test"), "127.0.0.1", 5070).empty());

    const auto invite =
        proxy.Route(WithCredentials(Request("INVITE", "sip:bob@mirel.test")), "127.0.0.1", 5070);
    ASSERT_EQ(invite.size(), 1u);
    std::string otherTag = bye;
    otherTag.replace(otherTag.find("tag=a1"), 6, "tag=zz");
    const struct
    {
        const char* name;
        std::string request;
        uint16_t fromPort;
    } cases[] = {
        {"from a third program", bye, 5099},
        {"to an address not of the call",
         Request("BYE", "sip:bob@127.0.0.1:5099", "Route: <sip:127.0.0.1:5060;lr>\r\n"), 5070},
        {"with a tag not of the call", otherTag, 5070},
    };
    for (const auto& c : cases) {
        const auto out = proxy.Route(c.request, "127.0.0.1", c.fromPort);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(Status(out[0].text), 481) << c.name;
        EXPECT_EQ(out[0].port, c.fromPort) << c.name;
    }
    // An answer with our Via on top, from a third program or towards one, is dropped.
    const std::string ours = Header(invite[0].text, "Via");
    auto answer = [&](const std::string& below) {
        return "SIP/2.0 200 OK\r\nVia: " + ours + "\r\nVia: SIP/2.0/UDP " + below +
               ";branch=z9hG4bKa1\r\nFrom: <sip:alice@mirel.test>;tag=a1\r\nTo: "
               "<sip:bob@mirel.test>;tag=b1\r\n"
               "Call-ID: call1@127.0.0.1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n";
    };
    EXPECT_TRUE(proxy.Route(answer("127.0.0.1:5099"), "127.0.0.1", 5072).empty());
    EXPECT_TRUE(proxy.Route(answer("127.0.0.1:5070"), "127.0.0.1", 5099).empty());
    EXPECT_EQ(proxy.Route(answer("127.0.0.1:5070"), "127.0.0.1", 5072).size(), 1u);
}

TEST_F(Proxy, DialogsAreBoundedPerCallerAndInAll)
{
    auto call = [this](const std::string& user, int n) {
        std::string invite = Request("INVITE", "sip:bob@mirel.test", "", "z9hG4bKc" + std::to_string(n));
        invite.replace(invite.find("Call-ID: call1"), 14, "Call-ID: c" + std::to_string(n));
        invite.replace(invite.find("sip:alice@"), 10, "sip:" + user + "@");
        const auto out = proxy.Route(WithCredentials(invite, user, "pw-" + user), "127.0.0.1", 5070);
        return out.size() == 1 && out[0].port == 5072;
    };
    auto byeOf = [this](int n) {
        std::string bye = Request("BYE", "sip:bob@127.0.0.1:5072", "Route: <sip:127.0.0.1:5060;lr>\r\n");
        bye.replace(bye.find("Call-ID: call1"), 14, "Call-ID: c" + std::to_string(n));
        const auto out = proxy.Route(bye, "127.0.0.1", 5070);
        return out.size() == 1 && out[0].port == 5072;
    };
    const int perCaller = static_cast<int>(mirelpeers::SipProxy::kMaxDialogsPerAccount);
    for (int n = 0; n < perCaller; ++n)
        ASSERT_TRUE(call("alice", n)) << n;
    EXPECT_EQ(proxy.DialogCount(), mirelpeers::SipProxy::kMaxDialogsPerAccount);
    // One past the bound: alice's oldest goes, the others hold.
    ASSERT_TRUE(call("alice", perCaller));
    EXPECT_EQ(proxy.DialogCount(), mirelpeers::SipProxy::kMaxDialogsPerAccount);
    EXPECT_FALSE(byeOf(0));
    EXPECT_TRUE(byeOf(1));

    // In all: at most kMaxDialogs, however many accounts call.
    const int all = static_cast<int>(mirelpeers::SipProxy::kMaxDialogs);
    const int accounts = all / perCaller + 1;
    for (int n = 0; n <= all; ++n)
        ASSERT_TRUE(call("u" + std::to_string(n % accounts), 1000 + n)) << n;
    EXPECT_EQ(proxy.DialogCount(), mirelpeers::SipProxy::kMaxDialogs);
}

TEST_F(Proxy, RefusalsGoBackToTheSender)
{
    const struct
    {
        std::string request;
        int status;
    } cases[] = {
        {WithCredentials(Request("INVITE", "sip:carol@mirel.test")), 480},  // known, not registered
        {WithCredentials(Request("INVITE", "sip:zed@mirel.test")), 404},    // no such account
        {WithCredentials(Request("INVITE", "sip:bob@elsewhere.example")), 404},
        {Request("OPTIONS", "sip:bob@mirel.test"), 405},
    };
    for (const auto& c : cases) {
        const auto out = proxy.Route(c.request, "127.0.0.1", 5070);
        ASSERT_EQ(out.size(), 1u) << c.request;
        EXPECT_EQ(Status(out[0].text), c.status) << c.request;
        EXPECT_EQ(out[0].port, 5070);
    }
    EXPECT_TRUE(proxy.Route(Request("ACK", "sip:zed@mirel.test"), "127.0.0.1", 5070).empty());
    std::string spent = Request("INVITE", "sip:bob@mirel.test");
    spent.replace(spent.find("Max-Forwards: 70"), 16, "Max-Forwards: 0");
    EXPECT_EQ(Status(proxy.Route(spent, "127.0.0.1", 5070).at(0).text), 483);
    EXPECT_TRUE(proxy.Route("garbage", "127.0.0.1", 5070).empty());
}

}  // namespace
