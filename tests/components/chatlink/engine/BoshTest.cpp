// The client over the HTTP-bound transport against the operator's binding gateway in front of its
// XMPP server: login, traffic both ways through the held poll, terminate carrying the closing tag,
// HTTP/1.0 requests, a real proxy demanding credentials, HTTPS through the proxy's tunnel (the
// bytes on the path hold neither the token nor a message) and the refusal of a clear session when
// TLS is asked for, the session re-created after an expiry, and a server failing in the middle of
// a session.
#include "components/chatlink/engine/BoshSession.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppPump.h"
#include "operator/common/LocalCertificate.h"
#include "operator/xmpp/BoshGateway.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/talkbase/AsyncHttpRequest.h"
#include "platform/talkbase/Clock.h"
#include "platform/talkbase/SslAdapter.h"
#include "platform/talkbase/Thread.h"
#include "tests/peers/ByteRelay.h"
#include "tests/peers/ProxyPeer.h"
#include "tests/platform/talkbase/FakeClock.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace buzz;
using mirelpeers::BoshHttpRequest;
using mirelpeers::XmppReceived;

namespace {

int64_t BoshRealMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Serves this thread's kit loop until done() (the bound fails the test, it never paces it).
bool BoshPumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    const int64_t start = BoshRealMs();
    while (!done()) {
        if (BoshRealMs() - start > timeoutMs)
            return false;
        thread->ProcessMessages(5);
    }
    return true;
}

struct BoshOptions
{
    int keepAlive = 1;
    bool useTls = false;
    bool secure = false;  // the binding's address is https
    std::string proxyUser;
    std::string proxyPass;
    int proxyPort = 0;
};

class BoshLogin : public sigslot::has_slots, public XmppStanzaHandler
{
public:
    BoshLogin(const std::string& account, const std::string& token, quint16 port, const BoshOptions& o)
    {
        pump.reset(new XmppPump);
        pump->SignalStateChange.connect(this, &BoshLogin::OnState);
        XmppClient* client = pump->client();
        client->SignalLogOutput.connect(this, &BoshLogin::OnLogOut);
        XmppClientSettings s;
        const Jid jid(account);
        s.host = jid.domain();
        s.user = jid.node();
        s.jid = jid;
        s.use_bosh = true;
        s.use_tls = o.useTls;
        s.bosh_settings.keep_alive = o.keepAlive;
        s.bosh_settings.secure = o.secure;
        s.server = talk_base::SocketAddress("127.0.0.1", port);
        if (o.proxyPort > 0) {
            s.proxy_host = "127.0.0.1";
            s.proxy_port = o.proxyPort;
            s.proxy_user = o.proxyUser;
            s.proxy_pass = talk_base::CryptString(talk_base::InsecureCryptStringImpl(o.proxyPass));
        }
        credential = SaslTokenMechanism::MakeCredential(s.client_type, jid.BareJid().Str(), token);
        XmppAuth* auth = new XmppAuth;
        auth->set_token_credential(credential);
        pump->DoLogin(s, nullptr, auth);
        client->AddXmppTask(this, XmppEngine::HL_TYPE);
    }
    ~BoshLogin() override
    {
        if (XmppClient* c = pump->client())
            c->RemoveXmppTask(this);
    }

    bool HandleStanza(const XmlElement* stanza) override
    {
        stanzas.push_back(stanza->Str());
        return false;
    }
    void OnState(int state, int error, int subcode) { states.push_back({state, error, subcode}); }
    void OnLogOut(const char* text, int len) { logOut.append(text, len); }

