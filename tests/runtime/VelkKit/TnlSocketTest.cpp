// VPN sockets over the library stand-in (libtnlapi.so, and a build of it without tnl_sendto): the
// loader's output when the library or a function is missing, readiness after bind, connect
// outcomes, and that closing one socket leaves the others (and the library) working.
#include "runtime/VelkKit/FNetClient.h"
#include "runtime/VelkKit/FTnlSocket.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>

using namespace VelkKit;

namespace {

std::atomic<int> g_tnlReadable{0};
std::atomic<int> g_writable{0};
std::atomic<int> g_tnlConnected{0};

void CountTnlReadable(FSocket*)
{
    ++g_tnlReadable;
}

void CountWritable(FSocket*)
{
    ++g_writable;
}

// Kept apart from g_writable, because the connected client of the same test counts there and would
// hide a wrong call for the refused socket. SetUp does not reset it.
std::atomic<int> g_refusedWritable{0};
void CountRefusedWritable(FSocket*)
{
    ++g_refusedWritable;
}

void CountConnected(FSocket*)
{
    ++g_tnlConnected;
}

// Closes its own socket from inside the select thread's callback.
std::atomic<int> g_selfClosed{0};
// The count goes up last, so a test that sees it above zero knows that CloseSocket has already
// returned. Nothing here touches the socket after the close.
void CloseSelf(FSocket* socket)
{
    socket->m_pfnReadable = nullptr;
    FNetClient::CloseSocket(socket);
    ++g_selfClosed;
}

// Gives false when the condition still does not hold at the 5 s bound, so callers have to check
// the result.
bool WaitTnl(const std::function<bool()>& done)
{
    return mireltest::WaitFor(done, 5000);
}

// A plain loopback socket of the test (outside the VPN library).
struct PlainSocket
{
    // Binds to port 0, which lets the system choose a free port; getsockname then reads the choice
    // back into the same structure.
    explicit PlainSocket(int type)
    {
        fd = socket(AF_INET, type, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    ~PlainSocket() { close(fd); }
    // Takes the port in host order and sends the text without its terminating zero, so "hello"
    // arrives as 5 bytes.
    void SendTo(uint16_t to, const char* text)
    {
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(to);
        sendto(fd, text, strlen(text), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    int fd;
    uint16_t port;
};

// The port number is copied out before the probe's destructor closes the descriptor, so the test
// no longer holds the port when the caller binds it.
uint16_t FreeUdpPort()
{
    PlainSocket probe(SOCK_DGRAM);
    return probe.port;
}

class TnlSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldName = FTnlSocket::SetLibraryName("libtnlapi.so");
        FNetClient::SetNetworkType(E_FNET_SOCKET_TYPE_TNL);
        g_tnlReadable = 0;
        g_writable = 0;
        g_tnlConnected = 0;
    }
    void TearDown() override
    {
        // Sockets go first: an open one keeps the library loaded, and the check at the end would
        // fail.
        for (FSocket* socket : m_sockets)
            FNetClient::CloseSocket(socket);
        FNetClient::SetNetworkType(E_FNET_SOCKET_TYPE_KD);
        FTnlSocket::SetLibraryName(m_oldName);
        // Also catches a socket that a test created without Make and never closed.
        EXPECT_FALSE(FTnlSocket::IsLibraryLoaded());
    }
    // A null result is not recorded, so TearDown closes only real sockets. The cast relies on
    // SetUp having selected the TNL type.
    FTnlSocket* Make(tagFSocketProtocol protocol)
    {
        FSocket* socket = FNetClient::CreateSocket(protocol);
        if (socket)
            m_sockets.push_back(socket);
        return static_cast<FTnlSocket*>(socket);
    }
    // Compares and drops the pointer without following it, so it may be called after the socket
    // was closed. An unknown pointer changes nothing.
    void Forget(FSocket* socket)
    {
        m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), socket), m_sockets.end());
    }

    std::vector<FSocket*> m_sockets;
    std::string m_oldName;
};

}  // namespace

