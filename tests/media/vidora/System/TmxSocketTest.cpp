/*
 * Runs the asynchronous sockets against real peers on the loopback interface: nginx, a bare TCP
 * listener and a second datagram socket. A call such as Connect, Send or Receive only starts an
 * operation and returns whether it was accepted; the outcome comes later through a Listener, on
 * another thread. The tests therefore wait for a count of events before they look at the recorded
 * values. Close ends whatever is pending, and a listener has to outlive its socket.
 */
#include "media/vidora/System/Platform/Posix/TmxOneShotTimer.h"
#include "media/vidora/System/TmxSystem.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/NginxPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what a socket reports; `onReceive` may arm the next receive.
class Listener : public TmxSocketNotify
{
public:
    void OnConnect(bool ok) override
    {
        std::lock_guard<std::mutex> guard(lock);
        connects.push_back(ok);
    }
    void OnSend(bool ok, int bytes) override
    {
        std::lock_guard<std::mutex> guard(lock);
        sends.emplace_back(ok, bytes);
    }
    void OnReceive(bool ok, int bytes) override
    {
        // Remembers whether a completion ever came on a thread other than the timer thread; the
        // download test checks that none did.
        if (!TmxOneShotTimer::OnTimerThread())
            offTimerThread = true;
        {
            // The lock covers the recording only. It is released before onReceive runs, so a
            // callback that arms the next receive does so without holding it.
            std::lock_guard<std::mutex> guard(lock);
            receives.emplace_back(ok, bytes);
        }
        if (onReceive)
            onReceive(ok, bytes);
    }
    // The counters take the lock because events are added from another thread while a test polls.
    size_t Connects() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return connects.size();
    }
    size_t Sends() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return sends.size();
    }
    size_t Receives() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return receives.size();
    }
    mutable std::mutex lock;
    std::vector<bool> connects;
    std::vector<std::pair<bool, int>> sends;
    std::vector<std::pair<bool, int>> receives;
    // Read without the lock, so it has to be set before the first receive is armed.
    std::function<void(bool, int)> onReceive;
    std::atomic<bool> offTimerThread{false};
};

// A TCP listener on 127.0.0.1 with an ephemeral port.
class LoopbackServer
{
public:
    // Port 0 in the zeroed address lets the system choose a free one, which getsockname reads
    // back. `backlog` is the length of the accept queue; 0 makes it easy to fill.
    explicit LoopbackServer(int backlog = 8)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_fd, backlog);
        socklen_t length = sizeof(address);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackServer() { ::close(m_fd); }
    uint16_t Port() const { return m_port; }
    // Blocks until a connection is there. The caller owns the descriptor returned and closes it.
    int Accept() const { return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int m_fd;
    uint16_t m_port = 0;
};

// A plain client connection to `port` (to fill a listener's queue).
int PlainConnect(uint16_t port)
{
    // Non-blocking, so that connect returns at once even when the listener's queue is full. The
    // caller closes the descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return fd;
}

// Returns a socket whose connect has been reported as successful, or null if any step fails. The
// listener must be fresh, since the wait is for exactly one connect event.
std::unique_ptr<TmxSocket> ConnectedSocket(Listener& listener, uint16_t port)
{
    std::unique_ptr<TmxSocket> socket(TmxCreateSocket(&listener));
    if (!socket->Create(TmxSocket::kStream, 0) || !socket->Connect("127.0.0.1", port))
        return nullptr;
    if (!mireltest::WaitFor([&] { return listener.Connects() == 1; }) || !listener.connects[0])
        return nullptr;
    return socket;
}

}  // namespace

