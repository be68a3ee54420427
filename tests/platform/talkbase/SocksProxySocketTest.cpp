// The SOCKS5 client against a scripted proxy of the test's own: the handshake bytes exactly,
// both methods, the three reply address types, tunnel data behind the reply, and every refusal
// ending in a close event.
#include "platform/talkbase/SocketServer.h"
#include "platform/talkbase/SocksProxySocket.h"
#include "tests/platform/talkbase/KitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

using namespace talk_base;
using kittest::PumpUntil;

namespace {

const std::string kClose = "<close>";

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// A proxy that answers by script: once `after` bytes have come in, it sends `answer` (or hangs
// up for kClose). It records everything the client sent.
class ScriptedProxy : public sigslot::has_slots
{
public:
    struct Step
    {
        size_t after;
        std::string answer;
    };
    explicit ScriptedProxy(std::vector<Step> script) : m_script(std::move(script))
    {
        m_listener.reset(Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM));
        m_listener->Bind(SocketAddress("127.0.0.1", 0));
        m_listener->Listen(1);
        m_listener->SignalReadEvent.connect(this, &ScriptedProxy::OnAccept);
    }
    SocketAddress address() const { return m_listener->GetLocalAddress(); }
    std::string received;

private:
    void OnAccept(AsyncSocket* listener)
    {
        m_peer.reset(listener->Accept(nullptr));
        if (m_peer)
            m_peer->SignalReadEvent.connect(this, &ScriptedProxy::OnRead);
    }
    void OnRead(AsyncSocket* s)
    {
        char buf[512];
        int n;
        while ((n = s->Recv(buf, sizeof(buf))) > 0)
            received.append(buf, n);
        while (m_next < m_script.size() && received.size() >= m_script[m_next].after) {
            const std::string& answer = m_script[m_next++].answer;
            if (answer == kClose) {
                s->Close();
                return;
            }
            s->Send(answer.data(), answer.size());
        }
    }
    std::vector<Step> m_script;
    size_t m_next = 0;
    std::unique_ptr<AsyncSocket> m_listener;
    std::unique_ptr<AsyncSocket> m_peer;
};

class SocksProbe : public sigslot::has_slots
{
public:
    explicit SocksProbe(AsyncSocksProxySocket* s) : socket(s)
    {
        s->SignalConnectEvent.connect(this, &SocksProbe::OnConnect);
        s->SignalReadEvent.connect(this, &SocksProbe::OnRead);
        s->SignalCloseEvent.connect(this, &SocksProbe::OnClose);
    }
    void OnConnect(AsyncSocket*) { connected = true; }
    void OnRead(AsyncSocket* s)
    {
        char buf[256];
        int n;
        while ((n = s->Recv(buf, sizeof(buf))) > 0)
            data.append(buf, n);
    }
    void OnClose(AsyncSocket*, int err) { closeError = err; }
    std::unique_ptr<AsyncSocksProxySocket> socket;
    bool connected = false;
    int closeError = -1;
    std::string data;
};

// The 40-character destination text of a bytestream, as the file transfer names it.
const std::string kDest = "3f786850e387550fdab836ed7e6dc881de23001b";

std::string ConnectRequest()
{
    return Bytes({5, 1, 0, 3, 40}) + kDest + Bytes({0, 0});
}

std::unique_ptr<SocksProbe> Connect(const ScriptedProxy& proxy, const std::string& user = std::string())
{
    AsyncSocket* raw = Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM);
    auto probe =
        std::make_unique<SocksProbe>(new AsyncSocksProxySocket(raw, proxy.address(), user, CryptString()));
    const int rc = probe->socket->Connect(SocketAddress(kDest, 0));
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(IsBlockingError(probe->socket->GetError()));
    return probe;
}

}  // namespace

