// Port pairs: two UDP sockets per channel, the receive thread that hands datagrams of the peer to
// the engine, the engine's send callback, the opening packets, and the optional tunnel library
// that takes the place of the system's sockets.
#include "media/common/MediaSettings.h"
#include "media/common/TunnelFunctions.h"
#include "media/video/VideoLibrary.h"
#include "platform/tnlapi/tnlapi.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mmv {

// The tunnel's functions; written by MMVInitTunnel and MMVExit only, read without lock.
struct Tunnel : mediacommon::TunnelFunctions
{
    void* handle = nullptr;
    void* loaded = nullptr;  // the library loaded last, unloaded by MMVExit
};

namespace {

Tunnel g_tunnel;
constexpr int kReceiveBuffer = 4096;

bool tunnelled()
{
    return g_tunnel.handle != nullptr;
}

void forgetTunnel()
{
    void* loaded = g_tunnel.loaded;
    g_tunnel = Tunnel{};
    g_tunnel.loaded = loaded;
}

TnlSockaddr toTnl(const sockaddr_in& a)
{
    TnlSockaddr t{};
    t.family = TNL_AF_INET;
    t.port = a.sin_port;
    t.addr = a.sin_addr.s_addr;
    return t;
}

sockaddr_in fromKey(uint64_t key)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = static_cast<uint32_t>(key >> 16);
    a.sin_port = static_cast<uint16_t>(key & 0xFFFF);
    return a;
}

void setBuffers(int fd, int size, const char* sndTrace, const char* rcvTrace)
{
    if (tunnelled()) {
        if (g_tunnel.setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, 4) == -1)
            MMV_TRACE(sndTrace, errno);
        if (g_tunnel.setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, 4) == -1)
            MMV_TRACE(rcvTrace, errno);
        return;
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0)
        MMV_TRACE(sndTrace, errno);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
        MMV_TRACE(rcvTrace, errno);
}