TEST(TmxSocket, DownloadsAFileFromNginxByteForByte)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is installed by scripts/bootstrap";
    mireltest::TempFolder folder;
    const QString clip = folder.FilePath("clip.mp4");
    QProcess make;
    // Four seconds at 2200 kbit/s come to about 1.1 MB. The check for more than 900 KiB below
    // means that at least 90 receives of 10240 bytes are needed.
    make.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "4",
                        "-c:v", "mpeg4", "-b:v", "2200k", "-threads", "1", clip});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    QFile made(clip);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray expected = made.readAll();
    ASSERT_GT(expected.size(), 900 * 1024);

    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(folder.Path()));
    Listener listener;
    std::unique_ptr<TmxSocket> socket = ConnectedSocket(listener, static_cast<uint16_t>(nginx.Port()));
    ASSERT_TRUE(socket);

    // Each completion copies what came and asks for more, until the peer closes (0 bytes).
    std::vector<uint8_t> buffer(10240);
    std::string received;
    std::atomic<bool> done{false};
    // Runs on the timer thread and uses the test's locals by reference. Only one receive is
    // pending at a time, so the calls do not overlap, and the test reads `received` only after the
    // atomic `done` is set.
    listener.onReceive = [&](bool ok, int bytes) {
        if (!ok || bytes == 0) {
            done = true;
            return;
        }
        received.append(reinterpret_cast<const char*>(buffer.data()), bytes);
        // Armed only after the bytes have been copied out, because the next receive writes into
        // the same buffer.
        socket->Receive(buffer.data(), static_cast<int>(buffer.size()));
    };
    // With HTTP/1.0 and Connection: close the server ends the connection after the body, and that
    // end is what sets `done`.
    const std::string request = "GET /clip.mp4 HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // The receive is armed before the request goes out, which also shows that a receive and a send
    // can be pending together.
    ASSERT_TRUE(socket->Receive(buffer.data(), static_cast<int>(buffer.size())));
    ASSERT_TRUE(
        socket->Send(reinterpret_cast<const uint8_t*>(request.data()), static_cast<int>(request.size())));
    ASSERT_TRUE(mireltest::WaitFor([&] { return done.load(); }, 30000));
    // The send's completion is an event of its own, so it is waited for separately even though the
    // answer has already come.
    ASSERT_TRUE(mireltest::WaitFor([&] { return listener.Sends() == 1; }));
    EXPECT_EQ(listener.sends.at(0), std::make_pair(true, static_cast<int>(request.size())));
    EXPECT_FALSE(listener.offTimerThread);
    socket->Close();

    // The blank line ends the response head; everything after it has to be the file.
    const size_t head = received.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(received.compare(0, 15, "HTTP/1.1 200 OK"), 0);
    const std::string body = received.substr(head + 4);
    // Sizes are compared first, so a short download is reported as two numbers.
    ASSERT_EQ(body.size(), static_cast<size_t>(expected.size()));
    EXPECT_TRUE(body == expected.toStdString());

    // The file reads to the same bytes in the file source's pieces.
    std::unique_ptr<TmxFile> file(TmxCreateFile());
    ASSERT_TRUE(file->Open(clip.toUtf8().constData(), "default"));
    std::string read;
    std::vector<char> piece(10240);
    // Stops at 0, the end of the file, and also at a failure, which the comparison below would
    // show as missing bytes.
    for (int n; (n = file->Read(piece.data(), 10240)) > 0;)
        read.append(piece.data(), n);
    EXPECT_TRUE(read == expected.toStdString());
    EXPECT_TRUE(file->IsEnd());
}

TEST(TmxSocket, CloseDuringAConnectThatHangsReturnsAndReportsNothing)
{
    // A listener whose queue is full drops further handshakes: the connect stays in progress.
    LoopbackServer server(0);
    // More connections than a backlog of 0 can hold, and nobody accepts them. They stay open
    // through all the rounds to keep the queue full.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(PlainConnect(server.Port()));
    for (int round = 0; round < 20; ++round) {
        Listener listener;
        std::unique_ptr<TmxSocket> socket(TmxCreateSocket(&listener));
        ASSERT_TRUE(socket->Create(TmxSocket::kStream, 0));
        ASSERT_TRUE(socket->Connect("127.0.0.1", server.Port()));
        EXPECT_FALSE(socket->Connect("127.0.0.1", server.Port()));  // one connect per socket
        // Every other round waits 1 ms, so that Close meets the connect at different stages.
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Close has to break off the connect by itself: the system's own connect time-out is far
        // longer than the one second allowed here.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(socket->Close());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // The socket is destroyed before the events are counted and before its listener goes out
        // of scope.
        socket.reset();
        // Nothing arrives after Close: a connect that did complete was reported before it.
        EXPECT_LE(listener.Connects(), 1u);
    }
    for (int fd : fillers)
        ::close(fd);
}