TEST(SocksProxySocketTest, NoAuthHandshakeIsByteExactAndTrailingBytesAreRead)
{
    const std::string reply = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
    ScriptedProxy proxy({{3, Bytes({5, 0})}, {3 + 47, reply + "first bytes"}});
    auto probe = Connect(proxy);
    ASSERT_TRUE(PumpUntil([&] { return probe->connected || probe->closeError != -1; }));
    ASSERT_TRUE(probe->connected);
    EXPECT_EQ(proxy.received, Bytes({5, 1, 0}) + ConnectRequest());
    ASSERT_TRUE(PumpUntil([&] { return probe->data == "first bytes"; }));
    EXPECT_EQ(probe->socket->GetState(), Socket::CS_CONNECTED);

    ASSERT_EQ(probe->socket->Send("file data", 9), 9);
    ASSERT_TRUE(PumpUntil([&] { return proxy.received.size() == 50 + 9; }));
    EXPECT_EQ(proxy.received.substr(50), "file data");
}

TEST(SocksProxySocketTest, UserPasswordMethodAndEveryReplyAddressType)
{
    const std::vector<std::string> replies = {
        Bytes({5, 0, 0, 1, 10, 0, 0, 1, 0, 80}),
        Bytes({5, 0, 0, 3, 5}) + "proxy" + Bytes({4, 0x38}),
        Bytes({5, 0, 0, 4}) + std::string(16, '\x01') + Bytes({0, 1}),
    };
    for (const std::string& reply : replies) {
        // The proxy picks method 2 although only 0 was offered: empty credentials go out.
        ScriptedProxy proxy({{3, Bytes({5, 2})}, {6, Bytes({1, 0})}, {6 + 47, reply}});
        auto probe = Connect(proxy);
        ASSERT_TRUE(PumpUntil([&] { return probe->connected || probe->closeError != -1; }));
        EXPECT_TRUE(probe->connected) << static_cast<int>(reply[3]);
        EXPECT_EQ(proxy.received, Bytes({5, 1, 0}) + Bytes({1, 0, 0}) + ConnectRequest());
    }

    ScriptedProxy proxy({{4, Bytes({5, 2})}, {4 + 7, Bytes({1, 0})}, {11 + 47, replies[0]}});
    auto probe = Connect(proxy, "user");
    ASSERT_TRUE(PumpUntil([&] { return probe->connected || probe->closeError != -1; }));
    EXPECT_TRUE(probe->connected);
    EXPECT_EQ(proxy.received.substr(0, 4), Bytes({5, 2, 0, 2}));
    EXPECT_EQ(proxy.received.substr(4, 7), Bytes({1, 4}) + "user" + Bytes({0}));
}

TEST(SocksProxySocketTest, RefusalsEndInACloseEvent)
{
    struct Case
    {
        const char* what;
        std::vector<ScriptedProxy::Step> script;
    } cases[] = {
        {"no acceptable method", {{3, Bytes({5, 0xFF})}}},
        {"wrong version", {{3, Bytes({4, 0})}}},
        {"credentials refused", {{3, Bytes({5, 2})}, {6, Bytes({1, 1})}}},
        {"connect refused", {{3, Bytes({5, 0})}, {50, Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}},
        {"bad address type", {{3, Bytes({5, 0})}, {50, Bytes({5, 0, 0, 9, 0, 0, 0, 0, 0, 0})}}},
        {"hang-up during the handshake", {{3, kClose}}},
    };
    for (const Case& c : cases) {
        ScriptedProxy proxy(c.script);
        auto probe = Connect(proxy);
        ASSERT_TRUE(PumpUntil([&] { return probe->connected || probe->closeError != -1; })) << c.what;
        EXPECT_FALSE(probe->connected) << c.what;
        EXPECT_EQ(probe->closeError, SOCKET_ECONNREFUSED) << c.what;
        EXPECT_EQ(probe->socket->GetState(), Socket::CS_CLOSED) << c.what;
        EXPECT_EQ(probe->socket->Send("x", 1), -1) << c.what;
    }

    // No proxy listening: the connect's own refusal code.
    SocketAddress gone;
    {
        ScriptedProxy closed({});
        gone = closed.address();
    }
    AsyncSocket* raw = Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM);
    SocksProbe probe(new AsyncSocksProxySocket(raw, gone, "", CryptString()));
    probe.socket->Connect(SocketAddress(kDest, 0));
    ASSERT_TRUE(PumpUntil([&] { return probe.closeError != -1; }));
    EXPECT_EQ(probe.closeError, SOCKET_ECONNREFUSED);
}
