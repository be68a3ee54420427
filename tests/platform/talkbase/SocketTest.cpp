// Asynchronous TCP over loopback: connect codes, would-block before the connection is up, order
// of bytes written early, refusals, the connect time-out on the kit clock and the peer's end.
#include "platform/talkbase/ByteBuffer.h"
#include "platform/talkbase/PhysicalSocketServer.h"
#include "platform/talkbase/Socket.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "tests/platform/talkbase/KitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace talk_base;
using kittest::PumpUntil;

namespace {

SocketAddress Loopback(int port)
{
    return SocketAddress("127.0.0.1", port);
}

// A listening kit socket that accepts connections and collects what each sends.
class Listener : public sigslot::has_slots
{
public:
    explicit Listener(int backlog = 5)
    {
        m_socket.reset(Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM));
        EXPECT_EQ(m_socket->Bind(Loopback(0)), 0);
        EXPECT_EQ(m_socket->Listen(backlog), 0);
        m_socket->SignalReadEvent.connect(this, &Listener::OnAccept);
    }
    int port() const { return m_socket->GetLocalAddress().port(); }
    void StopAccepting() { m_socket->SignalReadEvent.disconnect(this); }

    std::vector<std::unique_ptr<AsyncSocket>> peers;
    std::string received;

private:
    void OnAccept(AsyncSocket* socket)
    {
        AsyncSocket* peer = socket->Accept(nullptr);
        if (!peer)
            return;
        peer->SignalReadEvent.connect(this, &Listener::OnRead);
        peers.emplace_back(peer);
        OnRead(peer);
    }
    // Takes a bounded amount per read event: a peer that streams as fast as this thread reads
    // would otherwise keep it here forever. Reading re-arms the event for the rest.
    void OnRead(AsyncSocket* socket)
    {
        char buf[4096];
        int n;
        for (int chunk = 0; chunk < 16 && (n = socket->Recv(buf, sizeof(buf))) > 0; ++chunk)
            received.append(buf, n);
    }
    std::unique_ptr<AsyncSocket> m_socket;
};

// A client that buffers what it writes until the socket takes it, as a stream's writer does.
class Client : public sigslot::has_slots
{
public:
    explicit Client(AsyncSocket* socket) : socket(socket)
    {
        socket->SignalConnectEvent.connect(this, &Client::OnConnect);
        socket->SignalWriteEvent.connect(this, &Client::OnWrite);
        socket->SignalCloseEvent.connect(this, &Client::OnClose);
    }
    void Write(const std::string& text)
    {
        pending.WriteString(text);
        Flush();
    }
    void Flush()
    {
        while (pending.Length() > 0) {
            const int n = socket->Send(pending.Data(), pending.Length());
            if (n <= 0) {
                sendErrors.push_back(socket->GetError());
                return;
            }
            pending.Consume(n);
        }
    }
    void OnConnect(AsyncSocket*) { events.push_back("connect"); }
    void OnWrite(AsyncSocket*)
    {
        events.push_back("write");
        Flush();
    }
    void OnClose(AsyncSocket*, int err)
    {
        events.push_back("close");
        closeError = err;
    }

    std::unique_ptr<AsyncSocket> socket;
    ByteBuffer pending;
    std::vector<std::string> events;
    std::vector<int> sendErrors;
    int closeError = -1;
};

AsyncSocket* NewSocket()
{
    return Thread::Current()->socketserver()->CreateAsyncSocket(SOCK_STREAM);
}

}  // namespace

TEST(SocketTest, ConnectIsUnderWayAndEarlyBytesGoOutInOrderAfterIt)
{
    Listener listener;
    Client client(NewSocket());
    const int rc = client.socket->Connect(Loopback(listener.port()));
    ASSERT_EQ(rc, -1);
    EXPECT_EQ(client.socket->GetError(), SOCKET_EINPROGRESS);
    EXPECT_TRUE(IsBlockingError(client.socket->GetError()));
    EXPECT_EQ(client.socket->GetState(), Socket::CS_CONNECTING);

    client.Write("<stream ");
    client.Write("header>");
    EXPECT_EQ(client.sendErrors, (std::vector<int>{SOCKET_EWOULDBLOCK, SOCKET_EWOULDBLOCK}));

    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() == 15; }));
    EXPECT_EQ(listener.received, "<stream header>");
    ASSERT_GE(client.events.size(), 2u);
    EXPECT_EQ(client.events[0], "connect");
    EXPECT_EQ(client.events[1], "write");
    EXPECT_EQ(client.socket->GetState(), Socket::CS_CONNECTED);

    const SocketAddress local = client.socket->GetLocalAddress();
    EXPECT_EQ(local.IPAsString(), "127.0.0.1");
    EXPECT_NE(local.port(), 0);
    EXPECT_EQ(client.socket->SetOption(Socket::OPT_RCVBUF, 65536), 0);
    int value = 0;
    EXPECT_EQ(client.socket->GetOption(Socket::OPT_RCVBUF, &value), 0);
    EXPECT_GE(value, 65536);

    // Nothing to read yet: would block.
    char buf[8];
    EXPECT_EQ(client.socket->Recv(buf, sizeof(buf)), -1);
    EXPECT_EQ(client.socket->GetError(), SOCKET_EWOULDBLOCK);
}

TEST(SocketTest, LargeWritesFlowThroughWouldBlockAndWriteEvents)
{
    Listener listener;
    Client client(NewSocket());
    client.socket->SetOption(Socket::OPT_SNDBUF, 4096);
    client.socket->Connect(Loopback(listener.port()));
    ASSERT_TRUE(PumpUntil([&] { return client.socket->GetState() == Socket::CS_CONNECTED; }));
    std::string big;
    for (int i = 0; i < 4 * 1024 * 1024; ++i)
        big += static_cast<char>('a' + i % 26);
    client.Write(big);
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() == big.size(); }));
    EXPECT_TRUE(listener.received == big);
    EXPECT_FALSE(client.sendErrors.empty());
    for (int e : client.sendErrors)
        EXPECT_EQ(e, SOCKET_EWOULDBLOCK);
}