    bool WaitFor(int state)
    {
        return BoshPumpUntil([&] { return !states.empty() && states.back()[0] == state; });
    }
    int LastError() const { return states.empty() ? -1 : states.back()[1]; }
    bool Saw(const std::string& part) const
    {
        for (const std::string& s : stanzas) {
            if (s.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    int Send(const std::string& to, const std::string& text)
    {
        XmlElement message(QN_MESSAGE);
        message.AddAttr(QN_TO, to);
        message.AddAttr(QN_TYPE, "chat");
        XmlElement* body = new XmlElement(QN_BODY);
        body->AddText(text);
        message.AddElement(body);
        return pump->client()->SendStanza(&message);
    }

    std::unique_ptr<XmppPump> pump;
    std::vector<std::vector<int>> states;
    std::vector<std::string> stanzas;
    std::string logOut, credential;
};

class BoshPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mirelpeers::XmppServerOptions o;
        o.domain = "mirel.test";
        o.starttls = "";
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", "token-alice"});
        server.AddAccount({"bob@mirel.test", "pw-b", "token-bob"});
        mirelpeers::BoshGatewayOptions g;
        g.domain = "mirel.test";
        g.xmppPort = server.Port();
        // Output waits for the held poll to come back: a short hold keeps the suite quick.
        g.holdMs = 200;
        ASSERT_TRUE(gateway.Start(g));
    }
    void TearDown() override
    {
        // Requests a disconnect sent (its terminate) finish and free themselves on this loop.
        EXPECT_TRUE(BoshPumpUntil([] { return talk_base::AsyncHttpRequest::Live() == 0; }))
            << talk_base::AsyncHttpRequest::Live() << " requests still running";
    }
    std::unique_ptr<BoshLogin> LogIn(const std::string& account, const std::string& token,
                                     const BoshOptions& o = BoshOptions())
    {
        return std::unique_ptr<BoshLogin>(new BoshLogin(account, token, gateway.Port(), o));
    }
    bool GatewayGot(const std::function<bool(const BoshHttpRequest&)>& pred)
    {
        return BoshPumpUntil([&] { return gateway.ExpectRequest(pred, 0); });
    }

    mirelpeers::XmppServer server;
    mirelpeers::BoshGateway gateway;
};

bool BodyHas(const BoshHttpRequest& r, const char* part)
{
    return r.body.contains(part);
}

}  // namespace

TEST_F(BoshPeer, LoginTrafficBothWaysAndTerminate)
{
    auto alice = LogIn("alice@mirel.test/pc", "token-alice");
    ASSERT_TRUE(alice->WaitFor(3)) << "error " << alice->LastError();
    EXPECT_EQ(server.OnlineAccounts(), QStringList{"alice@mirel.test"});

    std::vector<BoshHttpRequest> requests = gateway.Requests();
    ASSERT_GE(requests.size(), 2u);
    const BoshHttpRequest& create = requests[0];
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.path, "/bosh");
    EXPECT_EQ(create.version, "HTTP/1.1");
    EXPECT_EQ(create.Header("User-Agent"), "zorvclient");
    EXPECT_EQ(create.Header("Connection"), "keep-alive");
    EXPECT_EQ(create.Header("Content-Type"), "text/xml;charset=utf-8");
    EXPECT_EQ(create.Header("Accept"), "text/xml, image/gif, image/jpeg, *; q=.2, */*; q=.2");
    EXPECT_EQ(create.Header("Host"), "127.0.0.1:" + QByteArray::number(gateway.Port()));
    EXPECT_EQ(create.Header("Content-Length").toInt(), create.body.size());
    EXPECT_TRUE(create.body.startsWith(
        "<body content='text/xml;charset=utf-8' from='alice@mirel.test/pc' hold='1' rid='"));
    EXPECT_TRUE(create.body.endsWith(
        "to='mirel.test' wait='10' xmlns:ver='1.0' "
        "xmlns='http://jabber.org/protocol/httpbind' xmlns:xmpp='urn:xmpp:xbosh:simplified'/>"));
    // The engine's own stream header never leaves: the gateway received no "<?xml".
    for (const BoshHttpRequest& r : requests)
        EXPECT_FALSE(r.body.contains("<?xml")) << r.body.constData();
    // The auth went out at once, with the next request id, and never reached the log.
    EXPECT_TRUE(BodyHas(requests[1], "<auth"));
    EXPECT_EQ(alice->logOut.find("<auth"), std::string::npos);

    // Traffic from the server reaches the client through the held poll, and back.
    auto bob = LogIn("bob@mirel.test/pc", "token-bob");
    ASSERT_TRUE(bob->WaitFor(3));
    ASSERT_EQ(bob->Send("alice@mirel.test", "over <http> & back"), 0);
    ASSERT_TRUE(BoshPumpUntil([&] { return alice->Saw("over &lt;http&gt; &amp; back"); }));
    ASSERT_EQ(alice->Send("bob@mirel.test", "answer"), 0);
    ASSERT_TRUE(BoshPumpUntil([&] { return bob->Saw("answer"); }));
    // Kept-alive connections: at most two requests in flight, so two connections carry them all.
    EXPECT_GT(gateway.Requests().size(), 6u);
    EXPECT_LE(gateway.Connections(), 4);

    alice->pump->DoDisconnect();
    ASSERT_TRUE(GatewayGot([](const BoshHttpRequest& r) { return BodyHas(r, "type='terminate'"); }));
    ASSERT_TRUE(GatewayGot([](const BoshHttpRequest& r) { return BodyHas(r, "</stream:stream></body>"); }));
    EXPECT_TRUE(BoshPumpUntil([&] { return server.OnlineAccounts() == QStringList{"bob@mirel.test"}; }));
}

