// HTTP requests: keep-alive reuse of one connection across launches, HTTP/1.0 with close, the
// time-out on the kit clock, a peer that hangs up, release while running, a refused tunnel and a
// handshake cut short, and the path through tinyproxy with a 407 answered by Basic credentials.
#include "platform/talkbase/AsyncHttpRequest.h"
#include "platform/talkbase/Socket.h"
#include "platform/talkbase/SocketServer.h"
#include "tests/peers/ProxyPeer.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "tests/platform/talkbase/KitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace talk_base;
using kittest::PumpUntil;

namespace {

// A small HTTP origin on loopback: answers each complete request with its request line and body,
// or (mode Hold) never answers, or (mode HangUp) closes without an answer.
class Origin : public sigslot::has_slots
{
public:
    enum Mode { Echo, Hold, HangUp };
    explicit Origin(Mode mode = Echo) : mode(mode)
    {
        m_listener.reset(Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM));
        m_listener->Bind(SocketAddress("127.0.0.1", 0));
        m_listener->Listen(5);
        m_listener->SignalReadEvent.connect(this, &Origin::OnAccept);
    }
    int port() const { return m_listener->GetLocalAddress().port(); }

    Mode mode;
    int connections = 0;
    std::vector<std::string> requests;  // header blocks as received

private:
    struct Peer
    {
        std::unique_ptr<AsyncSocket> socket;
        std::string in;
    };
    void OnAccept(AsyncSocket* listener)
    {
        AsyncSocket* s = listener->Accept(nullptr);
        if (!s)
            return;
        ++connections;
        s->SignalReadEvent.connect(this, &Origin::OnRead);
        m_peers.push_back({std::unique_ptr<AsyncSocket>(s), std::string()});
        OnRead(s);
    }
    void OnRead(AsyncSocket* s)
    {
        Peer* peer = nullptr;
        for (Peer& p : m_peers)
            if (p.socket.get() == s)
                peer = &p;
        char buf[4096];
        int n;
        while ((n = s->Recv(buf, sizeof(buf))) > 0)
            peer->in.append(buf, n);
        for (;;) {
            const size_t end = peer->in.find("\r\n\r\n");
            if (end == std::string::npos)
                return;
            const std::string head = peer->in.substr(0, end + 4);
            size_t length = 0;
            const size_t cl = head.find("Content-Length: ");
            if (cl != std::string::npos)
                length = std::stoul(head.substr(cl + 16));
            if (peer->in.size() < end + 4 + length)
                return;
            const std::string body = peer->in.substr(end + 4, length);
            peer->in.erase(0, end + 4 + length);
            requests.push_back(head);
            if (mode == Hold)
                return;
            if (mode == HangUp) {
                s->Close();
                return;
            }
            const bool close = head.find("Connection: close") != std::string::npos ||
                               head.find(" HTTP/1.0\r\n") != std::string::npos;
            const std::string answerBody = head.substr(0, head.find("\r\n")) + "|" + body;
            const std::string answer =
                std::string(close ? "HTTP/1.0" : "HTTP/1.1") +
                " 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(answerBody.size()) +
                "\r\n\r\n" + answerBody;
            s->Send(answer.data(), answer.size());
            if (close)
                s->Close();
        }
    }
    std::unique_ptr<AsyncSocket> m_listener;
    std::vector<Peer> m_peers;
};

using Outcome = kittest::RequestOutcome;

// A peer on loopback that answers the first bytes of each connection with a fixed text, then
// closes the connection when told to; it keeps what it read.
class Scripted : public sigslot::has_slots
{
public:
    Scripted(std::string answer, bool close) : m_answer(std::move(answer)), m_close(close)
    {
        m_listener.reset(Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM));
        m_listener->Bind(SocketAddress("127.0.0.1", 0));
        m_listener->Listen(5);
        m_listener->SignalReadEvent.connect(this, &Scripted::OnAccept);
    }
    int port() const { return m_listener->GetLocalAddress().port(); }
    std::string received;

private:
    void OnAccept(AsyncSocket* listener)
    {
        AsyncSocket* s = listener->Accept(nullptr);
        if (!s)
            return;
        s->SignalReadEvent.connect(this, &Scripted::OnRead);
        m_peers.emplace_back(s);
    }
    void OnRead(AsyncSocket* s)
    {
        char buf[4096];
        int n;
        const bool first = received.empty();
        while ((n = s->Recv(buf, sizeof(buf))) > 0)
            received.append(buf, n);
        if (!first || received.empty())
            return;
        s->Send(m_answer.data(), m_answer.size());
        if (m_close)
            s->Close();
    }
    std::string m_answer;
    bool m_close;
    std::unique_ptr<AsyncSocket> m_listener;
    std::vector<std::unique_ptr<AsyncSocket>> m_peers;
};

