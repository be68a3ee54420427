// The stand-in VPN socket library: its record layouts, the descriptor-set bit order, and the
// readiness rules callers depend on (datagrams readable, connects writable, failed connects in the
// error set only).
#include "platform/tnlapi/tnlapi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Takes the port in host order and stores port and address in network order, so records can be
// compared field by field with what tnl_recvfrom fills in. Port 0 lets a bind choose a free port.
TnlSockaddr Loopback(uint16_t port)
{
    TnlSockaddr a = {};
    a.family = TNL_AF_INET;
    a.port = htons(port);
    a.addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Asks the system directly, also for descriptors from tnl_socket, so those must be real system
// descriptors. The result is in host order, ready for Loopback.
uint16_t LocalPort(int fd)
{
    sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// fd 5 is mask 1u << 26 (0x04000000) in words[0]; fd 33 is bit 30 of words[1]. Nothing checks the
// range, so fd must be non-negative and within the set.
bool Has(const TnlFdSet& set, int fd)
{
    return set.words[fd / 32] & (1u << (31 - fd % 32));
}

void Put(TnlFdSet& set, int fd)
{
    set.words[fd / 32] |= 1u << (31 - fd % 32);
}

// A port on 127.0.0.1 that nothing listens on.
uint16_t ClosedPort()
{
    // sin_port stays 0, so bind picks a free port. The number has to be read before close, while
    // the descriptor still has an address.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    uint16_t port = LocalPort(probe);
    close(probe);
    return port;
}

}  // namespace

TEST(TnlApi, DatagramReadinessUsesMostSignificantBitFirstSets)
{
    int fd = tnl_socket(TNL_AF_INET, TNL_SOCK_DGRAM, 0);
    ASSERT_GT(fd, 0);
    uint32_t on = 1;
    ASSERT_EQ(tnl_ioctl(fd, TNL_FIONBIO, &on), 0);
    TnlSockaddr any = Loopback(0);
    ASSERT_EQ(tnl_bind(fd, &any, 16), 0);
    // The port is known only after the bind. With it the socket can send to itself and act as both
    // ends.
    TnlSockaddr self = Loopback(LocalPort(fd));

    TnlFdSet rd = {}, wr = {}, er = {};
    Put(rd, fd);
    TnlTimeval quick = {0, 1000};
    EXPECT_EQ(tnl_select(fd + 1, &rd, &wr, &er, &quick), 0);
    // tnl_select rewrites the sets it is given, so a set must be filled again before the next
    // call.
    EXPECT_FALSE(Has(rd, fd));

    ASSERT_EQ(tnl_sendto(fd, "ping", 4, 0, &self, 16), 4);
    rd = {};
    Put(rd, fd);
    EXPECT_EQ(rd.words[fd / 32], 0x80000000u >> (fd % 32));
    TnlTimeval wait = {1, 0};
    ASSERT_EQ(tnl_select(fd + 1, &rd, &wr, &er, &wait), 1);
    EXPECT_TRUE(Has(rd, fd));

    char buffer[8] = {};
    TnlSockaddr from = {};
    int len = 16;
    ASSERT_EQ(tnl_recvfrom(fd, buffer, sizeof buffer, 0, &from, &len), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(from.family, TNL_AF_INET);
    EXPECT_EQ(from.port, self.port);
    EXPECT_EQ(from.addr, self.addr);
    EXPECT_EQ(tnl_recv(fd, buffer, sizeof buffer, 0), -1);  // non-blocking, nothing left
    EXPECT_EQ(tnl_close(fd), 0);
}

TEST(TnlApi, ConnectOutcomeIsWritableOrInTheErrorSet)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    // The listener never accepts: the kernel completes the handshake from the backlog, which is
    // enough for the connect to succeed.
    struct Case
    {
        uint16_t port;
        bool writable, failed;
    } cases[] = {{LocalPort(listener), true, false}, {ClosedPort(), false, true}};
    for (const Case& c : cases) {
        int fd = tnl_socket(TNL_AF_INET, TNL_SOCK_STREAM, 0);
        uint32_t on = 1;
        tnl_ioctl(fd, TNL_FIONBIO, &on);
        TnlSockaddr to = Loopback(c.port);
        // The result is not checked, because a non-blocking connect may return before it is
        // decided; the sets below tell the outcome.
        tnl_connect(fd, &to, 16);
        bool writable = false, failed = false;
        // Ends at the first bit seen. If neither shows up in 100 passes, both flags stay false and
        // either case fails its expectation.
        for (int pass = 0; pass < 100 && !writable && !failed; ++pass) {
            TnlFdSet rd = {}, wr = {}, er = {};
            Put(wr, fd);
            Put(er, fd);
            TnlTimeval wait = {0, 50000};
            tnl_select(fd + 1, &rd, &wr, &er, &wait);
            writable = Has(wr, fd);
            failed = Has(er, fd);
        }
        EXPECT_EQ(writable, c.writable) << c.port;
        EXPECT_EQ(failed, c.failed) << c.port;
        tnl_close(fd);
    }
    close(listener);
}

TEST(TnlApi, BadArgumentsFail)
{
    EXPECT_EQ(tnl_socket(23, TNL_SOCK_DGRAM, 0), -1);
    EXPECT_EQ(tnl_socket(TNL_AF_INET, 9, 0), -1);
    int fd = tnl_socket(TNL_AF_INET, TNL_SOCK_DGRAM, 0);
    uint32_t on = 1;
    EXPECT_EQ(tnl_ioctl(fd, 0x1234, &on), -1);
    // Only the family is wrong here, and the error is read before tnl_close can run.
    TnlSockaddr wrong = Loopback(0);
    wrong.family = 23;
    EXPECT_EQ(tnl_bind(fd, &wrong, 16), -1);
    EXPECT_NE(tnl_errno(), 0);
    tnl_close(fd);
}