TEST_F(BoshPeer, KeepAliveOffSendsHttp10)
{
    BoshOptions o;
    o.keepAlive = 0;
    auto alice = LogIn("alice@mirel.test/pc", "token-alice", o);
    ASSERT_TRUE(alice->WaitFor(3)) << "error " << alice->LastError();
    const std::vector<BoshHttpRequest> requests = gateway.Requests();
    ASSERT_GE(requests.size(), 2u);
    for (const BoshHttpRequest& r : requests) {
        EXPECT_EQ(r.version, "HTTP/1.0");
        EXPECT_EQ(r.Header("Connection"), "close");
        EXPECT_FALSE(r.HasHeader("Content-Type"));
    }
    EXPECT_GE(gateway.Connections(), static_cast<int>(requests.size()));
}

TEST_F(BoshPeer, RefusedLoginEndsTheConnection)
{
    auto alice = LogIn("alice@mirel.test/pc", "wrong");
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->LastError(), XmppEngine::ERROR_UNAUTHORIZED);
    EXPECT_TRUE(server.OnlineAccounts().isEmpty());
}

TEST_F(BoshPeer, ThroughAProxyThatDemandsCredentials)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("mireluser", "s3cret"));
    BoshOptions o;
    o.proxyPort = proxy.Port();
    o.proxyUser = "mireluser";
    o.proxyPass = "s3cret";
    auto alice = LogIn("alice@mirel.test/pc", "token-alice", o);
    ASSERT_TRUE(alice->WaitFor(3)) << "error " << alice->LastError() << "\n" << proxy.Log().toStdString();
    auto bob = LogIn("bob@mirel.test/pc", "token-bob");
    ASSERT_TRUE(bob->WaitFor(3));
    ASSERT_EQ(bob->Send("alice@mirel.test", "via the proxy"), 0);
    ASSERT_TRUE(BoshPumpUntil([&] { return alice->Saw("via the proxy"); }));
    // What reached the gateway came through the proxy, on behalf of the server's address.
    BoshHttpRequest create;
    ASSERT_TRUE(gateway.ExpectRequest(
        [](const BoshHttpRequest& r) { return BodyHas(r, "content='text/xml"); }, 0, &create));
    EXPECT_EQ(create.Header("Referer"), "127.0.0.1:" + QByteArray::number(gateway.Port()));
    EXPECT_FALSE(create.HasHeader("Proxy-Authorization"));  // the proxy took its credentials
    // Credentials are sent only after the proxy asked (its 407): it saw one request more than
    // reached the gateway before the login went on.
    EXPECT_GE(proxy.Log().count(QStringLiteral("Request (")), 2);
}

