// The client over a scripted socket: the connect status codes, reads joined while they fill the
// buffer, the local address and the SASL answer's values written back into the settings, and one
// closed signal per client.
#include "components/chatlink/engine/AsyncSocket.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppLoginTask.h"
#include "components/chatlink/engine/XmppPump.h"
#include "platform/talkbase/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace buzz;

namespace {

class ScriptedSocket : public AsyncSocket
{
public:
    State state() override { return m_state; }
    int error() override { return 0; }
    int GetError() override { return 0; }
    bool Connect(const talk_base::SocketAddress&) override { return connectResult; }
    bool Read(char* data, size_t len, size_t* lenRead) override
    {
        if (reads.empty())
            return false;
        std::string next = reads.front();
        reads.pop_front();
        if (next.size() > len)
            return false;
        next.copy(data, next.size());
        *lenRead = next.size();
        return true;
    }
    bool Write(const char* data, size_t len) override
    {
        written.append(data, len);
        return true;
    }
    bool Close() override
    {
        ++closes;
        return true;
    }
    bool StartTls(const std::string&) override { return false; }
    talk_base::SocketAddress GetLocalAddress() override { return talk_base::SocketAddress(0x7f000001, 5222); }

    void Open()
    {
        m_state = STATE_OPEN;
        SignalConnected();
    }

    bool connectResult = true;
    std::deque<std::string> reads;
    std::string written;
    int closes = 0;

private:
    State m_state = STATE_CLOSED;
};

class Observer : public sigslot::has_slots
{
public:
    void OnState(int s, int e, int c) { states.emplace_back(s, e, c); }
    void OnInput(const char*, int len) { inputs.push_back(len); }
    std::vector<std::tuple<int, int, int>> states;
    std::vector<int> inputs;
};

XmppClientSettings Settings()
{
    XmppClientSettings s;
    s.host = "mirel.test";
    s.server = talk_base::SocketAddress("127.0.0.1", 5222);
    return s;
}

// Serves every message of this thread that is due now.
void Serve()
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    talk_base::Message msg;
    while (thread->Get(&msg, 0))
        thread->Dispatch(&msg);
}

TEST(XmppClientUnit, ConnectStatusCodes)
{
    XmppPump pump;
    XmppClient* client = pump.client();
    EXPECT_EQ(client->Disconnect(), XMPP_RETURN_BADSTATE);  // before the first Connect
    EXPECT_EQ(client->GetState(), XmppEngine::STATE_NONE);
    EXPECT_EQ(client->Connect(Settings(), nullptr, new XmppAuth), XMPP_RETURN_BADARGUMENT);
    EXPECT_EQ(client->Connect(Settings(), new ScriptedSocket, new XmppAuth), XMPP_RETURN_OK);
    EXPECT_EQ(client->Connect(Settings(), new ScriptedSocket, new XmppAuth), XMPP_RETURN_BADSTATE);
    XmppClientSettings bosh = Settings();
    bosh.use_bosh = true;
    XmppPump other;
    // The HTTP-bound transport takes no socket: the one given is released, even none will do.
    EXPECT_EQ(other.client()->Connect(bosh, new ScriptedSocket, new XmppAuth), XMPP_RETURN_OK);
    XmppPump third;
    EXPECT_EQ(third.client()->Connect(bosh, nullptr, new XmppAuth), XMPP_RETURN_OK);
}

TEST(XmppClientUnit, LoginOverAScriptedSocket)
{
    XmppPump pump;
    Observer seen;
    XmppClient* client = pump.client();
    client->SignalStateChange.connect(&seen, &Observer::OnState);
    client->SignalLogInput.connect(&seen, &Observer::OnInput);
    ScriptedSocket* socket = new ScriptedSocket;
    client->set_login_timeout(35);
    ASSERT_EQ(client->Connect(Settings(), socket, new XmppAuth), 0);
    EXPECT_EQ(client->engine()->login_task()->timeout_seconds(), 35);
    EXPECT_EQ(client->engine()->GetRequestedResource(), "");
    client->Start();
    Serve();
    socket->Open();
    EXPECT_EQ(seen.states, (std::vector<std::tuple<int, int, int>>{{2, 0, 0}}));
    EXPECT_EQ(client->settings().local_ip, "127.0.0.1");
    EXPECT_EQ(socket->written.rfind("<?xml version='1.0'?><stream:stream to=\"mirel.test\"", 0), 0u);

    // A header padded to exactly 4095 bytes and a 10-byte tail reach the engine as one input.
    std::string header =
        "<stream:stream xmlns='jabber:client:simplified' "
        "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' id='s'>";
    header += std::string(4095 - header.size(), ' ');
    socket->reads = {header, "          "};
    socket->SignalRead();
    EXPECT_EQ(seen.inputs, std::vector<int>{4105});
    // A shorter read is delivered at once.
    socket->reads = {std::string(100, ' ')};
    socket->SignalRead();
    EXPECT_EQ(seen.inputs.back(), 100);

    socket->reads = {
        "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl' heartbeat=' 120x' timestamp='t1' "
        "sessionid='sid9'><extra/></success>"};
    socket->SignalRead();
    EXPECT_EQ(std::get<0>(seen.states.back()), 3);
    EXPECT_EQ(client->settings().heartbeat_interval, 120);
    EXPECT_EQ(client->settings().time_stamp, "t1");
    EXPECT_EQ(client->settings().session_id, "sid9");
    EXPECT_EQ(client->settings().sasl_first_child, "extra");

    // The network fails, then the socket reports a close as well: one closed signal.
    socket->SignalError(10060);
    socket->SignalClosed();
    EXPECT_EQ(seen.states.back(), std::make_tuple(5, 10, 10060));
    EXPECT_EQ(std::count_if(seen.states.begin(), seen.states.end(),
                            [](const std::tuple<int, int, int>& s) { return std::get<0>(s) == 5; }),
              1);
    Serve();
    EXPECT_EQ(pump.client(), nullptr);  // the client ended with its stream
}

TEST(XmppClientUnit, RefusedConnectClosesOnce)
{
    XmppPump pump;
    Observer seen;
    pump.SignalStateChange.connect(&seen, &Observer::OnState);
    ScriptedSocket* socket = new ScriptedSocket;
    socket->connectResult = false;
    pump.DoLogin(Settings(), socket, new XmppAuth);
    Serve();
    EXPECT_EQ(seen.states, (std::vector<std::tuple<int, int, int>>{{1, 0, 0}, {5, 10, 0}}));
}

}  // namespace
