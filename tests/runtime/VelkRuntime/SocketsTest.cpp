// Sockets on loopback: connect, accept, transfer, refused and timed-out connects, readiness
// coalescing, ownership of close, many sockets per thread, addresses and name lookup.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runtime/VelkRuntime/KD/kd.h"
#include "runtime/VelkRuntime/RuntimeInternal.h"
#include "runtime/VelkRuntime/RuntimeSeams.h"
#include "tests/runtime/VelkRuntime/KdThreadRunner.h"

using velktest::RunOnKdThread;

namespace {

// Checks the kd socket calls, address conversions and name lookups, mostly over real loopback
// sockets; the clock and the resolver are replaced where a test would need a long wait or fixed
// names. Most bodies run through RunOnKdThread, as a runtime thread owns its sockets, queue and
// callbacks and drives them by calling kdWaitEvent or kdPumpEvents. Events taken from the queue
// are given back with kdDefaultEvent once their data has been read. The addresses of the g_tags
// elements serve as user pointers that tell which socket or lookup an event belongs to; their
// values are never read.
int g_tags[8];

KDSockaddr Loopback(KDuint16 port)
{
    KDSockaddr addr{};
    addr.family = KD_AF_INET;
    addr.data.sin.port = kdHtons(port);
    addr.data.sin.address = kdHtonl(0x7F000001);
    return addr;
}

// If the name cannot be read, the failure is recorded and the zeroed address gives port 0, since a
// function with a result cannot use the ASSERT macros.
KDuint16 PortOf(KDSocket* socket)
{
    KDSockaddr addr{};
    EXPECT_EQ(0, kdSocketGetName(socket, &addr));
    return kdNtohs(addr.data.sin.port);
}

// Waits (at most `ms`) for an event of `type` (of `socket` when given); other events are dropped.
const KDEvent* WaitFor(KDint type, int ms = 2000, KDSocket* socket = nullptr)
{
    // Each pass waits at most 10 ms, so the limit may be overrun by about one pass. A returned
    // event still belongs to the caller, who hands it to kdDefaultEvent.
    const double start = velktest::NowMs();
    while (velktest::NowMs() - start < ms) {
        const KDEvent* event = kdWaitEvent(10000000);
        if (!event)
            continue;
        // The filter reads the socketreadable part of the event, so a socket is passed only
        // together with KD_EVENT_SOCKET_READABLE.
        if (event->type == type && (!socket || event->data.socketreadable.socket == socket))
            return event;
        kdDefaultEvent(event);
    }
    // Null means that nothing matching came in time; the lookup tests use this to show that no
    // further event follows.
    return nullptr;
}

TEST(VelkSockets, CreateRefusesANullUserPointerAndUnknownTypes)
{
    RunOnKdThread([] {
        // The error is cleared first, so the code read afterwards can only come from the call
        // under test.
        kdSetError(0);
        EXPECT_EQ(nullptr, kdSocketCreate(KD_SOCK_TCP, nullptr));
        EXPECT_EQ(KD_EINVAL, kdGetError());
        kdSetError(0);
        // The user pointer is valid this time, which leaves the unknown type as the reason for the
        // refusal.
        EXPECT_EQ(nullptr, kdSocketCreate(66, &g_tags[0]));
        EXPECT_EQ(KD_EINVAL, kdGetError());
    });
}

TEST(VelkSockets, ConnectAcceptAndTransfer)
{
    RunOnKdThread([] {
        KDSocket* listener = kdSocketCreate(KD_SOCK_TCP, &g_tags[0]);
        KDSockaddr any = Loopback(0);
        ASSERT_EQ(0, kdSocketBind(listener, &any, KD_TRUE));
        ASSERT_EQ(0, kdSocketListen(listener, 4));
        // Nothing pending: accept answers at once instead of blocking the loop.
        kdSetError(0);
        EXPECT_EQ(nullptr, kdSocketAccept(listener, nullptr, &g_tags[2]));
        EXPECT_EQ(KD_EAGAIN, kdGetError());

        KDSocket* client = kdSocketCreate(KD_SOCK_TCP, &g_tags[1]);
        KDSockaddr target = Loopback(PortOf(listener));
        const int rc = kdSocketConnect(client, &target);
        // A loopback connect may finish at once or still be in progress; both are fine, because
        // the outcome is taken from the event below.
        EXPECT_TRUE(rc == 0 || kdGetError() == KD_EAGAIN);

        KDSocket* accepted = nullptr;
        bool connected = false;
        // The incoming and the connect-complete event may come in either order, so the loop runs
        // until both were seen or 2 s have passed.
        for (double start = velktest::NowMs();
             !(accepted && connected) && velktest::NowMs() - start < 2000;) {
            const KDEvent* event = kdWaitEvent(10000000);
            if (!event)
                continue;
            if (event->type == KD_EVENT_SOCKET_INCOMING) {
                EXPECT_EQ(&g_tags[0], event->userptr);
                KDSockaddr peer{};
                // The accepted socket gets a user pointer of its own, which its readable event has
                // to carry later instead of the listener's.
                accepted = kdSocketAccept(listener, &peer, &g_tags[2]);
                EXPECT_EQ(KD_AF_INET, peer.family);
                EXPECT_EQ(kdHtonl(0x7F000001), peer.data.sin.address);
            } else if (event->type == KD_EVENT_SOCKET_CONNECT_COMPLETE) {
                EXPECT_EQ(client, event->data.socketconnect.socket);
                EXPECT_EQ(0, event->data.socketconnect.error);
                connected = true;
            }
            kdDefaultEvent(event);
        }
        ASSERT_TRUE(accepted && connected);
        EXPECT_EQ(5, kdSocketSend(client, "hello", 5));
        // Both ends stay writable in every pass; their writable events must not starve this one.
        const KDEvent* event = WaitFor(KD_EVENT_SOCKET_READABLE, 2000, accepted);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(&g_tags[2], event->userptr);
        kdDefaultEvent(event);
        // Zero-filled because the 5 bytes arrive without a terminator, and the string comparison
        // needs one.
        char buf[16] = {};
        EXPECT_EQ(5, kdSocketRecv(accepted, buf, sizeof buf));
        EXPECT_STREQ("hello", buf);
        kdSetError(0);
        // The data has been drained, so a second read has to answer KD_EAGAIN at once rather than
        // block the thread.
        EXPECT_EQ(-1, kdSocketRecv(accepted, buf, sizeof buf));
        EXPECT_EQ(KD_EAGAIN, kdGetError());
        EXPECT_EQ(0, kdSocketClose(accepted));
        EXPECT_EQ(0, kdSocketClose(client));
        EXPECT_EQ(0, kdSocketClose(listener));
    });
}

TEST(VelkSockets, RefusedConnectReportsItsErrorAndGoesQuiet)
{
    RunOnKdThread([] {
        // A port that nobody listens on: bound once, then closed.
        KDSocket* probe = kdSocketCreate(KD_SOCK_TCP, &g_tags[0]);
        KDSockaddr any = Loopback(0);
        kdSocketBind(probe, &any, KD_FALSE);
        // The port has to be read while the probe is still open.
        const KDuint16 port = PortOf(probe);
        kdSocketClose(probe);

        KDSocket* client = kdSocketCreate(KD_SOCK_TCP, &g_tags[1]);
        KDSockaddr target = Loopback(port);
        // The result is not checked, since the refusal is expected in the completion event.
        kdSocketConnect(client, &target);
        const KDEvent* event = WaitFor(KD_EVENT_SOCKET_CONNECT_COMPLETE);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(KD_ECONNREFUSED, event->data.socketconnect.error);
        kdDefaultEvent(event);
        EXPECT_EQ(nullptr, kdWaitEvent(30000000));  // failed: no further readiness
        kdSocketClose(client);
    });
}

// Starts at -1 because 0 is the code for success, so the waiting loop can tell "no event yet" from
// "connected".
std::atomic<int> g_coreConnectError{-1};
std::atomic<int> g_coreIncoming{0};
std::atomic<KDThread*> g_coreCallbackThread{nullptr};
// Runs on the core thread while the test's thread polls, hence the atomics. The thread is stored
// first, so it is already known when the error or the count changes.
void OnCoreSocketEvent(const KDEvent* event)
{
    g_coreCallbackThread = kdThreadSelf();
    if (event->type == KD_EVENT_SOCKET_CONNECT_COMPLETE)
        g_coreConnectError = event->data.socketconnect.error;
    else if (event->type == KD_EVENT_SOCKET_INCOMING)
        ++g_coreIncoming;
}

TEST(VelkSockets, SocketsOfAThreadWithoutRecordAreDrivenByTheCoreThread)
{
    // The test's main thread has no record of its own: its sockets belong to the core thread,
    // which polls them while this thread binds, listens and connects them.
    KDSocket* listener = kdSocketCreate(KD_SOCK_TCP, &g_tags[4]);
    KDSocket* client = kdSocketCreate(KD_SOCK_TCP, &g_tags[5]);
    ASSERT_NE(nullptr, listener);
    ASSERT_NE(nullptr, client);
    // The callbacks are installed before listen and connect, so that no event is dispatched
    // without them. Type and user pointer together keep them to these two sockets.
    ASSERT_EQ(0, kdInstallCallback(OnCoreSocketEvent, KD_EVENT_SOCKET_INCOMING, &g_tags[4]));
    ASSERT_EQ(0, kdInstallCallback(OnCoreSocketEvent, KD_EVENT_SOCKET_CONNECT_COMPLETE, &g_tags[5]));
    KDSockaddr any = Loopback(0);
    ASSERT_EQ(0, kdSocketBind(listener, &any, KD_TRUE));
    ASSERT_EQ(0, kdSocketListen(listener, 4));
    KDSockaddr target = Loopback(PortOf(listener));
    kdSetError(0);
    if (kdSocketConnect(client, &target) != 0) {
        EXPECT_EQ(KD_EAGAIN, kdGetError());
    }
    // This thread only sleeps in 1 ms steps and never calls kdWaitEvent, so the events can only be
    // delivered by the core thread. The loop gives up after 5 s.
    for (const double start = velktest::NowMs();
         (g_coreConnectError == -1 || g_coreIncoming == 0) && velktest::NowMs() - start < 5000;)
        kdUSleep(1000);
    EXPECT_EQ(0, g_coreConnectError.load());
    EXPECT_GT(g_coreIncoming.load(), 0);
    EXPECT_NE(nullptr, g_coreCallbackThread.load());
    EXPECT_NE(kdThreadSelf(), g_coreCallbackThread.load());

    // The accept is made from the test's thread, although the core thread drives the listener.
    KDSocket* accepted = kdSocketAccept(listener, nullptr, &g_tags[6]);
    EXPECT_NE(nullptr, accepted);
    // Installing null removes an entry. These live in the core thread's table, which outlasts this
    // test.
    kdInstallCallback(nullptr, KD_EVENT_SOCKET_INCOMING, &g_tags[4]);
    kdInstallCallback(nullptr, KD_EVENT_SOCKET_CONNECT_COMPLETE, &g_tags[5]);
    if (accepted) {
        EXPECT_EQ(0, kdSocketClose(accepted));
    }
    EXPECT_EQ(0, kdSocketClose(client));
    EXPECT_EQ(0, kdSocketClose(listener));
}

TEST(VelkSockets, ConnectWithoutAnswerTimesOutAfterFifteenSeconds)
{
    // A listener with a full accept queue drops further connection requests, so a connect to it
    // never completes; the runtime's elapsed-time clock is then moved past the time-out.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    ASSERT_EQ(0, listen(listener, 0));
    socklen_t len = sizeof sa;
    getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    // Each filler takes a place in the accept queue that nobody empties. The first one that cannot
    // connect shows that the queue is full and ends the loop.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int filler = socket(AF_INET, SOCK_STREAM, 0);
        // Limits a blocking connect to 100 ms (100000 microseconds), so the filler that finds the
        // queue full does not hang the test.
        timeval tv{0, 100000};
        setsockopt(filler, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // Stored before the connect, so the filler that fails is closed at the end as well.
        fillers.push_back(filler);
        if (connect(filler, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            break;
    }
    const KDuint16 port = ntohs(sa.sin_port);
    RunOnKdThread([port] {
        KDSocket* client = kdSocketCreate(KD_SOCK_TCP, &g_tags[1]);
        KDSockaddr target = Loopback(port);
        kdSocketConnect(client, &target);
        EXPECT_EQ(nullptr, kdWaitEvent(30000000));  // still in progress
        // Moves the clock by 16 s, one second past the time-out, without really waiting. The
        // connect must have started before this step, or its 15 s would count from the new time.
        velk::seams::AdvanceMonotonicClock(16000000000LL);
        const KDEvent* event = kdWaitEvent(100000000);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(KD_EVENT_SOCKET_CONNECT_COMPLETE, event->type);
        EXPECT_EQ(KD_ETIMEDOUT, event->data.socketconnect.error);
        kdDefaultEvent(event);
        // The time-out is reported once, and the failed socket sends no further events.
        EXPECT_EQ(nullptr, kdWaitEvent(20000000));
        kdSocketClose(client);
    });
    for (int fd : fillers)
        close(fd);
    close(listener);
}

std::atomic<int> g_writable{0};
void CountWritable(const KDEvent*)
{
    ++g_writable;
}

TEST(VelkSockets, AtMostOneWritableEventIsPendingAndCloseDropsThem)
{
    RunOnKdThread([] {
        KDSocket* a = kdSocketCreate(KD_SOCK_UDP, &g_tags[3]);
        KDSockaddr any = Loopback(0);
        ASSERT_EQ(0, kdSocketBind(a, &any, KD_FALSE));
        ASSERT_EQ(0, kdInstallCallback(CountWritable, KD_EVENT_SOCKET_WRITABLE, &g_tags[3]));
        g_writable = 0;
        // The bound datagram socket is writable in each of the five polls, yet only one event may
        // be queued, so the pump runs the callback once instead of five times.
        for (int i = 0; i < 5; ++i)
            velk::seams::PollCallingThreadSockets();
        kdPumpEvents();
        EXPECT_EQ(1, g_writable.load());

        // Close from another thread is refused and the socket keeps working.
        RunOnKdThread([a] {
            kdSetError(0);
            EXPECT_EQ(-1, kdSocketClose(a));
            EXPECT_EQ(KD_EINVAL, kdGetError());
        });
        g_writable = 0;
        // The earlier event has been delivered, so a new poll may queue the next one. A count of 1
        // shows that the refused close left the socket in use.
        velk::seams::PollCallingThreadSockets();
        kdPumpEvents();
        EXPECT_EQ(1, g_writable.load());

        // After the owner's close no pending event of the socket is delivered.
        g_writable = 0;
        // Queues an event and closes before pumping, so a count of 0 means that the close removed
        // it from the queue.
        velk::seams::PollCallingThreadSockets();
        EXPECT_EQ(0, kdSocketClose(a));
        kdPumpEvents();
        EXPECT_EQ(0, g_writable.load());
        kdInstallCallback(nullptr, KD_EVENT_SOCKET_WRITABLE, &g_tags[3]);
    });
}

// Counts the processor time of the calling thread alone, so it has to be called on the thread
// being measured. Time spent asleep does not add to it.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A bound datagram socket is always writable, so its owner runs pass after pass and pauses
// between them: a datagram that comes in a pause ends it at once instead of waiting it out. A
// socket whose owner leaves a datagram unread does not make the owner spin, nor does an idle one.
TEST(VelkSockets, ADatagramEndsThePauseAndAnUnreadSocketDoesNotSpin)
{
    RunOnKdThread([] {
        KDSocket* b = kdSocketCreate(KD_SOCK_UDP, &g_tags[5]);
        KDSockaddr any = Loopback(0);
        ASSERT_EQ(0, kdSocketBind(b, &any, KD_FALSE));
        const KDuint16 port = PortOf(b);

        // Written by the sender and read by the socket's owner, hence atomic.
        std::atomic<double> sentAt{0};
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Twenty datagrams, 23 ms apart, take about half a second. As 23 is not a multiple of
            // the 10 ms wait below, they arrive at different points of it.
            for (int i = 0; i < 20 && !stop; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(23));
                // Taken before the send, so the measured delay includes the send itself.
                sentAt = velktest::NowMs();
                sendto(fd, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            close(fd);
        });
        std::vector<double> delays;
        const double start = velktest::NowMs();
        while (delays.size() < 20 && velktest::NowMs() - start < 10000) {
            const KDEvent* event = kdWaitEvent(10000000);
            if (!event)
                continue;
            if (event->type == KD_EVENT_SOCKET_READABLE) {
                // Taken before the datagrams are read, so the time for reading them does not count
                // as delay.
                const double now = velktest::NowMs();
                char buf[4];
                KDSockaddr from{};
                // Reads until the socket is empty, because one readable event may stand for
                // several datagrams.
                while (kdSocketRecvFrom(b, buf, sizeof buf, &from) > 0)
                    delays.push_back(now - sentAt.load());
            }
            kdDefaultEvent(event);
        }
        // Lets the sender end early if the loop gave up. The join has to come before the ASSERT
        // below: leaving the function with a thread still joinable would end the process.
        stop = true;
        sender.join();
        ASSERT_EQ(delays.size(), 20u);
        std::sort(delays.begin(), delays.end());
        // Waiting pauses out would give about 2.5 ms in the middle.
        EXPECT_LT(delays[10], 1.5) << "median delay of a datagram";

        // Idle, and with a datagram the owner never reads: mostly asleep.
        KDSocket* a = kdSocketCreate(KD_SOCK_UDP, &g_tags[6]);
        ASSERT_EQ(0, kdSocketBind(a, &any, KD_FALSE));
        // The first round has nothing to read. In the second, one byte is sent to the other
        // socket's port and left there, so that socket stays readable throughout.
        for (const bool unread : {false, true}) {
            SCOPED_TRACE(unread ? "unread datagram" : "idle");
            if (unread) {
                KDSockaddr target = Loopback(port);
                ASSERT_EQ(1, kdSocketSendTo(a, "u", 1, &target));
            }
            const double wall = velktest::NowMs();
            const double cpu = ThreadCpuMs();
            while (velktest::NowMs() - wall < 300) {
                if (const KDEvent* event = kdWaitEvent(10000000))
                    kdDefaultEvent(event);
            }
            // The thread may use less than half of the elapsed time: over 300 ms, under 150 ms of
            // processor time. An owner that spins would use nearly all of it.
            EXPECT_LT(ThreadCpuMs() - cpu, 0.5 * (velktest::NowMs() - wall));
        }
        kdSocketClose(a);
        kdSocketClose(b);
    });
}

TEST(VelkSockets, OneThreadDrivesMoreThanSixtyFourSockets)
{
    RunOnKdThread([] {
        // One hundred tags give each socket its own user pointer; tags[99] belongs to the last
        // one.
        static int tags[100];
        std::vector<KDSocket*> sockets;
        for (int& tag : tags) {
            KDSocket* s = kdSocketCreate(KD_SOCK_UDP, &tag);
            KDSockaddr any = Loopback(0);
            ASSERT_EQ(0, kdSocketBind(s, &any, KD_FALSE));
            sockets.push_back(s);
        }
        // The datagram goes to the hundredth socket, which a poll that stops at 64 would never
        // report.
        KDSockaddr last = Loopback(PortOf(sockets.back()));
        EXPECT_EQ(3, kdSocketSendTo(sockets.front(), "abc", 3, &last));
        // All the sockets are writable too, so the wait filters by type and socket and drops the
        // rest.
        const KDEvent* event = WaitFor(KD_EVENT_SOCKET_READABLE, 3000, sockets.back());
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(&tags[99], event->userptr);
        kdDefaultEvent(event);
        char buf[8] = {};
        KDSockaddr from{};
        EXPECT_EQ(3, kdSocketRecvFrom(sockets.back(), buf, sizeof buf, &from));
        EXPECT_STREQ("abc", buf);
        // The source port must be the one the first socket was bound to, so the sender's address
        // is really passed on.
        EXPECT_EQ(PortOf(sockets.front()), kdNtohs(from.data.sin.port));
        for (KDSocket* s : sockets)
            EXPECT_EQ(0, kdSocketClose(s));
    });
}

TEST(VelkSockets, Ipv6DatagramsCarryTheirAddress)
{
    RunOnKdThread([] {
        KDSockaddr local{};
        local.family = KD_AF_INET6;
        // The port stays zero, so the same address can be bound twice and each socket gets a port
        // of its own.
        ASSERT_EQ(1, kdInetPton(KD_AF_INET6, "::1", local.data.sin6.address));
        KDSocket* a = kdSocketCreate(KD_SOCK_UDP6, &g_tags[0]);
        KDSocket* b = kdSocketCreate(KD_SOCK_UDP6, &g_tags[1]);
        // The skip returns from the lambda only, which is enough because nothing follows it in the
        // test body.
        if (kdSocketBind(a, &local, KD_FALSE) != 0)
            GTEST_SKIP() << "no IPv6 loopback";
        ASSERT_EQ(0, kdSocketBind(b, &local, KD_FALSE));
        // Read back from the socket, because only the system knows the port it chose.
        KDSockaddr target{};
        ASSERT_EQ(0, kdSocketGetName(b, &target));
        EXPECT_EQ(KD_AF_INET6, target.family);
        EXPECT_EQ(2, kdSocketSendTo(a, "v6", 2, &target));
        const KDEvent* event = WaitFor(KD_EVENT_SOCKET_READABLE, 2000, b);
        ASSERT_NE(nullptr, event);
        kdDefaultEvent(event);
        char buf[4] = {};
        KDSockaddr from{};
        EXPECT_EQ(2, kdSocketRecvFrom(b, buf, sizeof buf, &from));
        EXPECT_STREQ("v6", buf);
        char text[KD_INET6_ADDRSTRLEN];
        EXPECT_STREQ("::1", kdInetNtop(KD_AF_INET6, from.data.sin6.address, text, sizeof text));
        kdSocketClose(a);
        kdSocketClose(b);
    });
}

TEST(VelkSockets, TypeOfServiceIsTheQosValueShifted)
{
    RunOnKdThread([] {
        KDSocket* s = kdSocketCreate(KD_SOCK_UDP, &g_tags[0]);
        EXPECT_EQ(0, kdSocketSetQOS(s, 46));
        int tos = 0;
        socklen_t len = sizeof tos;
        // Asks the system through the descriptor, so the check covers the option really set and
        // not just a value the runtime remembers.
        getsockopt(s->fd, IPPROTO_IP, IP_TOS, &tos, &len);
        // The value is shifted left by two bits: 46 * 4 = 184. Reading it back through
        // kdSocketGetQOS undoes the shift.
        EXPECT_EQ(184, tos);
        KDint qos = 0;
        EXPECT_EQ(0, kdSocketGetQOS(s, &qos));
        EXPECT_EQ(46, qos);
        kdSocketClose(s);
    });
}

TEST(VelkAddresses, TextConversions)
{
    KDInAddr in{};
    EXPECT_EQ(1, kdInetAton("10.1.2.3", &in));
    EXPECT_EQ(kdHtonl(0x0A010203), in.s_addr);
    // The result is 0 on failure, and the broadcast address counts as one. The failed calls must
    // leave the earlier value in place, as the conversions below still expect 10.1.2.3.
    EXPECT_EQ(0, kdInetAton("255.255.255.255", &in));
    EXPECT_EQ(0, kdInetAton("not an address", &in));

    char text[40];
    kdSetError(0);
    EXPECT_EQ(nullptr, kdInetNtop(KD_AF_INET, &in, text, 15));
    EXPECT_EQ(KD_ENOSPC, kdGetError());
    EXPECT_STREQ("10.1.2.3", kdInetNtop(KD_AF_INET, &in, text, 16));
    kdSetError(0);
    EXPECT_EQ(nullptr, kdInetNtop(71, &in, text, sizeof text));
    EXPECT_EQ(KD_EAFNOSUPPORT, kdGetError());
    EXPECT_STREQ("10.1.2.3", kdInetNtoa(in));

    KDuint8 v6[16];
    EXPECT_EQ(1, kdInetPton(KD_AF_INET6, "::1", v6));
    // The same rule for IPv6: "::1" needs only 4 bytes, but 39 is too small and 40 is enough.
    EXPECT_EQ(nullptr, kdInetNtop(KD_AF_INET6, v6, text, 39));
    EXPECT_STREQ("::1", kdInetNtop(KD_AF_INET6, v6, text, 40));
    // The failures differ: 0 for text that is no address, -1 for an unknown family or a missing
    // destination.
    EXPECT_EQ(0, kdInetPton(KD_AF_INET, "1.2.3", v6));
    EXPECT_EQ(-1, kdInetPton(71, "1.2.3.4", v6));
    EXPECT_EQ(-1, kdInetPton(KD_AF_INET, "1.2.3.4", nullptr));
}

class VelkNameLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers from fixed names instead of the network: three addresses in a known order, one
        // address held back until s_release is set, and an error for any other host. Addresses are
        // pushed in network order.
        velk::seams::SetResolver([](const std::string& host, std::vector<uint32_t>* out) {
            if (host == "three.test") {
                for (uint32_t a : {0x0A000001u, 0x0A000002u, 0x0A000003u})
                    out->push_back(htonl(a));
                return 0;
            }
            if (host == "slow.test") {
                // Holds the lookup here until the test lets it go, so a cancel is certain to come
                // before the result. A test that uses this name has to set s_release in the end.
                while (!s_release)
                    kdUSleep(1000);
                out->push_back(htonl(0x0A000009u));
                return 0;
            }
            return static_cast<int>(KD_EHOST_NOT_FOUND);
        });
    }
    // An empty function takes the replacement out again, so later lookups go to the system.
    void TearDown() override { velk::seams::SetResolver({}); }

