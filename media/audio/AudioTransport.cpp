// The channel's two UDP sockets, the port pair search before a call, the type-of-service mark, and
// the optional tunnel library that takes the place of the system's socket calls.
#include "media/audio/AudioLibrary.h"
#include "media/common/MediaSettings.h"
#include "media/common/TunnelFunctions.h"
#include "platform/tnlapi/tnlapi.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace audio {

namespace {

// The tunnel's functions; written by MMAInitTunnel and MMAExit only, read without lock while no
// channel is open.
struct Tunnel : mediacommon::TunnelFunctions
{
    // This pointer alone decides whether the tunnel or the system calls are used. It can be set
    // while single functions are still null, so callers check the ones they need.
    void* handle = nullptr;
};
Tunnel g_tunnel;

bool tunnelled()
{
    return g_tunnel.handle != nullptr;
}

// Port and address are copied as they stand, already in network byte order; converting them again
// would swap them.
TnlSockaddr toTnl(const sockaddr_in& a)
{
    TnlSockaddr t{};
    t.family = TNL_AF_INET;
    t.port = a.sin_port;
    t.addr = a.sin_addr.s_addr;
    return t;
}

// A descriptor has to go back to the side that created it. Negative values are ignored, so callers
// may pass the result of a failed open.
void closeOne(int fd)
{
    if (fd < 0)
        return;
    if (tunnelled()) {
        if (g_tunnel.close)
            g_tunnel.close(fd);
    } else {
        ::close(fd);
    }
}

int bindOne(int fd, const sockaddr_in& a)
{
    if (tunnelled()) {
        const TnlSockaddr t = toTnl(a);
        return g_tunnel.bind(fd, &t, 16);
    }
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

int newSocket()
{
    if (tunnelled()) {
        const int fd = g_tunnel.socket(TNL_AF_INET, TNL_SOCK_DGRAM, IPPROTO_UDP);
        // The tunnel's 0 counts as failure too and is folded into -1, so callers need only test
        // for a negative value.
        return fd > 0 ? fd : -1;
    }
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

// Creates, configures and binds one socket of the channel; -1 on failure (traced).
int openChannelSocket(const sockaddr_in& local, int reuse, int tos)
{
    const bool tn = tunnelled();
    const int fd = newSocket();
    if (fd < 0) {
        MMA_TRACE(tn ? "---Failed to call MMA_TCSocket():%d" : "---Failed to call socket():%d", errno);
        return -1;
    }
    if (tn) {
        if (g_tunnel.setsockopt(fd, 0xFFFF, 4, &reuse, 4) == -1)
            MMA_TRACE("---Failed to call MMA_TCSetSockOpt():%d", errno);
        // receivePacket passes the tunnel no flag against waiting, so non-blocking mode has to be
        // set on the socket itself.
        uint32_t on = 1;
        if (g_tunnel.ioctl(fd, TNL_FIONBIO, &on) == -1)
            MMA_TRACE("---Failed to call MMA_TCIoctl():%d", errno);
    } else {
        // The type of service goes on this socket only; no machine-wide setting is changed.
        if (tos >= 1 && tos <= 63) {
            // The setting is a six-bit code that sits in the upper bits of the type-of-service
            // byte: 46 becomes 184. Values outside 1 to 63 leave the socket unmarked.
            const int value = tos << 2;
            if (::setsockopt(fd, IPPROTO_IP, IP_TOS, &value, sizeof value) != 0)
                MMA_TRACE("---Failed to call setsockopt(IP_TOS):%d", errno);
        }
        // Address reuse has to be set before the bind below to have an effect on it. A failed
        // option is only traced; the socket is still used.
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
            MMA_TRACE("---Failed to call setsockopt():%d", errno);
        // The present flags are read first and kept, since F_SETFL replaces the whole set.
        const int flags = ::fcntl(fd, F_GETFL, 0);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
            MMA_TRACE("---Failed to call ioctlsocket():%d", errno);
    }
    // A failed bind is fatal, unlike a failed option. The descriptor is closed here because the
    // caller gets only -1 and could not release it.
    if (bindOne(fd, local) != 0) {
        MMA_TRACE(tn ? "---Failed to call MMA_TCBind():%d" : "---Failed to call bind():%d", errno);
        closeOne(fd);
        return -1;
    }
    return fd;
}

void traceMissing(const char* exportName)
{
    MMA_TRACE("---Failed to GetProcAddress of %s:%d", exportName, 0);
}

}  // namespace

// Accepts dotted IPv4 text only; host names are not resolved. `out` is overwritten even on
// failure, with family and port set.
bool parseAddress(const char* text, uint16_t port, sockaddr_in& out)
{
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return text && inet_pton(AF_INET, text, &out.sin_addr) == 1;
}

// The RTP socket decides the result. The RTCP socket may stay at -1 with true returned, and the
// send, receive, wait and close functions all accept that value.
bool openSockets(Channel& c)
{
    if (tunnelled() && !(g_tunnel.socket && g_tunnel.setsockopt && g_tunnel.ioctl && g_tunnel.bind))
        return false;
    // The tunnel's sockets keep address reuse off, as the tunnel expects.
    c.rtpSocket = openChannelSocket(c.localRtp, tunnelled() ? 0 : 1, c.tos);
    if (c.rtpSocket < 0)
        return false;
    // The type of service 0 is outside the marked range, so only the RTP socket carries the mark.
    c.rtcpSocket = openChannelSocket(c.localRtcp, 0, 0);
    return true;
}

// Setting both fields to -1 makes a second call harmless and keeps a reused descriptor number from
// being closed by mistake.
void closeSockets(Channel& c)
{
    closeOne(c.rtpSocket);
    closeOne(c.rtcpSocket);
    c.rtpSocket = c.rtcpSocket = -1;
}

int sendPacket(int fd, const uint8_t* data, int length, const sockaddr_in& to)
{
    if (fd < 0)
        return -1;
    if (tunnelled()) {
        if (!g_tunnel.sendto)
            return -1;
        const TnlSockaddr t = toTnl(to);
        return g_tunnel.sendto(fd, data, length, 0, &t, 16);
    }
    return static_cast<int>(::sendto(fd, data, static_cast<size_t>(length), 0,
                                     reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

// Returns the byte count, or a negative value when nothing was read. `from` is cleared first, so
// no sender of an earlier packet remains in it.
int receivePacket(int fd, uint8_t* buffer, int capacity, sockaddr_in& from)
{
    if (fd < 0)
        return -1;
    from = sockaddr_in{};
    if (tunnelled()) {
        if (!g_tunnel.recvfrom)
            return -1;
        TnlSockaddr t{};
        int len = 16;
        const int n = g_tunnel.recvfrom(fd, buffer, capacity, 0, &t, &len);
        from.sin_family = AF_INET;
        from.sin_port = t.port;
        from.sin_addr.s_addr = t.addr;
        return n;
    }
    // MSG_DONTWAIT keeps this call from blocking even if setting O_NONBLOCK failed when the socket
    // was opened.
    socklen_t len = sizeof from;
    return static_cast<int>(::recvfrom(fd, buffer, static_cast<size_t>(capacity), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &len));
}

// Returns nothing about readiness, so the caller must simply try to receive. Tunnel descriptors
// are not given to poll; there the wait is a sleep of at most 5 ms, so a request for 20 ms returns
// after about 5.
void waitReadable(const Channel& c, int ms)
{
    if (tunnelled() || c.rtpSocket < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5)));
        return;
    }
    // RTP stands first so that a count of 1 leaves out a missing RTCP socket.
    pollfd fds[2] = {{c.rtpSocket, POLLIN, 0}, {c.rtcpSocket, POLLIN, 0}};
    ::poll(fds, c.rtcpSocket >= 0 ? 2 : 1, ms);
}

void unloadTunnel()
{
    if (g_tunnel.handle)
        dlclose(g_tunnel.handle);
    // The function pointers lead into the unloaded library and must go with the handle. Tunnel
    // sockets have to be closed before this, because closeOne afterwards uses the system's close.
    g_tunnel = Tunnel{};
}

}  // namespace audio

using namespace audio;

extern "C" {

int32_t MMAInitTunnel(const char* name, int32_t enable)
{
    MMA_TRACE("MMAInitTunnel(%s,%d)", name ? name : "", enable);
    // A library bound before stays loaded: channels opened over it may still hold its sockets.
    void* earlier = g_tunnel.handle;
    // Cleared before loading, so a failed load or a call with `enable` 0 leaves the system's
    // sockets in use.
    g_tunnel = Tunnel{};
    (void)earlier;
    if (name && enable) {
        // Always the file beside this library, never a search path: the name is only traced.
        const std::string folder = mediacommon::libraryFolder(reinterpret_cast<const void*>(&MMAInitTunnel));
        const std::string path = folder + "libtnlapi.so";
        // An empty folder must not reach dlopen: the bare file name would make it look through the
        // search path.
        void* handle = folder.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            MMA_TRACE("---Failed to call LoadLibrary(%s):%d", path.c_str(), errno);
            return MMA_FAILED;
        }
        g_tunnel.handle = handle;
        // Missing exports are traced and do not fail the call; openSockets and MMAPreOpen test the
        // functions they depend on.
        mediacommon::resolveTunnelFunctions(handle, g_tunnel, &traceMissing);
    }
    MMA_TRACE("MMAInitTunnel(%p)", g_tunnel.handle);
    return MMA_OK;
}

// Probes for two neighbouring free ports, RTP and the one above it. `port` is both the start and,
// on success only, the answer. Port 5000 with range 4 tries 5000/5001, then 5002/5003; a range of
// 0 or less fails without a try. The pair is not held: openSockets binds its own sockets later.
int32_t MMAPreOpen(void* context, MMAPortRequest* ports)
{
    MMA_TRACE("MMAPreOpen(%p,%p)", context, static_cast<void*>(ports));
    if (!ports)
        return MMA_BAD_PARAM;
    MMA_TRACE("---Params: local(%s,%d) range(%d)", ports->localAddress ? ports->localAddress : "",
              ports->port, ports->range);
    if (tunnelled() && !(g_tunnel.socket && g_tunnel.bind && g_tunnel.close)) {
        MMA_TRACE("---MMA_TCSocket||MMA_TCBind||MMA_TCClose is null");
        return MMA_FAILED;
    }
    sockaddr_in a{};
    if (!parseAddress(ports->localAddress, 0, a))
        return MMA_FAILED;
    // The search ends at the last port: a pair never wraps past 65535.
    for (int32_t offset = 0; offset < ports->range; offset += 2) {
        const int32_t rtp = ports->port + offset;
        if (rtp + 1 > 65535)
            break;
        // Both sockets are open together, so a pair is accepted only if its two ports can be bound
        // at the same time.
        const int first = newSocket();
        const int second = newSocket();
        bool ok = first >= 0 && second >= 0;
        if (ok) {
            a.sin_port = htons(static_cast<uint16_t>(rtp));
            ok = bindOne(first, a) == 0;
        }
        if (ok) {
            a.sin_port = htons(static_cast<uint16_t>(rtp + 1));
            ok = bindOne(second, a) == 0;
        }
        // Closed on every path, found or not, before the next pair is tried.
        closeOne(first);
        closeOne(second);
        if (ok) {
            ports->port = static_cast<uint16_t>(rtp);
            MMA_TRACE("MMAPreOpen(%p,%s,%d)", context, ports->localAddress, ports->port);
            return MMA_OK;
        }
    }
    return MMA_FAILED;
}

}  // extern "C"
