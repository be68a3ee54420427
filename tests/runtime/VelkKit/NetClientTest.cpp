// The network client over platform sockets: what CreateSocket prints and makes, datagrams on
// loopback, the stream text reader, connect outcomes, accepting, closing on the owner thread and
// name lookup.
#include "runtime/VelkKit/FKDSocket.h"
#include "runtime/VelkKit/FNetClient.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace VelkKit;

namespace {

std::atomic<int> g_readable{0};
std::atomic<int> g_connected{0};
std::atomic<int> g_connectError{0};
std::atomic<int> g_incoming{0};

void CountReadable(FSocket*)
{
    ++g_readable;
}

void RecordConnected(FSocket* socket)
{
    g_connectError = socket->GetConnectedErr();
    ++g_connected;
}

void CountIncoming(FSocket*)
{
    ++g_incoming;
}

bool Wait(const std::function<bool()>& done)
{
    return mireltest::WaitFor(done, 5000);
}

// A free UDP port on 127.0.0.1 (bound and released by a plain socket).
uint16_t FreePort(int kind)
{
    KDSocket* probe = kdSocketCreate(kind, reinterpret_cast<void*>(1));
    KDSockaddr sa;
    std::memset(&sa, 0, sizeof sa);
    sa.family = KD_AF_INET;
    sa.data.sin.address = kdHtonl(0x7F000001);
    kdSocketBind(probe, &sa, KD_FALSE);
    kdSocketGetName(probe, &sa);
    kdSocketClose(probe);
    return kdNtohs(sa.data.sin.port);
}

class NetClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FNetClient::SetNetworkType(E_FNET_SOCKET_TYPE_KD);
        g_readable = 0;
        g_connected = 0;
        g_connectError = 0;
        g_incoming = 0;
    }
    void TearDown() override
    {
        for (FSocket* socket : m_sockets)
            FNetClient::CloseSocket(socket);
    }
    FSocket* Make(tagFSocketProtocol protocol)
    {
        FSocket* socket = FNetClient::CreateSocket(protocol);
        if (socket)
            m_sockets.push_back(socket);
        return socket;
    }
    std::vector<FSocket*> m_sockets;
};

}  // namespace

TEST_F(NetClientTest, CreateSocketPicksPlainSocketsAndPrints)
{
    EXPECT_EQ(FSocket::Create(E_FSOCKET_PROTOCOL_UDP), nullptr);
    EXPECT_EQ(FSocket::Close(nullptr), 0);

    testing::internal::CaptureStdout();
    FSocket* udp = Make(E_FSOCKET_PROTOCOL_UDP);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kdSocket CREATE\n");
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(static_cast<FKDSocket*>(udp)->GetKDSocketType(), KD_SOCK_UDP);

    struct
    {
        int protocol, kind;
    } kinds[] = {{0, KD_SOCK_TCP}, {1, KD_SOCK_UDP}, {3, KD_SOCK_UDP6}, {7, KD_SOCK_UDP}};
    for (auto k : kinds) {
        FSocket* socket = Make(static_cast<tagFSocketProtocol>(k.protocol));
        ASSERT_NE(socket, nullptr) << k.protocol;
        EXPECT_EQ(static_cast<FKDSocket*>(socket)->GetKDSocketType(), k.kind) << k.protocol;
    }

    FNetClient::SetNetworkType(static_cast<tagFNetSocketType>(2));
    EXPECT_EQ(FNetClient::GetNetworkType(), E_FNET_SOCKET_TYPE_KD);
    FNetClient::InitNetworkEnvironment(E_FNET_SOCKET_TYPE_TNL);
    EXPECT_EQ(FNetClient::GetNetworkType(), E_FNET_SOCKET_TYPE_TNL);
    FNetClient::SetNetworkType(E_FNET_SOCKET_TYPE_KD);

    int never = 0;
    EXPECT_EQ(FNetClient::CloseSocket(reinterpret_cast<FSocket*>(&never)), 0);
}

TEST_F(NetClientTest, DatagramsAndStreamStrings)
{
    FSocket* receiver = Make(E_FSOCKET_PROTOCOL_UDP);
    FSocket* sender = Make(E_FSOCKET_PROTOCOL_UDP);
    ASSERT_TRUE(receiver && sender);
    const uint16_t port = FreePort(KD_SOCK_UDP);
    receiver->m_pfnReadable = &CountReadable;
    ASSERT_EQ(receiver->Bind("127.0.0.1", port), 0);
    EXPECT_EQ(receiver->GetLocalIP(), "127.0.0.1");
    EXPECT_EQ(receiver->GetLocalPort(), port);
    ASSERT_EQ(sender->Bind("127.0.0.1", 0), 0);

    // m_eProtocol 0 reads with Recv: the sender is not recorded.
    ASSERT_EQ(sender->SendTo("hi\0yo", 5, "127.0.0.1", port), 5);
    EXPECT_EQ(sender->GetRemoteIP(), "127.0.0.1");
    EXPECT_EQ(sender->GetRemotePort(), port);
    ASSERT_TRUE(Wait([] { return g_readable > 0; }));
    EXPECT_EQ(receiver->GetStreamString(), "hi");
    EXPECT_EQ(receiver->GetRemoteIP(), "");

    // m_eProtocol 1 reads with RecvFrom and fills in the sender.
    receiver->m_eProtocol = 1;
    const std::string full(512, 'x');
    g_readable = 0;
    ASSERT_EQ(sender->SendTo(full.data(), 512, "127.0.0.1", port), 512);
    ASSERT_TRUE(Wait([] { return g_readable > 0; }));
    std::string address;
    uint16_t from = 0;
    EXPECT_EQ(receiver->GetStreamString(address, from), full);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_NE(from, 0);
    EXPECT_EQ(receiver->GetRemotePort(), from);
    EXPECT_EQ(receiver->GetStreamString(), "");  // nothing left to read
}

