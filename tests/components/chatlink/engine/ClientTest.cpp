// The client over TCP against the operator's XMPP server on loopback: the login walk with
// STARTTLS and a verified certificate, refusals (unknown CA, TLS no longer offered, a bad token),
// the credential kept out of the log signals, routing between two accounts with the stray request
// answered, offline delivery, a dropped link, and the bounded send buffer.
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppPump.h"
#include "components/chatlink/engine/XmppSocket.h"
#include "operator/common/LocalCertificate.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/talkbase/Socket.h"
#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/Thread.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <sys/socket.h>

#include <ctime>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace buzz;
using mirelpeers::XmppReceived;

namespace {

int64_t RealMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Serves this thread's kit loop until done() (generous bound: it fails the test, never paces it).
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    const int64_t start = RealMs();
    while (!done()) {
        if (RealMs() - start > timeoutMs)
            return false;
        thread->ProcessMessages(5);
    }
    return true;
}

using State = std::tuple<int, int, int>;

// One login on the test thread, with what it saw.
class Login : public sigslot::has_slots, public XmppStanzaHandler
{
public:
    Login(const std::string& account, const std::string& token, quint16 port, bool useTls,
          const std::string& caFile)
    {
        pump.reset(new XmppPump);
        pump->SignalStateChange.connect(this, &Login::OnState);
        XmppClient* client = pump->client();
        client->SignalLogInput.connect(this, &Login::OnLogIn);
        client->SignalLogOutput.connect(this, &Login::OnLogOut);
        XmppClientSettings s;
        const Jid jid(account);
        s.host = jid.domain();
        s.jid = jid;
        s.use_tls = useTls;
        s.auth_token = token;
        s.server = talk_base::SocketAddress("127.0.0.1", port);
        credential = SaslTokenMechanism::MakeCredential(s.client_type, jid.BareJid().Str(), token);
        XmppAuth* auth = new XmppAuth;
        auth->set_token_credential(credential);
        pump->DoLogin(s, new XmppSocket(useTls, caFile), auth);
        // Receive every stanza that reaches the services.
        client->AddXmppTask(this, XmppEngine::HL_TYPE);
    }
    ~Login() override
    {
        if (XmppClient* c = pump->client())
            c->RemoveXmppTask(this);
    }

    bool HandleStanza(const XmlElement* stanza) override
    {
        stanzas.push_back(stanza->Str());
        return false;
    }