    // Static, so the resolver can read it without a capture, and it still exists if a lookup
    // outlasts its test.
    static std::atomic<bool> s_release;
};
std::atomic<bool> VelkNameLookup::s_release{false};

TEST_F(VelkNameLookup, EveryAddressIsOneEventWithMoreFlags)
{
    RunOnKdThread([] {
        ASSERT_EQ(0, kdNameLookup(KD_AF_INET, "three.test", &g_tags[4]));
        std::vector<int> more;
        std::vector<uint32_t> addresses;
        while (more.size() < 3) {
            const KDEvent* event = WaitFor(KD_EVENT_NAME_LOOKUP_COMPLETE);
            ASSERT_NE(nullptr, event);
            EXPECT_EQ(&g_tags[4], event->userptr);
            EXPECT_EQ(0, event->data.namelookup.error);
            EXPECT_EQ(20, event->data.namelookup.resultlen);
            EXPECT_EQ(KD_AF_INET, event->data.namelookup.result->family);
            // The address is copied out before the event is given back.
            addresses.push_back(kdNtohl(event->data.namelookup.result->data.sin.address));
            more.push_back(event->data.namelookup.more);
            kdDefaultEvent(event);
        }
        // Each event tells whether others follow, so three addresses give 1, 1, 0, in the
        // resolver's order.
        EXPECT_EQ((std::vector<int>{1, 1, 0}), more);
        EXPECT_EQ((std::vector<uint32_t>{0x0A000001u, 0x0A000002u, 0x0A000003u}), addresses);
    });
}