// Opens and binds one socket; -1 on failure.
int openOne(const sockaddr_in& local, int bufferSize, bool rtp)
{
    const bool tn = tunnelled();
    int fd = tn ? g_tunnel.socket(TNL_AF_INET, TNL_SOCK_DGRAM, IPPROTO_UDP)
                : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0 || (tn && fd == 0)) {
        MMV_TRACE(
            rtp ? (tn ? "------Failed to call MMV_TCSocket(rtp):%d" : "------Failed to call socket(rtp):%d")
                : (tn ? "------Failed to call MMV_TCSocket(rtcp):%d"
                      : "------Failed to call socket(rtcp):%d"),
            tn ? errno : errno);
        return -1;
    }
    if (rtp)
        setBuffers(fd, bufferSize, "------Failed to call setsockopt(rtp:sndbuf):%d",
                   "------Failed to call setsockopt(rtp:rcvbuf):%d");
    else
        setBuffers(fd, bufferSize, "------Failed to call setsockopt(rtcp:sndbuf):%d",
                   "------Failed to call setsockopt(rtcp:rcvbuf):%d");
    int r;
    if (tn) {
        const TnlSockaddr a = toTnl(local);
        r = g_tunnel.bind(fd, &a, 16);
    } else {
        r = ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    if (r != 0) {
        MMV_TRACE(
            rtp ? (tn ? "------Failed to call MMV_TCBind(rtp):%d" : "------Failed to call bind(rtp):%d")
                : (tn ? "------Failed to call MMV_TCBind(rtcp):%d" : "------Failed to call bind(rtcp):%d"),
            tn ? errno : errno);
        if (tn) {
            if (g_tunnel.close)
                g_tunnel.close(fd);
        } else {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

// Waits up to 5 ms until one of the sockets is readable (or writable); bit 1 RTP, bit 2 RTCP.
// -1 when the tunnel lacks its readiness function.
int waitReady(const PortPair& pair, bool write)
{
    const short events = write ? POLLOUT : POLLIN;
    if (tunnelled()) {
        if (!g_tunnel.select)
            return -1;
        TnlFdSet set{};
        auto add = [&](int fd) {
            if (fd > 0 && fd < TNL_FD_MAX)
                set.words[fd / 32] |= 0x80000000u >> (fd % 32);
        };
        auto has = [&](int fd) {
            return fd > 0 && fd < TNL_FD_MAX && (set.words[fd / 32] & (0x80000000u >> (fd % 32)));
        };
        add(pair.rtpSocket);
        add(pair.rtcpSocket);
        const TnlTimeval timeout{0, 5000};
        // The tunnel's select counts descriptors as the system's does: the highest one + 1.
        const int count = std::max(pair.rtpSocket, pair.rtcpSocket) + 1;
        const int n =
            g_tunnel.select(count, write ? nullptr : &set, write ? &set : nullptr, nullptr, &timeout);
        if (n <= 0)
            return 0;
        return (has(pair.rtpSocket) ? 1 : 0) | (has(pair.rtcpSocket) ? 2 : 0);
    }
    pollfd fds[2] = {{pair.rtpSocket, events, 0}, {pair.rtcpSocket, events, 0}};
    const int n = ::poll(fds, 2, 5);
    if (n <= 0)
        return 0;
    return ((fds[0].revents & events) ? 1 : 0) | ((fds[1].revents & events) ? 2 : 0);
}

// Receives one datagram; its length, or 0 when nothing came, it was cut off by the buffer or it
// came from another source than `expected`.
int receiveOne(PortPair& pair, int fd, uint8_t* buffer, uint64_t expected)
{
    sockaddr_in from{};
    int n;
    if (tunnelled()) {
        if (!g_tunnel.recvfrom)
            return 0;
        TnlSockaddr t{};
        int len = 16;
        n = g_tunnel.recvfrom(fd, buffer, kReceiveBuffer, 0, &t, &len);
        from.sin_addr.s_addr = t.addr;
        from.sin_port = t.port;
    } else {
        socklen_t len = sizeof from;
        // MSG_TRUNC answers the whole datagram's length, so one longer than the buffer is seen.
        n = static_cast<int>(::recvfrom(fd, buffer, kReceiveBuffer, MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &len));
    }
    if (n <= 0)
        return 0;
    if (n > kReceiveBuffer || addressKey(from.sin_addr.s_addr, from.sin_port) != expected) {
        ++pair.foreignDropped;
        return 0;
    }
    return n;
}

void receiveStep(PortPair& pair, uint8_t* buffer)
{
    const int ready = waitReady(pair, false);
    if (ready < 0) {
        ::usleep(1000);
        return;
    }
    if (ready & 1) {
        const int n = receiveOne(pair, pair.rtpSocket, buffer, pair.remoteRtp.load());
        if (n > 0) {
            Channel* c = pair.channel.load();
            if (c) {
                TSVoice_PushMediaPacket(pair.engineChannel.load(), TS_PACKET_RTP, buffer, n);
                ++pair.pushed;
            } else if (!pair.firstEarlyTraced && n >= 8) {
                pair.firstEarlyTraced = true;
                const unsigned long seq = (static_cast<unsigned long>(buffer[2]) << 8) | buffer[3];
                const unsigned long ts = (static_cast<unsigned long>(buffer[4]) << 24) |
                                         (static_cast<unsigned long>(buffer[5]) << 16) |
                                         (static_cast<unsigned long>(buffer[6]) << 8) | buffer[7];
                MMV_TRACE("------First video rtp(%lu,%lu)", seq, ts);
            }
        }
    }
    if ((ready & 2) && pair.rtcpSocket >= 0) {
        const int n = receiveOne(pair, pair.rtcpSocket, buffer, pair.remoteRtcp.load());
        if (n > 0 && pair.channel.load()) {
            TSVoice_PushMediaPacket(pair.engineChannel.load(), TS_PACKET_RTCP, buffer, n);
            ++pair.pushed;
        }
    }
}

void receiveThread(PortPair* pair)
{
    MMV_TRACE("------RecvVideoData(%p)", static_cast<void*>(pair));
    setEvent(*pair);
    std::vector<uint8_t> buffer(kReceiveBuffer);
    while (!pair->stop.load()) {
        const int32_t state = pair->state.load();
        if (state == -1) {
            pair->state = 0;
            setEvent(*pair);
        } else if (state == 1) {
            receiveStep(*pair, buffer.data());
        } else {
            ::usleep(20000);
        }
    }
    MMV_TRACE("------RecvVideoData()");
    pair->threadEnded = true;
    setEvent(*pair);
}

int sendTo(int fd, const uint8_t* data, int32_t length, uint64_t key)
{
    const sockaddr_in to = fromKey(key);
    if (tunnelled()) {
        const TnlSockaddr t = toTnl(to);
        return g_tunnel.sendto(fd, data, length, 0, &t, 16);
    }
    return static_cast<int>(::sendto(fd, data, static_cast<size_t>(length), 0,
                                     reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

void closeFd(int& fd)
{
    if (fd < 0)
        return;
    if (tunnelled()) {
        if (g_tunnel.close)
            g_tunnel.close(fd);
    } else {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    fd = -1;
}

}  // namespace

uint64_t addressKey(uint32_t address, uint16_t port)
{
    return (static_cast<uint64_t>(address) << 16) | port;
}

void setRemote(PortPair& pair, uint32_t address, uint16_t hostPort)
{
    pair.remoteRtp = addressKey(address, htons(hostPort));
    pair.remoteRtcp = addressKey(address, htons(static_cast<uint16_t>(hostPort + 1)));
}

uint32_t parseAddress(const char* text)
{
    in_addr a{};
    if (!text || ::inet_pton(AF_INET, text, &a) != 1)
        return 0xFFFFFFFFu;
    return a.s_addr;
}

bool openSocket(PortPair& pair)
{
    MMV_TRACE("---OpenSocket(%p,%p)", static_cast<void*>(&pair), g_tunnel.handle);
    pair.rtpSocket = -1;
    pair.rtcpSocket = -1;
    pair.stop = false;
    pair.signaled = false;
    pair.channel = nullptr;
    pair.state = 0;
    if (tunnelled() && (!g_tunnel.socket || !g_tunnel.setsockopt || !g_tunnel.ioctl || !g_tunnel.bind))
        return false;
    pair.rtpSocket = openOne(pair.localRtp, 40960, true);
    if (pair.rtpSocket < 0)
        return false;
    pair.rtcpSocket = openOne(pair.localRtcp, 8192, false);
    pair.threadEnded = false;
    try {
        pair.thread = std::thread(receiveThread, &pair);
    } catch (...) {
        pair.threadEnded = true;
        MMV_TRACE("------Failed to call CreateThread(RecvVideoData):%d", errno);
        return false;
    }
    waitEvent(pair, 1000);
    MMV_TRACE("---OpenSocket(%d,%d)", pair.rtpSocket, pair.rtcpSocket);
    pair.state = 1;
    return true;
}

bool closeSocket(PortPair& pair)
{
    MMV_TRACE("---CloseSocket(%p,%p)", static_cast<void*>(&pair), g_tunnel.handle);
    pair.stop = true;
    if (pair.thread.joinable()) {
        // The thread is asked to stop and waited for; it is never killed. When it does not end in
        // time, the sockets and the record it uses stay as they are (the caller keeps the record).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (!pair.threadEnded.load() && std::chrono::steady_clock::now() < deadline)
            waitEvent(pair, 20);
        if (!pair.threadEnded.load()) {
            MMV_TRACE("------Timeout to call WaitForSingleObject(RecvVideoData:%p)",
                      static_cast<void*>(&pair));
            pair.thread.detach();
            return false;
        }
        pair.thread.join();
    }
    closeFd(pair.rtpSocket);
    closeFd(pair.rtcpSocket);
    MMV_TRACE("---CloseSocket(%llu,%llu)", static_cast<unsigned long long>(pair.pushed.load()),
              static_cast<unsigned long long>(pair.foreignDropped.load()));
    return true;
}

void attach(PortPair& pair, Channel* channel)
{
    pair.engineChannel = channel ? channel->engineId : 0;
    pair.channel = channel;
}

bool reset(PortPair& pair)
{
    if (pair.threadEnded.load()) {
        pair.channel = nullptr;
        return true;
    }
    pair.signaled = false;
    pair.state = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    while (pair.state.load() == -1 && std::chrono::steady_clock::now() < deadline)
        waitEvent(pair, 20);
    const bool acknowledged = pair.state.load() != -1;
    // Until acknowledged the thread may still push to the engine channel; it reads the id, never
    // the channel record, so the channel may go on closing either way.
    pair.channel = nullptr;
    return acknowledged;
}

int32_t sendCallback(void* user, int32_t kind, const uint8_t* data, int32_t length, int32_t)
{
    PortPair* pair = static_cast<PortPair*>(user);
    if (!pair || !data || length <= 0)
        return 0;
    if (tunnelled() && (!g_tunnel.sendto || !g_tunnel.select))
        return 0;
    const int ready = waitReady(*pair, true);
    if (ready <= 0)
        return 0;
    if (kind == TS_PACKET_RTP)
        return (ready & 1) ? sendTo(pair->rtpSocket, data, length, pair->remoteRtp.load()) : 0;
    if (kind == TS_PACKET_RTCP)
        return (ready & 2) ? sendTo(pair->rtcpSocket, data, length, pair->remoteRtcp.load()) : 0;
    return 0;
}

void sendOpeningPacket(PortPair& pair)
{
    uint8_t packet[20] = {0x80, 0x7F};
    sendCallback(&pair, TS_PACKET_RTP, packet, sizeof packet, 0);
}

void unloadTunnel()
{
    void* loaded = g_tunnel.loaded;
    g_tunnel = Tunnel{};
    if (loaded)
        ::dlclose(loaded);
}

}  // namespace mmv

using namespace mmv;

extern "C" {

int32_t MMVPreOpen(MMVPairHandle* out, MMVPortRequest* request)
{
    MMV_TRACE("MMVPreOpen(%p,%p)", static_cast<void*>(out), static_cast<void*>(request));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (request) {
        MMV_TRACE("---Params");
        MMV_TRACE("------Addr(%s,%d)", request->address ? request->address : "", request->port);
        MMV_TRACE("------Range(%d)", static_cast<int>(request->range & 0xFFFF));
        MMV_TRACE("---Params");
    }
    if (!library().started && !tunnelled())
        return MMV_NOT_INITIALIZED;
    if (!out)
        return MMV_BAD_PARAM;
    *out = nullptr;
    if (!request)
        return MMV_BAD_PARAM;
    PortPair* pair = new (std::nothrow) PortPair;
    if (!pair)
        return MMV_NO_MEMORY;
    const uint32_t address = parseAddress(request->address);
    const uint16_t range = static_cast<uint16_t>(request->range & 0xFFFF);
    bool found = false;
    uint16_t port = 0;
    for (uint16_t offset = 0; offset < range; offset = static_cast<uint16_t>(offset + 2)) {
        port = static_cast<uint16_t>(request->port + offset);
        pair->localRtp = fromKey(addressKey(address, htons(port)));
        pair->localRtcp = fromKey(addressKey(address, htons(static_cast<uint16_t>(port + 1))));
        if (openSocket(*pair)) {
            found = true;
            break;
        }
        if (!closeSocket(*pair))
            return MMV_FAILED;  // a thread that did not end keeps its record
        if (offset > 0xFFFF - 2)
            break;
    }
    if (!found) {
        lock.release();
        if (closeSocket(*pair))
            delete pair;
        return MMV_FAILED;
    }
    request->port = port;
    *out = pair;
    lock.release();
    MMV_TRACE("MMVPreOpen(%p,%d)", static_cast<void*>(pair), port);
    return MMV_OK;
}

int32_t MMVPostClose(MMVPairHandle handle)
{
    MMV_TRACE("MMVPostClose(%p)", handle);
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started && !tunnelled())
        return MMV_NOT_INITIALIZED;
    if (!handle)
        return MMV_BAD_PARAM;
    PortPair* pair = static_cast<PortPair*>(handle);
    if (closeSocket(*pair))
        delete pair;
    MMV_TRACE("MMVPostClose()");
    return MMV_OK;
}

int32_t MMVModifyTrans(MMVHandle handle, const MMVTransParams* trans)
{
    MMV_TRACE("MMVModifyTrans(%p,%p)", handle, static_cast<const void*>(trans));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    if (!handle)
        return MMV_BAD_HANDLE;
    if (!trans)
        return MMV_BAD_PARAM;
    Channel& c = *static_cast<Channel*>(handle);
    PortPair& pair = *c.pair;
    uint32_t address = static_cast<uint32_t>(pair.remoteRtp.load() >> 16);
    uint16_t port = ntohs(static_cast<uint16_t>(pair.remoteRtp.load() & 0xFFFF));
    bool changed = false;
    if (trans->flags & MMV_TRANS_ADDRESS) {
        address = parseAddress(trans->remoteAddress);
        changed = true;
    }
    if (trans->flags & MMV_TRANS_PORT) {
        port = trans->remotePort;
        changed = true;
    }
    if (changed) {
        setRemote(pair, address, port);
        if (c.running.load() != 0) {
            stopChannel(c);
            startChannel(c);
        }
    }
    MMV_TRACE("MMVModifyTrans()");
    return MMV_OK;
}

int32_t MMVInitTunnel(const char* name, int32_t enable)
{
    MMV_TRACE("MMVInitTunnel(%s,%d)", name ? name : "", enable);
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    forgetTunnel();
    if (name && enable) {
        // Always the file beside this library, never a search path.
        std::string folder = library().folder;
        if (folder.empty())
            folder = mediacommon::libraryFolder(reinterpret_cast<const void*>(&MMVInitTunnel));
        const std::string path = folder + "libtnlapi.so";
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            MMV_TRACE("---Failed to call LoadLibrary(%s):%s", path.c_str(), ::dlerror());
            return MMV_FAILED;
        }
        g_tunnel.loaded = handle;
        mediacommon::resolveTunnelFunctions(handle, g_tunnel);
        g_tunnel.handle = handle;
    }
    lock.release();
    MMV_TRACE("MMVInitTunnel(%p)", g_tunnel.handle);
    return MMV_OK;
}

}  // extern "C"