    bool WaitFor(int state)
    {
        return PumpUntil([&] { return pump->last_state() == state; });
    }
    State Last() const { return states.empty() ? State(0, 0, 0) : states.back(); }
    XmppClient* client() { return pump->client(); }
    bool Saw(const std::string& part) const
    {
        for (const std::string& s : stanzas) {
            if (s.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    void OnState(int state, int error, int subcode)
    {
        states.emplace_back(state, error, subcode);
        if (state == 3 || state == 5) {
            if (XmppClient* c = pump->client())
                settings = c->settings();
        }
    }
    void OnLogIn(const char* text, int len) { logIn.append(text, len); }
    void OnLogOut(const char* text, int len) { logOut.append(text, len); }

    std::unique_ptr<XmppPump> pump;
    std::vector<State> states;
    std::vector<std::string> stanzas;
    std::string logIn, logOut, credential;
    XmppClientSettings settings;
};

class XmppClientPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(cert.Make(dir.path(), {"mirel.test"})) << "openssl could not make the test certificate";
        Start("supported");
    }
    void Start(const QString& starttls)
    {
        server.Stop();
        mirelpeers::XmppServerOptions o;
        o.domain = "mirel.test";
        o.starttls = starttls;
        o.certFile = cert.CertFile();
        o.keyFile = cert.KeyFile();
        o.heartbeat = 120;
        ASSERT_TRUE(server.Start(o));
        server.AddAccount({"alice@mirel.test", "pw-a", "token-alice"});
        server.AddAccount({"bob@mirel.test", "pw-b", "token-bob"});
    }
    std::unique_ptr<Login> LogIn(const std::string& account, const std::string& token, bool tls = true)
    {
        return std::unique_ptr<Login>(
            new Login(account, token, server.Port(), tls, cert.CaFile().toStdString()));
    }
    bool ServerSaw(const std::function<bool(const XmppReceived&)>& pred) { return server.Find(pred); }

    QTemporaryDir dir;
    mirelpeers::LocalCertificate cert;
    mirelpeers::XmppServer server;
};

TEST_F(XmppClientPeer, LoginWalkOverVerifiedTls)
{
    XmppAuth::UpdateSessionId("previous-session");
    auto alice = LogIn("alice@mirel.test", "token-alice");
    ASSERT_TRUE(alice->WaitFor(3)) << "state " << std::get<0>(alice->Last()) << "/"
                                   << std::get<1>(alice->Last());
    EXPECT_EQ(alice->states, (std::vector<State>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    EXPECT_TRUE(alice->client()->engine()->encrypted());
    EXPECT_EQ(alice->settings.heartbeat_interval, 120);
    EXPECT_FALSE(alice->settings.session_id.empty());
    EXPECT_EQ(alice->settings.local_ip, "127.0.0.1");

    // What the server read, in order: header, starttls, header over TLS, TOKEN auth.
    std::vector<XmppReceived> got = server.Received();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].name, "stream:stream");
    EXPECT_EQ(got[0].Attr("to"), "mirel.test");
    EXPECT_EQ(got[1].name, "starttls");
    EXPECT_EQ(got[2].name, "stream:stream");
    EXPECT_EQ(got[3].name, "auth");
    EXPECT_EQ(got[3].Attr("mechanism"), "TOKEN");
    EXPECT_EQ(server.LastAuthSessionId("alice@mirel.test"), "previous-session");
    EXPECT_EQ(server.OnlineAccounts(), QStringList{"alice@mirel.test"});

    // The credential and the token never reach the log signals.
    EXPECT_NE(alice->logOut.find("<starttls"), std::string::npos);
    EXPECT_EQ(alice->logOut.find(alice->credential), std::string::npos);
    EXPECT_EQ(alice->logOut.find("<auth"), std::string::npos);
    EXPECT_EQ(alice->logIn.find("token-alice"), std::string::npos);

    alice->client()->engine();
    alice->pump->DoDisconnect();
    EXPECT_EQ(alice->states[alice->states.size() - 2], State(4, 0, 0));
    EXPECT_EQ(alice->Last(), State(5, 0, 0));
    EXPECT_TRUE(PumpUntil([&] { return server.OnlineAccounts().isEmpty(); }));
}

TEST_F(XmppClientPeer, WhatWasWrittenLastLeavesATlsConnectionBeforeItEnds)
{
    auto alice = LogIn("alice@mirel.test", "token-alice");
    ASSERT_TRUE(alice->WaitFor(3));
    ASSERT_TRUE(alice->client()->engine()->encrypted());
    alice->pump->DoDisconnect();
    EXPECT_TRUE(server.Expect(
        [](const XmppReceived& r) { return r.account == "alice@mirel.test" && r.name == "/stream:stream"; },
        20000));

    // A client that goes away with a stanza still buffered sends it first.
    auto bob = LogIn("bob@mirel.test", "token-bob");
    ASSERT_TRUE(bob->WaitFor(3));
    XmlElement message(QN_MESSAGE);
    message.AddAttr(QN_TO, "alice@mirel.test");
    message.AddAttr(QN_ID, "last-words");
    ASSERT_EQ(bob->client()->SendStanza(&message), XMPP_RETURN_OK);
    bob.reset();
    EXPECT_TRUE(server.Expect(
        [](const XmppReceived& r) { return r.account == "bob@mirel.test" && r.Attr("id") == "last-words"; },
        20000));
}

TEST_F(XmppClientPeer, UnknownCaIsRefused)
{
    QTemporaryDir other;
    mirelpeers::LocalCertificate stranger;
    ASSERT_TRUE(stranger.Make(other.path(), {"mirel.test"}));
    auto alice = std::unique_ptr<Login>(
        new Login("alice@mirel.test", "token-alice", server.Port(), true, stranger.CaFile().toStdString()));
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->Last(), State(5, XmppEngine::ERROR_SOCKET, talk_base::SOCKET_ECONNABORTED));
    EXPECT_FALSE(ServerSaw([](const XmppReceived& r) { return r.name == "auth"; }));
}

TEST_F(XmppClientPeer, TlsThatIsNoLongerOfferedFailsTheLogin)
{
    Start("");
    auto alice = LogIn("alice@mirel.test", "token-alice");
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->Last(), State(5, XmppEngine::ERROR_TLS, 0));
    EXPECT_FALSE(ServerSaw([](const XmppReceived& r) { return r.name == "auth"; }));
}

TEST_F(XmppClientPeer, BadTokenIsUnauthorized)
{
    auto alice = LogIn("alice@mirel.test", "wrong");
    ASSERT_TRUE(alice->WaitFor(5));
    EXPECT_EQ(alice->Last(), State(5, XmppEngine::ERROR_UNAUTHORIZED, 0));
    EXPECT_EQ(alice->settings.failure_code, "401");
    EXPECT_EQ(alice->settings.sasl_first_child, "not-authorized");
}