TEST(TmxSocket, PeerThatClosesResetsOrStaysSilent)
{
    // Shared by the three blocks below. Each accepts its own connection before the next block
    // connects, so Accept returns the matching peer.
    LoopbackServer server;
    {
        Listener listener;
        auto socket = ConnectedSocket(listener, server.Port());
        ASSERT_TRUE(socket);
        ::close(server.Accept());  // an orderly close: success with 0 bytes
        uint8_t buffer[64];
        ASSERT_TRUE(socket->Receive(buffer, sizeof(buffer)));
        ASSERT_TRUE(mireltest::WaitFor([&] { return listener.Receives() == 1; }));
        // Success with 0 bytes is how the end of the stream is told apart from the reset below,
        // which reports failure with 0 bytes.
        EXPECT_EQ(listener.receives[0], std::make_pair(true, 0));
    }
    {
        Listener listener;
        auto socket = ConnectedSocket(listener, server.Port());
        ASSERT_TRUE(socket);
        const int peer = server.Accept();
        // Lingering switched on with a time of zero makes close discard the connection with a
        // reset instead of an orderly end.
        linger reset{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        ::close(peer);  // a reset: a failed receive
        uint8_t buffer[64];
        ASSERT_TRUE(socket->Receive(buffer, sizeof(buffer)));
        ASSERT_TRUE(mireltest::WaitFor([&] { return listener.Receives() == 1; }));
        EXPECT_EQ(listener.receives[0], std::make_pair(false, 0));
    }
    {
        Listener listener;
        auto socket = ConnectedSocket(listener, server.Port());
        ASSERT_TRUE(socket);
        const int peer = server.Accept();  // never answers
        uint8_t buffer[64];
        ASSERT_TRUE(socket->Receive(buffer, sizeof(buffer)));
        EXPECT_FALSE(socket->Receive(buffer, sizeof(buffer)));  // one receive at a time
        // Closes with a receive still pending; the count below shows that the abandoned receive is
        // not reported.
        EXPECT_TRUE(socket->Close());
        EXPECT_EQ(listener.Receives(), 0u);
        ::close(peer);
    }
}

TEST(TmxSocket, ConnectFailuresArriveAsEvents)
{
    for (const char* address : {"localhost", "127.0.0.1"}) {
        Listener listener;
        std::unique_ptr<TmxSocket> socket(TmxCreateSocket(&listener));
        ASSERT_TRUE(socket->Create(TmxSocket::kStream, 0));
        uint16_t port;
        {
            // Borrows a free port from the system; leaving the block closes the listener again.
            LoopbackServer closed;  // a port that nobody listens on once this is gone
            port = closed.Port();
        }
        // A name is no dotted address; a closed port refuses.
        ASSERT_TRUE(socket->Connect(address, port));
        ASSERT_TRUE(mireltest::WaitFor([&] { return listener.Connects() == 1; }));
        EXPECT_FALSE(listener.connects[0]) << address;
    }
    Listener listener;
    std::unique_ptr<TmxSocket> socket(TmxCreateSocket(&listener));
    // These mistakes are refused at once by the return value: connecting before Create, an unknown
    // socket type, a second Create, a null address and port 0.
    EXPECT_FALSE(socket->Connect("127.0.0.1", 80));  // no socket yet
    EXPECT_FALSE(socket->Create(3, 0));
    ASSERT_TRUE(socket->Create(TmxSocket::kStream, 0));
    EXPECT_FALSE(socket->Create(TmxSocket::kStream, 0));
    EXPECT_FALSE(socket->Connect(nullptr, 80));
    EXPECT_FALSE(socket->Connect("127.0.0.1", 0));
}

TEST(TmxSocket, ASecondSendWhileOneIsPendingIsRefused)
{
    LoopbackServer server;
    Listener listener;
    auto socket = ConnectedSocket(listener, server.Port());
    ASSERT_TRUE(socket);
    const int peer = server.Accept();
    // 16 MiB, chosen to exceed what the connection's buffers take while the peer does not read.
    const std::vector<uint8_t> big(16 << 20, 0x5A);
    // The peer reads nothing: the first send fills the buffers, the second waits for room.
    ASSERT_TRUE(socket->Send(big.data(), static_cast<int>(big.size())));
    ASSERT_TRUE(mireltest::WaitFor([&] { return listener.Sends() == 1; }));
    EXPECT_TRUE(listener.sends[0].first);
    EXPECT_LT(listener.sends[0].second, static_cast<int>(big.size()));  // partial, not retried
    ASSERT_TRUE(socket->Send(big.data(), static_cast<int>(big.size())));
    // Even a single byte is refused while the second send waits.
    EXPECT_FALSE(socket->Send(big.data(), 1));
    // Each poll below drains up to 1 MiB without blocking, until there is room for the pending
    // send to complete.
    std::vector<uint8_t> sink(1 << 20);
    ASSERT_TRUE(mireltest::WaitFor([&] {
        ::recv(peer, sink.data(), sink.size(), MSG_DONTWAIT);
        return listener.Sends() == 2;
    }));
    EXPECT_TRUE(listener.sends[1].first);
    socket->Close();
    ::close(peer);
}

TEST(TmxSocket, DatagramsBothWays)
{
    Listener a;
    Listener b;
    std::unique_ptr<TmxSocket> first(TmxCreateSocket(&a));
    std::unique_ptr<TmxSocket> second(TmxCreateSocket(&b));
    uint16_t port;
    {
        // A throwaway socket bound to port 0 finds a free port number and is closed, so that
        // `second` can be created on that port.
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    ASSERT_TRUE(second->Create(TmxSocket::kDatagram, port));
    // Port 0 asks for no particular local port; the checks on senderPort below show that the
    // system gave it one.
    ASSERT_TRUE(first->Create(TmxSocket::kDatagram, 0));
    uint8_t buffer[32] = {};
    uint32_t sender = 0;
    uint16_t senderPort = 0;
    // The buffer and both sender variables are filled in when the datagram arrives, so they must
    // stay alive until the receive is reported.
    ASSERT_TRUE(second->ReceiveFrom(buffer, sizeof(buffer), &sender, &senderPort));
    const uint8_t datagram[] = "rtp";
    // Four bytes, so the terminating zero travels too and the buffer can be compared as a string.
    // The address is passed in network byte order, the port in host order.
    ASSERT_TRUE(first->SendTo(datagram, 4, htonl(INADDR_LOOPBACK), port));
    ASSERT_TRUE(mireltest::WaitFor([&] { return b.Receives() == 1; }));
    EXPECT_EQ(b.receives[0], std::make_pair(true, 4));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "rtp");
    // The sender is reported, so that a caller can check it is the peer it named.
    EXPECT_EQ(sender, htonl(INADDR_LOOPBACK));
    EXPECT_NE(senderPort, 0);
    // The datagram came from the first socket's own port and not from the one it was sent to.
    EXPECT_NE(senderPort, port);
    ASSERT_TRUE(mireltest::WaitFor([&] { return a.Sends() == 1; }));
    EXPECT_EQ(a.sends.at(0), std::make_pair(true, 4));
    EXPECT_TRUE(first->SetSendBufferSize(65536));
    EXPECT_TRUE(second->SetReceiveBufferSize(65536));
}