AsyncHttpRequest* NewPost(int port, const std::string& body, bool keepAlive)
{
    auto* request = new AsyncHttpRequest("zorvclient");
    request->set_host("127.0.0.1");
    request->set_port(port);
    request->request().verb = HV_POST;
    request->request().path = "/bosh";
    request->request().version = keepAlive ? HVER_1_1 : HVER_1_0;
    request->request().setHeader("Connection", keepAlive ? "keep-alive" : "close");
    request->request().document = body;
    return request;
}

}  // namespace

TEST(HttpRequestTest, KeepAliveLaunchesReuseOneConnection)
{
    Origin origin;
    Outcome outcome;
    AsyncHttpRequest* request = NewPost(origin.port(), "<body rid='1'/>", true);
    request->SignalComplete.connect(&outcome, &Outcome::OnComplete);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 1; }));
    EXPECT_EQ(outcome.errors[0], HE_NONE);
    EXPECT_EQ(request->response().scode, 200u);
    EXPECT_EQ(request->response().document, "POST /bosh HTTP/1.1|<body rid='1'/>");
    std::string type;
    EXPECT_TRUE(request->response().hasHeader("content-type", &type));
    EXPECT_EQ(type, "text/xml");
    ASSERT_EQ(origin.requests.size(), 1u);
    EXPECT_EQ(origin.requests[0],
              "POST /bosh HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(origin.port()) +
                  "\r\nUser-Agent: zorvclient\r\nConnection: keep-alive\r\nContent-Length: 15\r\n\r\n");

    request->request().document = "<body rid='2'/>";
    request->response().document.clear();
    Thread::Current()->Post(request, AsyncHttpRequest::MSG_LAUNCH_REQUEST);
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 2; }));
    EXPECT_EQ(outcome.errors[1], HE_NONE);
    EXPECT_EQ(request->response().document, "POST /bosh HTTP/1.1|<body rid='2'/>");
    EXPECT_EQ(origin.connections, 1);
    request->Release();
}

TEST(HttpRequestTest, ConnectionCloseOpensOneConnectionPerRequest)
{
    Origin origin;
    Outcome outcome;
    AsyncHttpRequest* request = NewPost(origin.port(), "a", false);
    request->SignalComplete.connect(&outcome, &Outcome::OnComplete);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 1; }));
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 2; }));
    EXPECT_EQ(outcome.errors, (std::vector<int>{HE_NONE, HE_NONE}));
    EXPECT_EQ(request->response().document, "POST /bosh HTTP/1.0|a");
    EXPECT_EQ(origin.connections, 2);
    request->Release();
}

TEST(HttpRequestTest, TimeoutOnTheKitClockAndPeerHangUp)
{
    FakeClock clock;
    SetClockForTesting(&clock);
    Origin holding(Origin::Hold);
    Outcome outcome;
    AsyncHttpRequest* request = NewPost(holding.port(), "x", true);
    request->set_timeout(300000);
    request->SignalComplete.connect(&outcome, &Outcome::OnComplete);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return holding.requests.size() == 1; }));
    clock.AdvanceTimeMs(299999);
    PumpUntil([&] { return !outcome.errors.empty(); }, 100);
    EXPECT_TRUE(outcome.errors.empty());
    clock.AdvanceTimeMs(1);
    ASSERT_TRUE(PumpUntil([&] { return !outcome.errors.empty(); }));
    EXPECT_EQ(outcome.errors[0], HE_OPERATION_CANCELLED);
    SetClockForTesting(nullptr);

    Origin hangUp(Origin::HangUp);
    request->set_port(hangUp.port());
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 2; }));
    EXPECT_EQ(outcome.errors[1], HE_DISCONNECTED);

    // Released while running: it still completes and then frees itself.
    Origin echo;
    request->set_port(echo.port());
    request->Start();
    request->Release();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 3; }));
    EXPECT_EQ(outcome.errors[2], HE_NONE);
}