TEST_F(BoshPeer, WrongProxyCredentialsFailTheLogin)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("mireluser", "s3cret"));
    BoshOptions o;
    o.proxyPort = proxy.Port();
    o.proxyUser = "mireluser";
    o.proxyPass = "wrong";
    auto alice = LogIn("alice@mirel.test/pc", "token-alice", o);
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->LastError(), XmppEngine::ERROR_CONNECTION_CLOSED);
    EXPECT_TRUE(gateway.Requests().empty());
}

TEST_F(BoshPeer, ExpiredSessionIsRecreatedWithoutANewStream)
{
    // A session of its own beside a client that has an engine to feed: created, then left idle
    // past the server's inactivity before the next output.
    talk_base::FakeClock clock(talk_base::TimeMs());
    talk_base::Clock* previous = talk_base::SetClockForTesting(&clock);
    XmppPump pump;
    XmppClient* client = pump.client();
    std::string input;
    struct Log : sigslot::has_slots
    {
        std::string* text;
        void OnIn(const char* t, int n) { text->append(t, n); }
    } log;
    log.text = &input;
    client->SignalLogInput.connect(&log, &Log::OnIn);
    XmppClientSettings s;
    s.jid = Jid("alice@mirel.test/pc");
    s.host = "mirel.test";
    s.use_bosh = true;
    s.server = talk_base::SocketAddress("127.0.0.1", gateway.Port());
    ASSERT_EQ(client->Connect(s, nullptr, nullptr), 0);

    BoshSession session(client);
    session.SetSettings(s);
    session.Start();
    ASSERT_TRUE(BoshPumpUntil([&] { return session.state() == BoshSession::STATE_LOGIN; }));
    EXPECT_EQ(session.inactivity_ms(), 60000);
    const std::string firstSid = session.sid();

    clock.AdvanceTimeMs(61 * 1000);
    session.Write("<presence/>");
    EXPECT_TRUE(session.restarting());
    ASSERT_TRUE(BoshPumpUntil([&] { return session.state() == BoshSession::STATE_ESTABLISHED; }));
    EXPECT_FALSE(session.restarting());
    EXPECT_NE(session.sid(), firstSid);
    // The queued output went out in the new session; the stream header was delivered only once.
    BoshHttpRequest carried;
    ASSERT_TRUE(GatewayGot([&](const BoshHttpRequest& r) {
        return r.body.contains(("sid='" + session.sid() + "'").c_str()) && r.body.contains("<presence/>");
    }));
    int creations = 0;
    for (const BoshHttpRequest& r : gateway.Requests())
        creations += r.body.contains("content='text/xml") ? 1 : 0;
    EXPECT_EQ(creations, 2);
    size_t headers = 0;
    for (size_t at = input.find("<?xml"); at != std::string::npos; at = input.find("<?xml", at + 1))
        ++headers;
    EXPECT_EQ(headers, 1u);
    session.Terminate();
    talk_base::SetClockForTesting(previous);
}

TEST_F(BoshPeer, ServerFailureInTheSessionIsReportedAsClosed)
{
    auto alice = LogIn("alice@mirel.test/pc", "token-alice");
    ASSERT_TRUE(alice->WaitFor(3)) << "error " << alice->LastError();
    ASSERT_TRUE(GatewayGot([](const BoshHttpRequest& r) { return r.body.endsWith("'></body>"); }));
    gateway.FailNextRequest(500);
    ASSERT_EQ(alice->Send("bob@mirel.test", "lost"), 0);
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->LastError(), XmppEngine::ERROR_CONNECTION_CLOSED);
}