TEST_F(VelkNameLookup, UnknownHostGivesOneErrorEvent)
{
    RunOnKdThread([] {
        ASSERT_EQ(0, kdNameLookup(KD_AF_INET, "nowhere.test", &g_tags[4]));
        const KDEvent* event = WaitFor(KD_EVENT_NAME_LOOKUP_COMPLETE);
        ASSERT_NE(nullptr, event);
        EXPECT_EQ(KD_EHOST_NOT_FOUND, event->data.namelookup.error);
        EXPECT_EQ(0, event->data.namelookup.resultlen);
        // An error event carries no result, so a handler has to look at the error before it
        // follows the pointer.
        EXPECT_EQ(nullptr, event->data.namelookup.result);
        EXPECT_EQ(0, event->data.namelookup.more);
        kdDefaultEvent(event);
        EXPECT_EQ(nullptr, WaitFor(KD_EVENT_NAME_LOOKUP_COMPLETE, 30));
    });
}

TEST_F(VelkNameLookup, OnlyIpv4AndCancelledLookupsPostNothing)
{
    RunOnKdThread([] {
        kdSetError(0);
        // The resolver knows this host, so the refusal is due to the address family alone, and it
        // comes from the call itself rather than in an event.
        EXPECT_EQ(-1, kdNameLookup(KD_AF_INET6, "three.test", &g_tags[4]));
        EXPECT_EQ(KD_EINVAL, kdGetError());
        // Cleared before the lookup starts; a value left over from an earlier run would let it
        // finish before the cancel.
        s_release = false;
        ASSERT_EQ(0, kdNameLookup(KD_AF_INET, "slow.test", &g_tags[5]));
        kdNameLookupCancel(&g_tags[5]);
        // Only now can the resolver return its address. The lookup has been cancelled by its user
        // pointer, so the late result must not become an event within the 50 ms.
        s_release = true;
        EXPECT_EQ(nullptr, WaitFor(KD_EVENT_NAME_LOOKUP_COMPLETE, 50));
    });
}

// Uses no fixture, so the system's resolver answers instead of the replacement.
TEST(VelkNameLookupSystem, LocalhostResolvesThroughTheSystem)
{
    RunOnKdThread([] {
        ASSERT_EQ(0, kdNameLookup(KD_AF_INET, "localhost", &g_tags[6]));
        const KDEvent* event = WaitFor(KD_EVENT_NAME_LOOKUP_COMPLETE, 5000);
        ASSERT_NE(nullptr, event);
        // Stops here on an error, because the result pointer would be null and the next line
        // follows it.
        ASSERT_EQ(0, event->data.namelookup.error);
        EXPECT_EQ(kdHtonl(0x7F000001), event->data.namelookup.result->data.sin.address);
        kdDefaultEvent(event);
        // Called when no lookup is pending any more, with null instead of a user pointer; it has
        // to return normally.
        kdNameLookupCancel(nullptr);
    });
}

}  // namespace