TEST(SocketTest, RefusedConnectClosesWithTheRefusalCode)
{
    int port;
    {
        Listener gone;
        port = gone.port();
    }
    Client client(NewSocket());
    client.socket->Connect(Loopback(port));
    ASSERT_TRUE(PumpUntil([&] { return client.closeError != -1; }));
    EXPECT_EQ(client.closeError, SOCKET_ECONNREFUSED);
    EXPECT_EQ(client.events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(client.socket->GetState(), Socket::CS_CLOSED);
}

TEST(SocketTest, UnansweredConnectTimesOutOnTheKitClock)
{
    FakeClock clock;
    SetClockForTesting(&clock);
    // A listener whose queue is full and that never accepts leaves further connects unanswered.
    Listener listener(0);
    listener.StopAccepting();
    std::vector<std::unique_ptr<Client>> fillers;
    for (int i = 0; i < 2; ++i) {
        fillers.push_back(std::make_unique<Client>(NewSocket()));
        fillers.back()->socket->Connect(Loopback(listener.port()));
    }
    // The first filler takes the queue's only place; the second one's handshake is given a moment.
    ASSERT_TRUE(PumpUntil([&] { return !fillers[0]->events.empty(); }));
    PumpUntil([] { return false; }, 200);
    Client client(NewSocket());
    client.socket->Connect(Loopback(listener.port()));
    PumpUntil([&] { return !client.events.empty(); }, 300);
    ASSERT_TRUE(client.events.empty()) << "the connect was answered; the test cannot hold it";

    clock.AdvanceTimeMs(PhysicalSocketServer::kDefaultConnectTimeoutMs - 1);
    PumpUntil([&] { return !client.events.empty(); }, 100);
    EXPECT_TRUE(client.events.empty());
    clock.AdvanceTimeMs(1);
    EXPECT_TRUE(PumpUntil([&] { return client.closeError != -1; }));
    EXPECT_EQ(client.closeError, SOCKET_ETIMEDOUT);
    EXPECT_EQ(client.closeError, 10060);
    SetClockForTesting(nullptr);
}

TEST(SocketTest, PeerEndIsACloseEventAfterTheLastData)
{
    Listener listener;
    Client client(NewSocket());
    std::string got;
    struct Reader : sigslot::has_slots
    {
        void OnRead(AsyncSocket* s)
        {
            char buf[64];
            int n;
            while ((n = s->Recv(buf, sizeof(buf))) > 0)
                got->append(buf, n);
        }
        std::string* got;
    } reader;
    reader.got = &got;
    client.socket->SignalReadEvent.connect(&reader, &Reader::OnRead);
    client.socket->Connect(Loopback(listener.port()));
    ASSERT_TRUE(PumpUntil([&] { return listener.peers.size() == 1; }));
    listener.peers[0]->Send("bye", 3);
    listener.peers[0]->Close();
    ASSERT_TRUE(PumpUntil([&] { return client.closeError != -1; }));
    EXPECT_EQ(got, "bye");
    EXPECT_EQ(client.closeError, 0);
    EXPECT_EQ(client.socket->GetState(), Socket::CS_CLOSED);
    // Sending on the ended connection fails without signalling.
    EXPECT_EQ(client.socket->Send("x", 1), -1);
    EXPECT_EQ(client.socket->GetError(), SOCKET_ENOTCONN);
}

TEST(SocketTest, WorkerThreadServesItsSocketAndOwnerMayDeleteItMidTransfer)
{
    // The file-transfer pattern: the owner makes the socket from the worker's socket server, the
    // worker connects and streams on its own thread, and the owner deletes the socket while the
    // worker still runs.
    Listener listener;
    Thread worker;
    ASSERT_TRUE(worker.Start());
    AsyncSocket* socket = worker.socketserver()->CreateAsyncSocket(SOCK_STREAM);
    struct Streamer : MessageHandler, sigslot::has_slots
    {
        void OnMessage(Message*) override { socket->Connect(SocketAddress("127.0.0.1", port)); }
        void OnConnect(AsyncSocket*) { connectThread = Thread::Current(); }
        void OnWrite(AsyncSocket* s)
        {
            char block[1400] = {};
            while (s->Send(block, sizeof(block)) > 0)
                sent += sizeof(block);
        }
        AsyncSocket* socket = nullptr;
        int port = 0;
        std::atomic<Thread*> connectThread{nullptr};
        std::atomic<size_t> sent{0};
    } streamer;
    streamer.socket = socket;
    streamer.port = listener.port();
    socket->SignalConnectEvent.connect(&streamer, &Streamer::OnConnect);
    socket->SignalWriteEvent.connect(&streamer, &Streamer::OnWrite);
    worker.Post(&streamer);
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() > 100000; }));
    EXPECT_EQ(streamer.connectThread.load(), &worker);
    // The worker's handler lets go of the socket (on the worker, as signals are single-threaded);
    // then this thread deletes it while the worker still serves its socket server.
    struct LetGo : MessageHandler
    {
        void OnMessage(Message*) override { socket->SignalWriteEvent.disconnect(streamer); }
        AsyncSocket* socket;
        sigslot::has_slots* streamer;
    } letGo;
    letGo.socket = socket;
    letGo.streamer = &streamer;
    worker.Send(&letGo);
    delete socket;
    worker.Stop();
    EXPECT_GT(streamer.sent.load(), 100000u);
}