TEST_F(BoshPeer, HttpsThroughTheProxyTunnelShowsTheProxyNeitherTokenNorMessage)
{
    QTemporaryDir dir;
    mirelpeers::LocalCertificate cert;
    ASSERT_TRUE(cert.Make(dir.path(), {"mirel.test"}));
    mirelpeers::BoshGatewayOptions g;
    g.domain = "mirel.test";
    g.xmppPort = server.Port();
    g.holdMs = 200;
    g.certFile = cert.CertFile();
    g.keyFile = cert.KeyFile();
    mirelpeers::BoshGateway https;
    ASSERT_TRUE(https.Start(g));
    ASSERT_TRUE(https.Secure());
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("mireluser", "s3cret"));
    mirelpeers::ByteRelay path;  // every byte between the client and the proxy
    ASSERT_TRUE(path.Start(proxy.Port()));
    talk_base::SSLAdapter::SetDefaultCAFile(cert.CaFile().toStdString());

    BoshOptions o;
    o.useTls = true;
    o.secure = true;
    o.proxyPort = path.Port();
    o.proxyUser = "mireluser";
    o.proxyPass = "s3cret";
    auto alice =
        std::unique_ptr<BoshLogin>(new BoshLogin("alice@mirel.test/pc", "token-alice", https.Port(), o));
    ASSERT_TRUE(alice->WaitFor(3)) << "error " << alice->LastError() << "\n" << proxy.Log().toStdString();
    auto bob = LogIn("bob@mirel.test/pc", "token-bob");
    ASSERT_TRUE(bob->WaitFor(3));
    ASSERT_EQ(bob->Send("alice@mirel.test", "a secret through the tunnel"), 0);
    ASSERT_TRUE(BoshPumpUntil([&] { return alice->Saw("a secret through the tunnel"); }));
    ASSERT_EQ(alice->Send("bob@mirel.test", "an answer through the tunnel"), 0);
    ASSERT_TRUE(BoshPumpUntil([&] { return bob->Saw("an answer through the tunnel"); }));

    // The requests reached the server in origin form, without anything meant for the proxy.
    BoshHttpRequest create;
    ASSERT_TRUE(https.ExpectRequest([](const BoshHttpRequest& r) { return BodyHas(r, "content='text/xml"); },
                                    0, &create));
    EXPECT_EQ(create.path, "/bosh");
    EXPECT_FALSE(create.HasHeader("Proxy-Authorization"));
    const QByteArray sent = path.Sent();
    const QByteArray received = path.Received();
    EXPECT_TRUE(sent.contains("CONNECT 127.0.0.1:" + QByteArray::number(https.Port())))
        << sent.left(300).constData();
    for (const std::string& secret : {std::string("token-alice"), alice->credential,
                                      std::string("through the tunnel"), std::string("protocol/httpbind")}) {
        EXPECT_FALSE(sent.contains(QByteArray::fromStdString(secret))) << secret;
        EXPECT_FALSE(received.contains(QByteArray::fromStdString(secret))) << secret;
    }
    alice.reset();
    bob.reset();
    talk_base::SSLAdapter::SetDefaultCAFile(std::string());
}

TEST_F(BoshPeer, AClearSessionIsRefusedBeforeTheTokenWhenTlsIsAskedFor)
{
    // A plain http binding while the settings say the operator offers TLS: no login, and the token
    // never left the client; with TLS off (an operator that offers none) the same login works.
    BoshOptions o;
    o.useTls = true;
    auto alice = LogIn("alice@mirel.test/pc", "token-alice", o);
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->LastError(), XmppEngine::ERROR_TLS);
    for (const BoshHttpRequest& r : gateway.Requests())
        EXPECT_FALSE(r.body.contains("auth")) << r.body.constData();
    EXPECT_TRUE(server.OnlineAccounts().isEmpty());
    alice.reset();
    o.useTls = false;
    alice = LogIn("alice@mirel.test/pc", "token-alice", o);
    EXPECT_TRUE(alice->WaitFor(3)) << "error " << alice->LastError();
}
