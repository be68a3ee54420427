// The VPN socket library's calls over BSD sockets. Descriptors are the system's own (never 0: a
// descriptor 0 is moved up). A table of pending and failed connects gives tnl_select the readiness
// rules of the library: a connect that fails is reported in the error set and never as writable.
#include "platform/tnlapi/tnlapi.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

thread_local int t_error = 0;

enum class ConnectState { Connecting, Failed };
std::mutex g_mutex;
std::map<int, ConnectState> g_connects;

int Fail(int error)
{
    t_error = error;
    return -1;
}

bool ToSystem(const TnlSockaddr* in, int len, sockaddr_in& out)
{
    if (!in || len < int(sizeof(TnlSockaddr)) || in->family != TNL_AF_INET)
        return false;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = in->port;
    out.sin_addr.s_addr = in->addr;
    return true;
}

void FromSystem(const sockaddr_in& in, TnlSockaddr* out)
{
    std::memset(out, 0, sizeof *out);
    out->family = TNL_AF_INET;
    out->port = in.sin_port;
    out->addr = in.sin_addr.s_addr;
}

bool InSet(const TnlFdSet* set, int fd)
{
    return set && (set->words[fd / 32] & (1u << (31 - fd % 32)));
}

void AddToSet(TnlFdSet* set, int fd)
{
    set->words[fd / 32] |= 1u << (31 - fd % 32);
}

}  // namespace

extern "C" {

int tnl_socket(int family, int type, int protocol)
{
    if (family != TNL_AF_INET)
        return Fail(EAFNOSUPPORT);
    int kind = type == TNL_SOCK_STREAM ? SOCK_STREAM : type == TNL_SOCK_DGRAM ? SOCK_DGRAM : -1;
    if (kind < 0)
        return Fail(EINVAL);
    int fd = socket(AF_INET, kind | SOCK_CLOEXEC, protocol);
    if (fd == 0) {
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        close(fd);
        fd = moved;
    }
    if (fd < 0)
        return Fail(errno);
    if (fd >= TNL_FD_MAX) {
        close(fd);
        return Fail(EMFILE);
    }
    return fd;
}

int tnl_bind(int fd, const TnlSockaddr* addr, int len)
{
    sockaddr_in sa;
    if (!ToSystem(addr, len, sa))
        return Fail(EINVAL);
    return bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : Fail(errno);
}

int tnl_connect(int fd, const TnlSockaddr* addr, int len)
{
    sockaddr_in sa;
    if (!ToSystem(addr, len, sa))
        return Fail(EINVAL);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return 0;
    int error = errno;
    std::lock_guard<std::mutex> hold(g_mutex);
    g_connects[fd] = error == EINPROGRESS ? ConnectState::Connecting : ConnectState::Failed;
    return Fail(error);
}

int tnl_send(int fd, const void* buffer, int len, int flags)
{
    ssize_t n = send(fd, buffer, len < 0 ? 0 : size_t(len), flags | MSG_NOSIGNAL);
    return n < 0 ? Fail(errno) : int(n);
}

int tnl_recv(int fd, void* buffer, int len, int flags)
{
    ssize_t n = recv(fd, buffer, len < 0 ? 0 : size_t(len), flags);
    return n < 0 ? Fail(errno) : int(n);
}

#ifndef TNLAPI_WITHOUT_SENDTO
int tnl_sendto(int fd, const void* buffer, int len, int flags, const TnlSockaddr* to, int tolen)
{
    sockaddr_in sa;
    if (!ToSystem(to, tolen, sa))
        return Fail(EINVAL);
    ssize_t n = sendto(fd, buffer, len < 0 ? 0 : size_t(len), flags | MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n < 0 ? Fail(errno) : int(n);
}
#endif

int tnl_recvfrom(int fd, void* buffer, int len, int flags, TnlSockaddr* from, int* fromlen)
{
    sockaddr_in sa;
    socklen_t salen = sizeof sa;
    std::memset(&sa, 0, sizeof sa);
    ssize_t n =
        recvfrom(fd, buffer, len < 0 ? 0 : size_t(len), flags, reinterpret_cast<sockaddr*>(&sa), &salen);
    if (n < 0)
        return Fail(errno);
    if (from && fromlen && *fromlen >= int(sizeof(TnlSockaddr))) {
        FromSystem(sa, from);
        *fromlen = sizeof(TnlSockaddr);
    }
    return int(n);
}

int tnl_select(int nfds, TnlFdSet* readfds, TnlFdSet* writefds, TnlFdSet* errorfds, const TnlTimeval* timeout)
{
    if (nfds < 0 || nfds > TNL_FD_MAX)
        return Fail(EINVAL);
    std::vector<pollfd> polls;
    for (int fd = 1; fd < nfds; ++fd) {
        short events = 0;
        if (InSet(readfds, fd))
            events |= POLLIN;
        if (InSet(writefds, fd))
            events |= POLLOUT;
        if (events || InSet(errorfds, fd))
            polls.push_back({fd, events, 0});
    }
    int wait_ms = -1;
    if (timeout)
        wait_ms = timeout->sec * 1000 + (timeout->usec + 999) / 1000;
    int ready = poll(polls.data(), polls.size(), wait_ms);
    if (ready < 0)
        return Fail(errno);

    TnlFdSet rd = {}, wr = {}, er = {};
    int count = 0;
    std::lock_guard<std::mutex> hold(g_mutex);
    for (const pollfd& p : polls) {
        auto pending = g_connects.find(p.fd);
        if (pending != g_connects.end() && pending->second == ConnectState::Connecting &&
            (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error == 0)
                g_connects.erase(pending);
            else
                pending->second = ConnectState::Failed;
        }
        pending = g_connects.find(p.fd);
        if (pending != g_connects.end()) {
            // Still connecting: nothing to report. Failed: the error set only.
            if (pending->second == ConnectState::Failed && InSet(errorfds, p.fd)) {
                AddToSet(&er, p.fd);
                ++count;
            }
            continue;
        }
        if (InSet(readfds, p.fd) && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            AddToSet(&rd, p.fd);
            ++count;
        }
        if (InSet(writefds, p.fd) && (p.revents & POLLOUT)) {
            AddToSet(&wr, p.fd);
            ++count;
        }
    }
    if (readfds)
        *readfds = rd;
    if (writefds)
        *writefds = wr;
    if (errorfds)
        *errorfds = er;
    return count;
}

int tnl_close(int fd)
{
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        g_connects.erase(fd);
    }
    return close(fd) == 0 ? 0 : Fail(errno);
}

int tnl_ioctl(int fd, unsigned long request, uint32_t* value)
{
    if (request != TNL_FIONBIO || !value)
        return Fail(EINVAL);
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return Fail(errno);
    flags = *value ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0 ? 0 : Fail(errno);
}

int tnl_setsockopt(int fd, int level, int name, const void* value, int len)
{
    return setsockopt(fd, level, name, value, socklen_t(len)) == 0 ? 0 : Fail(errno);
}

const char* tnl_strerror(int code)
{
    return std::strerror(code);
}

int tnl_errno(void)
{
    return t_error;
}

}  // extern "C"