TEST_F(TnlSocketTest, MissingLibraryPrintsTheLoaderSequenceAndGivesNull)
{
    FTnlSocket::SetLibraryName("libtnlapi_absent.so");
    testing::internal::CaptureStdout();
    EXPECT_EQ(FNetClient::CreateSocket(E_FSOCKET_PROTOCOL_UDP), nullptr);
    // The whole text is compared. "TNL s_hTNL False" ends without a line break, so the failure
    // message continues on the same line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TNL CREATE\n"
              "tnl socket create before\n"
              "tnl socket create after\n"
              "loadTNLDll\n"
              "tnl-loadTNLDll\n"
              "TNL s_hTNL False"
              "loadTNLDll FAILURE\n");
    EXPECT_FALSE(FTnlSocket::IsLibraryLoaded());
}

TEST_F(TnlSocketTest, LibraryWithoutOneFunctionIsUnloaded)
{
    FTnlSocket::SetLibraryName("libtnlapi_nosendto.so");
    testing::internal::CaptureStdout();
    EXPECT_EQ(FNetClient::CreateSocket(E_FSOCKET_PROTOCOL_UDP), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // Searches for the end of the sequence only, so other output around it does not matter.
    EXPECT_NE(out.find("tnl-loadTNLDll\nTNL s_hTNL FalseloadTNLDll FAILURE\n"), std::string::npos) << out;
    EXPECT_FALSE(FTnlSocket::IsLibraryLoaded());
    // A direct second attempt fails as well: the failed load left nothing behind that counts as
    // loaded.
    EXPECT_FALSE(FTnlSocket::loadTNLDll());
}

TEST_F(TnlSocketTest, BoundDatagramSocketBecomesReadable)
{
    testing::internal::CaptureStdout();
    FTnlSocket* socket = Make(E_FSOCKET_PROTOCOL_UDP);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(socket, nullptr) << out;
    EXPECT_EQ(out,
              "TNL CREATE\ntnl socket create before\ntnl socket create after\nloadTNLDll\n"
              "tnl-loadTNLDll\nTNL s_hTNL trueLPTNL_IOCTL\nTNL CREATE success!\n");
    EXPECT_EQ(socket->GetState(), 0);
    EXPECT_EQ(socket->Listen(5), -1);
    EXPECT_EQ(socket->Accept(), nullptr);

    // Both callbacks are in place before Bind, so readiness that follows at once is not missed.
    socket->m_pfnReadable = &CountTnlReadable;
    socket->m_pfnWriteable = &CountWritable;
    const uint16_t port = FreeUdpPort();
    testing::internal::CaptureStdout();
    // This address is reserved for documentation and is not one of the host's own. Bind succeeds
    // all the same, and GetLocalIP returns the text that was passed in.
    ASSERT_EQ(socket->Bind("192.0.2.7", port), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tnl_bind\n");
    EXPECT_EQ(socket->GetState(), 1);
    EXPECT_EQ(socket->GetLocalIP(), "192.0.2.7");
    EXPECT_EQ(socket->GetLocalPort(), port);

    // Bound on any address: a datagram to 127.0.0.1 arrives.
    PlainSocket peer(SOCK_DGRAM);
    peer.SendTo(port, "hello");
    ASSERT_TRUE(WaitTnl([] { return g_tnlReadable > 0 && g_writable > 0; }));
    socket->m_eProtocol = 1;
    std::string address;
    uint16_t from = 0;
    // Reading also fills in the sender, which GetRemotePort reports from then on.
    EXPECT_EQ(socket->GetStreamString(address, from), "hello");
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(from, peer.port);
    EXPECT_EQ(socket->GetRemotePort(), peer.port);
    EXPECT_EQ(socket->SendTo("back", 4, "127.0.0.1", peer.port), 4);
    char buffer[8] = {};
    // This read blocks, so it comes after SendTo has reported all 4 bytes as sent.
    EXPECT_EQ(recv(peer.fd, buffer, sizeof buffer, 0), 4);
}

TEST_F(TnlSocketTest, ClosingOneSocketLeavesTheOthersWorking)
{
    FTnlSocket* first = Make(E_FSOCKET_PROTOCOL_UDP);
    FTnlSocket* second = Make(E_FSOCKET_PROTOCOL_UDP);
    ASSERT_TRUE(first && second);
    const uint16_t port = FreeUdpPort();
    second->m_pfnReadable = &CountTnlReadable;
    ASSERT_EQ(second->Bind("0.0.0.0", port), 0);

    EXPECT_EQ(FNetClient::CloseSocket(first), 0);
    Forget(first);
    EXPECT_TRUE(FTnlSocket::IsLibraryLoaded());
    // The socket sends to its own port, so one datagram shows that both sending and the readable
    // callback still work.
    EXPECT_EQ(second->SendTo("x", 1, "127.0.0.1", port), 1);
    ASSERT_TRUE(WaitTnl([] { return g_tnlReadable > 0; }));

    // The last close unloads the library; the next socket loads it again.
    EXPECT_EQ(FNetClient::CloseSocket(second), 0);
    Forget(second);
    EXPECT_FALSE(FTnlSocket::IsLibraryLoaded());
    FTnlSocket* again = Make(E_FSOCKET_PROTOCOL_UDP);
    ASSERT_NE(again, nullptr);
    // Binding the same port again also shows that the close released it.
    EXPECT_EQ(again->Bind("0.0.0.0", port), 0);
}

TEST_F(TnlSocketTest, ConnectIsReportedByWritableOrAsAFailure)
{
    // No accept is ever called: the system completes the handshake from the listen queue, which is
    // enough for the client to connect.
    PlainSocket listener(SOCK_STREAM);
    ASSERT_EQ(listen(listener.fd, 4), 0);
    FTnlSocket* client = Make(E_FSOCKET_PROTOCOL_TCP);
    ASSERT_NE(client, nullptr);
    client->m_pfnWriteable = &CountWritable;
    // Goes by the outcome, not the name: this callback stays silent for the successful connect and
    // fires for the refused one.
    client->m_pfnSocketConnected = &CountConnected;
    client->Connect("127.0.0.1", listener.port);
    EXPECT_EQ(client->GetRemoteIP(), "127.0.0.1");
    ASSERT_TRUE(WaitTnl([] { return g_writable > 0; }));
    // The state changes on another thread, so it is polled instead of being read once after the
    // callback.
    EXPECT_TRUE(WaitTnl([&] { return client->GetState() == E_FTNLSOCKET_STATE_CONNECT_SUCCESS; }));
    EXPECT_EQ(client->GetConnectedErr(), 0);
    EXPECT_EQ(g_tnlConnected.load(), 0);
    EXPECT_EQ(client->Send("abc", 3), 3);

    // The probe is bound but never listens, and it is closed on return, so a connect to its port
    // is refused.
    const uint16_t closed = [] {
        PlainSocket probe(SOCK_STREAM);
        return probe.port;
    }();
    FTnlSocket* refused = Make(E_FSOCKET_PROTOCOL_TCP);
    ASSERT_NE(refused, nullptr);
    refused->m_pfnWriteable = &CountRefusedWritable;
    refused->m_pfnSocketConnected = &CountConnected;
    refused->Connect("127.0.0.1", closed);
    // The count was still zero after the first client connected, so a rise here comes from the
    // refused socket.
    ASSERT_TRUE(WaitTnl([] { return g_tnlConnected > 0; }));
    EXPECT_EQ(refused->GetState(), 9);
    EXPECT_NE(refused->GetConnectedErr(), 0);
    EXPECT_EQ(g_refusedWritable.load(), 0);
}

TEST_F(TnlSocketTest, CallbackMayCloseTheLastSocket)
{
    FTnlSocket* socket = Make(E_FSOCKET_PROTOCOL_UDP);
    ASSERT_NE(socket, nullptr);
    const uint16_t port = FreeUdpPort();
    g_selfClosed = 0;
    socket->m_pfnReadable = &CloseSelf;
    ASSERT_EQ(socket->Bind("0.0.0.0", port), 0);
    // Forgotten before the datagram is sent: from then on the callback may close the socket at any
    // moment, and TearDown must not close it again.
    Forget(socket);
    PlainSocket peer(SOCK_DGRAM);
    peer.SendTo(port, "bye");
    ASSERT_TRUE(WaitTnl([] { return g_selfClosed > 0; }));
    // The callback closed the only socket, so the library has to be gone by the time the count is
    // seen.
    EXPECT_FALSE(FTnlSocket::IsLibraryLoaded());

    // Creating, binding and receiving once more shows that a close from inside the callback leaves
    // the library able to start again.
    FTnlSocket* next = Make(E_FSOCKET_PROTOCOL_UDP);
    ASSERT_NE(next, nullptr);
    next->m_pfnReadable = &CountTnlReadable;
    ASSERT_EQ(next->Bind("0.0.0.0", port), 0);
    peer.SendTo(port, "again");
    EXPECT_TRUE(WaitTnl([] { return g_tnlReadable > 0; }));
}