// A proxy's refusal of the tunnel that arrives in one read, and a server that hangs up in the
// middle of the TLS handshake: each ends the request once, with the refusal as its answer or a
// failed connect, and nothing of the request goes to the proxy.
TEST(HttpRequestTest, RefusedTunnelOrHandshakeCutShortEndsTheRequestOnce)
{
    struct Case
    {
        const char* name;
        bool viaProxy;
        std::string answer;
        bool close;
        int error;
        uint32_t scode;
    } cases[] = {
        {"refused tunnel", true, "HTTP/1.1 403 Forbidden\r\nContent-Length: 6\r\n\r\ndenied", false, HE_NONE,
         403},
        {"refused and closed", true, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", true, HE_NONE,
         502},
        {"handshake cut short", false, "", true, HE_CONNECT_FAILED, 0},
    };
    for (const Case& c : cases) {
        Scripted peer(c.answer, c.close);
        Outcome outcome;
        AsyncHttpRequest* request = NewPost(peer.port(), "<secret/>", true);
        request->set_secure(true);
        if (c.viaProxy) {
            ProxyInfo info;
            info.type = PROXY_HTTPS;
            info.address = SocketAddress("127.0.0.1", peer.port());
            request->set_proxy(info);
            request->set_port(443);
        }
        request->SignalComplete.connect(&outcome, &Outcome::OnComplete);
        request->Start();
        ASSERT_TRUE(PumpUntil([&] { return !outcome.errors.empty(); })) << c.name;
        // Nothing further arrives for the ended request.
        PumpUntil([] { return false; }, 100);
        ASSERT_EQ(outcome.errors.size(), 1u) << c.name;
        EXPECT_EQ(outcome.errors[0], c.error) << c.name;
        if (c.error == HE_NONE) {
            EXPECT_EQ(request->response().scode, c.scode) << c.name;
            EXPECT_EQ(peer.received.rfind("CONNECT 127.0.0.1:443 HTTP/1.1\r\n", 0), 0u) << c.name;
            EXPECT_EQ(peer.received.find("secret"), std::string::npos) << c.name;
        }
        EXPECT_FALSE(request->IsRunning()) << c.name;
        request->Release();
    }
}

TEST(HttpRequestTest, ConnectFailureIsReported)
{
    int port;
    {
        Origin gone;
        port = gone.port();
    }
    Outcome outcome;
    AsyncHttpRequest* request = NewPost(port, "x", true);
    request->SignalComplete.connect(&outcome, &Outcome::OnComplete);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return !outcome.errors.empty(); }));
    EXPECT_EQ(outcome.errors[0], HE_CONNECT_FAILED);
    request->Release();
}

TEST(HttpRequestTest, ProxyDemandsCredentialsAndAcceptsTheBasicValue)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("mireluser", "s3cret"));
    Origin origin;
    Outcome outcome;
    AsyncHttpRequest* request = NewPost(origin.port(), "<body/>", true);
    request->request().clearHeader("Connection");
    request->request().setHeader("Proxy-Connection", "keep-alive");
    ProxyInfo info;
    info.type = PROXY_HTTPS;
    info.address = SocketAddress("127.0.0.1", proxy.Port());
    info.username = "mireluser";
    info.password = CryptString(InsecureCryptStringImpl("s3cret"));
    request->set_proxy(info);
    request->SignalComplete.connect(&outcome, &Outcome::OnComplete);

    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 1; }));
    EXPECT_EQ(outcome.errors[0], HE_AUTH);
    EXPECT_EQ(request->response().scode, 407u);
    EXPECT_EQ(outcome.texts[0], "Basic bWlyZWx1c2VyOnMzY3JldA==");
    EXPECT_TRUE(origin.requests.empty());

    request->request().setHeader("Proxy-Authorization", outcome.texts[0]);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 2; }));
    EXPECT_EQ(outcome.errors[1], HE_NONE);
    EXPECT_EQ(request->response().scode, 200u);
    // The proxy forwarded the absolute URI as an origin request.
    EXPECT_EQ(request->response().document, "POST /bosh HTTP/1.1|<body/>");
    ASSERT_EQ(origin.requests.size(), 1u);
    EXPECT_EQ(origin.requests[0].find("Proxy-Authorization"), std::string::npos);

    // Wrong credentials: one HE_AUTH, then the refusal comes back as a plain 407, never a loop.
    info.password = CryptString(InsecureCryptStringImpl("wrong"));
    request->set_proxy(info);
    request->request().clearHeader("Proxy-Authorization");
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 3; }));
    EXPECT_EQ(outcome.errors[2], HE_AUTH);
    request->request().setHeader("Proxy-Authorization", outcome.texts[2]);
    request->Start();
    ASSERT_TRUE(PumpUntil([&] { return outcome.errors.size() == 4; }));
    EXPECT_EQ(outcome.errors[3], HE_NONE);
    // tinyproxy refuses wrong credentials with 401 rather than a second 407.
    EXPECT_TRUE(request->response().scode == 407u || request->response().scode == 401u)
        << request->response().scode;
    request->Release();
}