TEST_F(NetClientTest, ConnectOutcomesAndAccept)
{
    FSocket* refused = Make(E_FSOCKET_PROTOCOL_TCP);
    ASSERT_NE(refused, nullptr);
    refused->m_pfnSocketConnected = &RecordConnected;
    EXPECT_EQ(refused->Connect("127.0.0.1", FreePort(KD_SOCK_TCP)), 0);
    ASSERT_TRUE(Wait([] { return g_connected > 0; }));
    EXPECT_NE(g_connectError.load(), 0);
    EXPECT_NE(refused->GetConnectedErr(), 0);

    FSocket* listener = Make(E_FSOCKET_PROTOCOL_TCP);
    const uint16_t port = FreePort(KD_SOCK_TCP);
    listener->m_pfnSocketInComming = &CountIncoming;
    ASSERT_EQ(listener->Bind("127.0.0.1", port), 0);
    ASSERT_EQ(listener->Listen(4), 0);
    FSocket* client = Make(E_FSOCKET_PROTOCOL_TCP);
    g_connected = 0;
    client->m_pfnSocketConnected = &RecordConnected;
    EXPECT_EQ(client->Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(Wait([] { return g_connected > 0 && g_incoming > 0; }));
    EXPECT_EQ(g_connectError.load(), 0);
    FSocket* accepted = listener->Accept();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->GetRemoteIP(), "127.0.0.1");
    EXPECT_NE(accepted->GetRemotePort(), 0);
    g_readable = 0;
    accepted->m_pfnReadable = &CountReadable;
    ASSERT_EQ(client->Send("ping", 4), 4);
    ASSERT_TRUE(Wait([] { return g_readable > 0; }));
    EXPECT_EQ(accepted->GetStreamString(), "ping");
    EXPECT_EQ(listener->Accept(), nullptr);  // nothing else pending
    FKDSocket::Close(accepted);
}

namespace {

struct OwnerThread
{
    std::atomic<FSocket*> socket{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<KDThread*> self{nullptr};
    std::atomic<KDThread*> readableOn{nullptr};
    uint16_t port = 0;
};
OwnerThread* g_owner = nullptr;

void RecordReadableThread(FSocket*)
{
    g_owner->readableOn = kdThreadSelf();
}

void* OwnerMain(void* arg)
{
    OwnerThread* owner = static_cast<OwnerThread*>(arg);
    owner->self = kdThreadSelf();
    // A free port found by a probe can be taken by another program's socket before the bind on a
    // busy machine: a few tries, each with a port found again.
    for (int attempt = 0; attempt < 10 && !owner->socket; ++attempt) {
        FSocket* socket = FNetClient::CreateSocket(E_FSOCKET_PROTOCOL_UDP);
        if (!socket)
            break;
        socket->m_pfnReadable = &RecordReadableThread;
        const uint16_t port = FreePort(KD_SOCK_UDP);
        if (socket->Bind("127.0.0.1", port) == 0) {
            owner->port = port;
            owner->socket = socket;
        } else {
            FNetClient::CloseSocket(socket);
        }
    }
    while (!owner->stop) {
        if (const KDEvent* event = kdWaitEvent(1000000))
            kdDefaultEvent(event);
    }
    return nullptr;
}

}  // namespace

TEST_F(NetClientTest, CloseFromAnotherThreadFreesTheSocketOnItsOwnerThread)
{
    OwnerThread owner;
    g_owner = &owner;
    KDThread* thread = kdThreadCreate(nullptr, &OwnerMain, &owner);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(Wait([&] { return owner.socket.load() != nullptr; }));

    FSocket* sender = Make(E_FSOCKET_PROTOCOL_UDP);
    ASSERT_EQ(sender->SendTo("x", 1, "127.0.0.1", owner.port), 1);
    ASSERT_TRUE(Wait([&] { return owner.readableOn.load() != nullptr; }));
    EXPECT_EQ(owner.readableOn.load(), owner.self.load());

    EXPECT_EQ(FNetClient::CloseSocket(owner.socket), 0);
    // The platform socket is closed (the port is free again) once the owner handles the request;
    // the runtime refuses to close a socket from any other thread.
    FSocket* probe = Make(E_FSOCKET_PROTOCOL_UDP);
    EXPECT_TRUE(Wait([&] { return probe->Bind("127.0.0.1", owner.port) == 0; }));
    owner.stop = true;
    EXPECT_EQ(kdThreadJoin(thread, nullptr), 0);
    g_owner = nullptr;
}

TEST_F(NetClientTest, NameLookUpAppendsAddresses)
{
    std::vector<std::string> addresses{"kept"};
    const unsigned long count = FNetClient::NameLookUp("localhost", &addresses);
    EXPECT_EQ(count, addresses.size());
    ASSERT_GE(addresses.size(), 2u);
    EXPECT_EQ(addresses[0], "kept");
    EXPECT_EQ(addresses[1], "127.0.0.1");

    std::vector<std::string> none;
    EXPECT_EQ(FNetClient::NameLookUp("name.that.does.not.exist.invalid", &none), 0ul);
}