TEST_F(XmppClientPeer, RoutingOfflineDeliveryAndStrayRequests)
{
    auto alice = LogIn("alice@mirel.test", "token-alice");
    ASSERT_TRUE(alice->WaitFor(3));

    XmlElement message(QN_MESSAGE);
    message.AddAttr(QN_TO, "bob@mirel.test");
    message.AddAttr(QN_ID, "m1");
    message.AddAttr(QN_TYPE, "chat");
    XmlElement* body = new XmlElement(QN_BODY);
    body->AddText("hello <bob> & co");
    message.AddElement(body);
    ASSERT_EQ(alice->client()->SendStanza(&message), 0);
    ASSERT_TRUE(PumpUntil([&] { return server.OfflineCount("bob@mirel.test") == 1; }));

    auto bob = LogIn("bob@mirel.test", "token-bob");
    ASSERT_TRUE(bob->WaitFor(3));
    ASSERT_TRUE(PumpUntil([&] { return bob->Saw("hello &lt;bob&gt; &amp; co"); }));
    EXPECT_TRUE(bob->Saw("from=\"alice@mirel.test\""));
    EXPECT_EQ(server.OfflineCount("bob@mirel.test"), 0);

    // A request bob's services do not take is answered by his engine, with the request's id.
    XmlElement iq(QN_IQ);
    iq.AddAttr(QN_TYPE, "get");
    iq.AddAttr(QN_TO, "bob@mirel.test");
    iq.AddAttr(QN_ID, "q42");
    iq.AddElement(new XmlElement(QName("urn:mirel:unknown", "query"), true));
    ASSERT_EQ(alice->client()->SendStanza(&iq), 0);
    ASSERT_TRUE(PumpUntil([&] { return alice->Saw("feature-not-implemented"); }));
    EXPECT_TRUE(alice->Saw("id=\"q42\""));
}

TEST_F(XmppClientPeer, ScriptedInjectAndDroppedLink)
{
    auto alice = LogIn("alice@mirel.test", "token-alice");
    ASSERT_TRUE(alice->WaitFor(3));
    ASSERT_TRUE(server.Inject("alice@mirel.test", "<message id='pushed' from='mirel.test'/>"));
    ASSERT_TRUE(PumpUntil([&] { return alice->Saw("pushed"); }));
    ASSERT_TRUE(server.DropLink("alice@mirel.test"));
    ASSERT_TRUE(alice->WaitFor(5));
    const int error = std::get<1>(alice->Last());
    EXPECT_TRUE(error == XmppEngine::ERROR_CONNECTION_CLOSED || error == XmppEngine::ERROR_SOCKET) << error;
}

// A peer that accepts and never reads: the send buffer fills up to its bound and the connection
// ends with SOCKET_ENOBUFS instead of growing.
TEST(XmppSocketBound, SendBufferOverflowEndsTheConnection)
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    std::unique_ptr<talk_base::AsyncSocket> listener(thread->socketserver()->CreateAsyncSocket(SOCK_STREAM));
    ASSERT_EQ(listener->Bind(talk_base::SocketAddress("127.0.0.1", 0)), 0);
    ASSERT_EQ(listener->Listen(1), 0);
    XmppSocket socket(false);
    socket.set_max_send_buffer(1 << 20);
    struct Errors : sigslot::has_slots
    {
        std::vector<int> codes;
        bool connected = false;
        void OnError(int c) { codes.push_back(c); }
        void OnConnected() { connected = true; }
    } errors;
    socket.SignalError.connect(&errors, &Errors::OnError);
    socket.SignalConnected.connect(&errors, &Errors::OnConnected);
    ASSERT_TRUE(socket.Connect(listener->GetLocalAddress()));
    std::unique_ptr<talk_base::AsyncSocket> accepted;
    ASSERT_TRUE(PumpUntil([&] {
        if (!accepted)
            accepted.reset(listener->Accept(nullptr));
        return accepted && errors.connected;
    }));
    const std::string chunk(256 * 1024, 'x');
    for (int i = 0; i < 400 && errors.codes.empty(); ++i) {
        socket.Write(chunk.data(), chunk.size());
        ASSERT_LE(socket.send_buffer_length(), size_t(1 << 20));
        thread->ProcessMessages(0);
    }
    // The overflow is reported from the loop, not from inside the write.
    EXPECT_TRUE(PumpUntil([&] { return !errors.codes.empty(); }, 10000));
    EXPECT_EQ(errors.codes, std::vector<int>{talk_base::SOCKET_ENOBUFS});
}

}  // namespace
