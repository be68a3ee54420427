// Non-blocking sockets whose readiness is reported as events to their owner thread, addresses,
// byte order, type of service and name lookup.
//
// Socket states (KDSocket::state):
//   0 created -> bind: 1 bound | 2 bind failed; listen: 3 listening | 4 listen failed;
//   connect: 7 connecting (success or in progress) | 9 failed.
//   7 -> 8 connected when the connect completes without error (KD_EVENT_SOCKET_CONNECT_COMPLETE
//   with error 0); 7 -> 9 with the error, or with KD_ETIMEDOUT after 15 s (connect check).
//   5 accepted (kdSocketAccept) -> 6 when a send or receive fails; 8 -> 9 likewise.
// Polled states: 1 (UDP only) read+write, 3 read (incoming), 5 and 8 read+write, 7 write.
// Readiness comes from one poll() per kdWaitEvent pass with a zero time-out, so there is no limit
// on the number of sockets a thread drives. Readable, writable and incoming events are coalesced:
// at most one of each per socket is pending in the owner's queue. Between passes the owner sleeps
// in poll() on its sockets and its wake eventfd, so a datagram or a posted event ends the sleep.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "runtime/VelkRuntime/RuntimeInternal.h"
#include "runtime/VelkRuntime/RuntimeSeams.h"

namespace velk {

void (*g_freeSslChannel)(void* ssl) = nullptr;

namespace {

constexpr int64_t kConnectTimeoutSeconds = 15;
constexpr int64_t kBurstGapNs = 1000000;

std::mutex g_resolverMutex;
seams::Resolver g_resolver;

KDint MapErrno(int error)
{
    switch (error) {
        case EADDRINUSE:
        case EDESTADDRREQ:
            return KD_EADDRINUSE;
        case EADDRNOTAVAIL:
            return KD_EADDRNOTAVAIL;
        case EALREADY:
            return KD_EALREADY;
        case ECONNABORTED:
        case EINPROGRESS:
        case EMSGSIZE:
        case EAGAIN:
            return KD_EAGAIN;
        case ECONNREFUSED:
            return KD_ECONNREFUSED;
        case ECONNRESET:
            return KD_ECONNRESET;
        case EHOSTUNREACH:
            return KD_EHOSTUNREACH;
        case EISCONN:
            return KD_EISCONN;
        case ENETDOWN:
        case ENETRESET:
        case ENETUNREACH:
        case ESHUTDOWN:
        case EPIPE:
        case EINTR:
            return KD_EIO;
        case ENOBUFS:
        case ENOMEM:
            return KD_ENOMEM;
        case ENOTCONN:
            return KD_ENOTCONN;
        case EOPNOTSUPP:
            return KD_EOPNOTSUPP;
        case EACCES:
        case EPERM:
            return KD_EACCES;
        case EMFILE:
        case ENFILE:
            return KD_EMFILE;
        default:  // ETIMEDOUT, EAFNOSUPPORT, EINVAL, ENOTSOCK, EPROTONOSUPPORT and every other value
            return KD_EINVAL;
    }
}

int Fail(int error)
{
    kdSetError(MapErrno(error));
    return -1;
}

bool IsTcp(KDint type)
{
    return type == KD_SOCK_TCP || type == KD_SOCK_TCP6;
}

bool IsUdp(KDint type)
{
    return type == KD_SOCK_UDP || type == KD_SOCK_UDP6;
}

bool SetBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// KDSockaddr -> system address; false (EAFNOSUPPORT) for another family.
bool ToSystem(const KDSockaddr* addr, sockaddr_storage* out, socklen_t* length)
{
    std::memset(out, 0, sizeof *out);
    if (addr && addr->family == KD_AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(out);
        in->sin_family = AF_INET;
        in->sin_port = addr->data.sin.port;
        in->sin_addr.s_addr = addr->data.sin.address;
        *length = sizeof *in;
        return true;
    }
    if (addr && addr->family == KD_AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = addr->data.sin6.port;
        std::memcpy(&in6->sin6_addr, addr->data.sin6.address, 16);
        *length = sizeof *in6;
        return true;
    }
    errno = EAFNOSUPPORT;
    return false;
}

void FromSystem(const sockaddr_storage& in, KDSockaddr* addr)
{
    std::memset(addr, 0, sizeof *addr);
    if (in.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(in);
        addr->family = KD_AF_INET;
        addr->data.sin.port = v4.sin_port;
        addr->data.sin.address = v4.sin_addr.s_addr;
    } else if (in.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(in);
        addr->family = KD_AF_INET6;
        addr->data.sin6.port = v6.sin6_port;
        std::memcpy(addr->data.sin6.address, &v6.sin6_addr, 16);
    }
}

bool IsSocketEvent(const KDEvent* event, const KDSocket* socket)
{
    return event->type >= KD_EVENT_SOCKET_READABLE && event->type <= KD_EVENT_SOCKET_INCOMING &&
           event->data.socketreadable.socket == socket;
}

// Queues a readiness event of `socket` to its owner (the record polling it). Readable, writable
// and incoming events are coalesced: while one of the same kind is still pending for the socket,
// that one keeps its place in the queue and no second is added. (Replacing it with a fresh event
// at the back would let the always-ready writable events of other sockets starve it.)
// Answers false when one of the same kind was pending already.
bool Report(ThreadRecord& record, KDSocket* socket, KDint type, KDint32 error = 0)
{
    if (type != KD_EVENT_SOCKET_CONNECT_COMPLETE) {
        std::lock_guard<std::mutex> lock(record.queueMutex);
        for (const KDEvent* queued : record.queue) {
            if (queued->type == type && queued->data.socketreadable.socket == socket)
                return false;
        }
    }
    KDEvent* event = kdCreateEvent();
    if (!event)
        return false;
    event->type = type;
    event->userptr = socket->userptr;
    event->data.socketconnect.socket = socket;
    event->data.socketconnect.error = error;
    PostToRecord(record, event);
    return true;
}

// Reports a readable (or incoming) socket (under the set's mutex). True when that is work for
// the owner: a first report, one still pending, or a report after something was taken from the
// socket; false for a socket reported again that its owner leaves unread.
bool ReportReadable(ThreadRecord& record, KDSocket* socket, KDint type)
{
    const uint32_t taken = socket->receives.load();
    const bool queued = Report(record, socket, type);
    const bool work = !queued || !socket->readableReported || taken != socket->receivesAtReport;
    socket->readableReported = true;
    socket->receivesAtReport = taken;
    return work;
}

// What a poll of `socket` in `state` watches: reading where the state reads (not for one that is
// readable already, whose event is out), writing while connecting and, with `writable`, wherever
// the state writes (the polled states of the table at the top).
short WaitInterest(const KDSocket* socket, KDint state, bool writable, bool readableNow)
{
    short events = 0;
    switch (state) {
        case kBound:
            if (IsUdp(socket->type))
                events = static_cast<short>(POLLIN | (writable ? POLLOUT : 0));
            break;
        case kListening:
            events = POLLIN;
            break;
        case kAccepted:
        case kConnected:
            events = static_cast<short>(POLLIN | (writable ? POLLOUT : 0));
            break;
        case kConnecting:
            events = POLLOUT;
            break;
        default:
            break;
    }
    if (readableNow)
        events = static_cast<short>(events & ~POLLIN);
    return events;
}

// Sleeps in poll() on `fds` and the record's wake eventfd for up to `timeoutNs`. With
// `unlessQueued` it does not sleep when the queue holds an event. False when there is no wake fd.
bool WaitReady(ThreadRecord& record, std::vector<pollfd> fds, int64_t timeoutNs, bool unlessQueued)
{
    int wake;
    {
        std::lock_guard<std::mutex> lock(record.queueMutex);
        if (record.wakeFd < 0)
            record.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        wake = record.wakeFd;
        if (wake < 0)
            return false;
        if (unlessQueued && !record.queue.empty())
            return true;
        ++record.pollers;
    }
    fds.push_back({wake, POLLIN, 0});
    timespec timeout{static_cast<time_t>(timeoutNs / 1000000000LL),
                     static_cast<long>(timeoutNs % 1000000000LL)};
    ppoll(fds.data(), fds.size(), &timeout, nullptr);
    {
        // The last waiter out empties the counter; until then it stays readable for all of them.
        std::lock_guard<std::mutex> lock(record.queueMutex);
        if (--record.pollers == 0) {
            uint64_t count = 0;
            const ssize_t got = read(wake, &count, sizeof count);
            (void)got;
        }
    }
    return true;
}

// Moves the socket from state `from` to `to`; false when another thread changed it meanwhile.
bool Transition(KDSocket* socket, KDint from, KDint to)
{
    return socket->state.compare_exchange_strong(from, to);
}

// Connect outcome of a socket in state 7 (under the set's mutex): the pending error, else the
// time-out. The outcome is reported only when the socket is still connecting (the caller's
// thread may have started another connect meanwhile). Returns true when it reported.
bool CheckConnect(ThreadRecord& record, KDSocket* socket, int64_t now, bool writable)
{
    int error = 0;
    socklen_t length = sizeof error;
    KDint to = kFailed;
    KDint code = 0;
    if (getsockopt(socket->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        code = KD_EIO;
    else if (error != 0)
        code = MapErrno(error);
    else if (writable)
        to = kConnected;
    else if ((now - socket->connectStart.load()) / 1000000000LL > kConnectTimeoutSeconds)
        code = KD_ETIMEDOUT;
    else
        return false;
    if (!Transition(socket, kConnecting, to))
        return false;
    Report(record, socket, KD_EVENT_SOCKET_CONNECT_COMPLETE, code);
    return true;
}

int DefaultResolve(const std::string& host, std::vector<uint32_t>* addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        switch (rc) {
            case EAI_NONAME:
                return KD_EHOST_NOT_FOUND;
            case EAI_NODATA:
            case EAI_ADDRFAMILY:
                return KD_ENO_DATA;
            case EAI_FAIL:
                return KD_ENO_RECOVERY;
            case EAI_AGAIN:
                return KD_ETRY_AGAIN;
            default:
                return KD_EINVAL;
        }
    }
    for (addrinfo* ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET)
            addresses->push_back(reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
    }
    freeaddrinfo(result);
    return addresses->empty() ? KD_EHOST_NOT_FOUND : 0;
}

bool IsCancelled(NameLookup* lookup)
{
    std::lock_guard<std::mutex> lock(State().lookupMutex);
    return lookup->cancelled;
}

void* LookupThread(void* param)
{
    auto* lookup = static_cast<NameLookup*>(param);
    if (!IsCancelled(lookup)) {
        seams::Resolver resolver;
        {
            std::lock_guard<std::mutex> lock(g_resolverMutex);
            resolver = g_resolver;
        }
        std::vector<uint32_t> addresses;
        const int error =
            resolver ? resolver(lookup->host, &addresses) : DefaultResolve(lookup->host, &addresses);
        // A lookup cancelled while it resolved posts nothing either: its user pointer may be gone.
        if (!IsCancelled(lookup)) {
            if (error != 0 || addresses.empty()) {
                if (KDEvent* event = kdCreateEvent()) {
                    event->type = KD_EVENT_NAME_LOOKUP_COMPLETE;
                    event->userptr = lookup->userptr;
                    event->data.namelookup.error = error != 0 ? error : KD_EHOST_NOT_FOUND;
                    PostToRecord(*lookup->requester, event);
                }
            }
            for (size_t i = 0; error == 0 && i < addresses.size(); ++i) {
                KDEvent* event = kdCreateEvent();
                auto* address = static_cast<KDSockaddr*>(kdCalloc(1, sizeof(KDSockaddr)));
                if (!event || !address) {
                    kdFreeEvent(event);
                    kdFree(address);
                    break;
                }
                address->family = KD_AF_INET;
                address->data.sin.address = addresses[i];
                event->type = KD_EVENT_NAME_LOOKUP_COMPLETE;
                event->userptr = lookup->userptr;
                event->data.namelookup.resultlen = sizeof(KDSockaddr);
                event->data.namelookup.result = address;
                event->data.namelookup.more = i + 1 < addresses.size() ? 1 : 0;
                PostToRecord(*lookup->requester, event);
            }
        }
    }
    Runtime& rt = State();
    {
        std::lock_guard<std::mutex> lock(rt.lookupMutex);
        rt.lookups.remove(lookup);
    }
    rt.lookupCond.notify_all();
    delete lookup;
    return nullptr;
}

}  // namespace

void WaitForLookups()
{
    Runtime& rt = State();
    std::unique_lock<std::mutex> lock(rt.lookupMutex);
    rt.lookupCond.wait(lock, [&] { return rt.lookups.empty(); });
}

void DestroySocket(KDSocket* socket)
{
    if (socket->ssl && g_freeSslChannel)
        g_freeSslChannel(socket->ssl);
    if (socket->fd >= 0)
        close(socket->fd);
    delete socket;
}

bool WaitForSockets(ThreadRecord& record, int64_t timeoutNs)
{
    {
        // A pass with an event to hand out does not wait: no poll set is built for it.
        std::lock_guard<std::mutex> lock(record.queueMutex);
        if (!record.queue.empty())
            return true;
    }
    std::vector<pollfd> fds;
    {
        std::lock_guard<std::mutex> lock(record.socketMutex);
        for (const KDSocket* socket : record.sockets) {
            if (const short events = WaitInterest(socket, socket->state.load(), true, false))
                fds.push_back({socket->fd, events, 0});
        }
    }
    return WaitReady(record, std::move(fds), timeoutNs, true);
}

void PollSockets(ThreadRecord& record)
{
    std::vector<pollfd> fds;
    std::vector<KDSocket*> polled;
    std::vector<KDint> polledStates;
    std::vector<pollfd> pauseFds;
    bool burstPause = false;
    bool work = false;
    {
        std::lock_guard<std::mutex> lock(record.socketMutex);
        for (KDSocket* socket : record.sockets) {
            const KDint state = socket->state.load();
            if (const short events = WaitInterest(socket, state, true, false)) {
                fds.push_back({socket->fd, events, 0});
                polled.push_back(socket);
                polledStates.push_back(state);
            }
        }
        if (fds.empty())
            return;
        const int ready = poll(fds.data(), fds.size(), 0);
        if (ready < 0)
            return;
        const int64_t now = MonoNow();
        if (ready > 0) {
            // Two ready polls within 1 ms of each other cost a pause of up to 5 ms, so a thread
            // whose sockets are always ready (a bound datagram socket is always writable) does
            // not spin; the pause ends when a socket becomes readable or an event is posted, and
            // a pass that found work for the owner takes none.
            if (now - record.lastReady < kBurstGapNs) {
                if (++record.bursts >= 2) {
                    burstPause = true;
                    record.bursts = 0;
                }
            } else {
                record.bursts = 0;
            }
            record.lastReady = now;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            KDSocket* socket = polled[i];
            // A socket whose state another thread changed during the poll (a failed send, a new
            // connect) is reported by the next pass, for the state it is in then.
            if (socket->state.load() != polledStates[i])
                continue;
            const short got = fds[i].revents;
            const bool readable = got & (POLLIN | POLLHUP | POLLERR);
            const bool writable = got & POLLOUT;
            if (!readable)
                socket->readableReported = false;
            switch (polledStates[i]) {
                case kConnecting:
                    if (CheckConnect(record, socket, now, writable || (got & (POLLERR | POLLHUP))))
                        work = true;
                    break;
                case kListening:
                    if (readable && ReportReadable(record, socket, KD_EVENT_SOCKET_INCOMING))
                        work = true;
                    break;
                default:
                    if (readable && ReportReadable(record, socket, KD_EVENT_SOCKET_READABLE))
                        work = true;
                    if (writable)
                        Report(record, socket, KD_EVENT_SOCKET_WRITABLE);
                    break;
            }
            if (burstPause) {
                if (const short events = WaitInterest(socket, polledStates[i], false, readable))
                    pauseFds.push_back({socket->fd, events, 0});
            }
        }
    }
    if (burstPause && !work && !WaitReady(record, std::move(pauseFds), 5000000, false))
        kdUSleep(5000);
}

#ifdef VELK_TEST_SEAMS
namespace seams {

void PollCallingThreadSockets()
{
    if (RecordPtr record = EnsureInitialised() ? CurrentRecord() : nullptr)
        PollSockets(*record);
}

void SetResolver(Resolver resolver)
{
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

}  // namespace seams
#endif  // VELK_TEST_SEAMS

}  // namespace velk

using namespace velk;

namespace {

// The socket's owner when the calling thread is it (threads without a record share the core's).
RecordPtr OwnerIfCaller(KDSocket* socket)
{
    RecordPtr owner = socket->owner.lock();
    if (!owner || owner != CurrentRecord())
        return nullptr;
    return owner;
}

void AfterTransferError(KDSocket* socket)
{
    if (kdGetError() == KD_EAGAIN)
        return;
    if (!Transition(socket, kAccepted, kAcceptedBroken))
        Transition(socket, kConnected, kFailed);
}

KDSocket* Adopt(int fd, KDint type, void* eventuserptr, const RecordPtr& owner, KDint state)
{
    if (IsTcp(type)) {
        linger abortive{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    SetBlocking(fd, false);
    auto* socket = new KDSocket;
    socket->fd = fd;
    socket->type = type;
    socket->state = state;
    socket->userptr = eventuserptr;
    socket->owner = owner;
    std::lock_guard<std::mutex> lock(owner->socketMutex);
    owner->sockets.push_back(socket);
    return socket;
}

}  // namespace

extern "C" {

KDSocket* kdSocketCreate(KDint type, void* eventuserptr)
{
    if (!eventuserptr) {
        kdSetError(KD_EINVAL);
        return nullptr;
    }
    if (!EnsureInitialised()) {
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    int domain;
    int kind;
    switch (type) {
        case KD_SOCK_TCP:
            domain = AF_INET, kind = SOCK_STREAM;
            break;
        case KD_SOCK_UDP:
            domain = AF_INET, kind = SOCK_DGRAM;
            break;
        case KD_SOCK_TCP6:
            domain = AF_INET6, kind = SOCK_STREAM;
            break;
        case KD_SOCK_UDP6:
            domain = AF_INET6, kind = SOCK_DGRAM;
            break;
        default:
            kdSetError(KD_EINVAL);
            return nullptr;
    }
    RecordPtr owner = CurrentRecord();
    if (!owner) {
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    const int fd = socket(domain, kind | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail(errno);
        return nullptr;
    }
    return Adopt(fd, type, eventuserptr, owner, kCreated);
}

KDint kdSocketBind(KDSocket* socket, const KDSockaddr* addr, KDboolean reuse)
{
    if (!socket) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    const int on = reuse ? 1 : 0;
    setsockopt(socket->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage sa;
    socklen_t length = 0;
    if (!ToSystem(addr, &sa, &length) || bind(socket->fd, reinterpret_cast<sockaddr*>(&sa), length) != 0) {
        const int error = errno;
        socket->state = kBindFailed;
        return Fail(error);
    }
    socket->state = kBound;
    return 0;
}

KDint kdSocketListen(KDSocket* socket, KDint backlog)
{
    if (!socket) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    if (listen(socket->fd, backlog) != 0) {
        const int error = errno;
        socket->state = kListenFailed;
        return Fail(error);
    }
    socket->state = kListening;
    return 0;
}

KDSocket* kdSocketAccept(KDSocket* socket, KDSockaddr* addr, void* eventuserptr)
{
    if (!socket || !eventuserptr) {
        kdSetError(KD_EINVAL);
        return nullptr;
    }
    RecordPtr owner = CurrentRecord();
    if (!owner) {
        kdSetError(KD_EINVAL);
        return nullptr;
    }
    // The listener stays non-blocking: with no connection pending the result is KD_EAGAIN, so a
    // stale incoming event never blocks the owner's event loop.
    socket->receives.fetch_add(1);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(socket->fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return nullptr;
    }
    if (addr)
        FromSystem(peer, addr);
    return Adopt(fd, socket->type, eventuserptr, owner, kAccepted);
}

KDint kdSocketConnect(KDSocket* socket, const KDSockaddr* addr)
{
    if (!socket) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    socket->connectStart = MonoNow();
    sockaddr_storage sa;
    socklen_t length = 0;
    if (!ToSystem(addr, &sa, &length)) {
        socket->state = kFailed;
        return Fail(errno);
    }
    if (connect(socket->fd, reinterpret_cast<sockaddr*>(&sa), length) == 0) {
        socket->state = kConnecting;
        return 0;
    }
    const int error = errno;
    socket->state = MapErrno(error) == KD_EAGAIN ? kConnecting : kFailed;
    return Fail(error);
}

KDint kdSocketSend(KDSocket* socket, const void* buf, KDint len)
{
    if (!socket || len < 0) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    const ssize_t n = send(socket->fd, buf, static_cast<size_t>(len), MSG_NOSIGNAL);
    if (n < 0) {
        Fail(errno);
        AfterTransferError(socket);
        return -1;
    }
    return static_cast<KDint>(n);
}

KDssize kdSocketRecv(KDSocket* socket, void* buf, KDint len)
{
    if (!socket || len < 0) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    socket->receives.fetch_add(1);
    const ssize_t n = recv(socket->fd, buf, static_cast<size_t>(len), 0);
    if (n < 0) {
        Fail(errno);
        AfterTransferError(socket);
        return -1;
    }
    return n;
}

KDint kdSocketSendTo(KDSocket* socket, const void* buf, KDint len, const KDSockaddr* addr)
{
    if (!socket || len < 0) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    sockaddr_storage sa;
    socklen_t length = 0;
    if (!ToSystem(addr, &sa, &length))
        return Fail(errno);
    const ssize_t n = sendto(socket->fd, buf, static_cast<size_t>(len), MSG_NOSIGNAL,
                             reinterpret_cast<sockaddr*>(&sa), length);
    return n < 0 ? Fail(errno) : static_cast<KDint>(n);
}

KDssize kdSocketRecvFrom(KDSocket* socket, void* buf, KDint len, KDSockaddr* addr)
{
    if (!socket || len < 0) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    socket->receives.fetch_add(1);
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        recvfrom(socket->fd, buf, static_cast<size_t>(len), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return Fail(errno);
    if (addr)
        FromSystem(from, addr);
    return n;
}

KDint kdSocketGetName(KDSocket* socket, KDSockaddr* addr)
{
    if (!socket || !addr) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(socket->fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return Fail(errno);
    FromSystem(local, addr);
    return 0;
}

KDint kdSocketClose(KDSocket* socket)
{
    if (!socket) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    RecordPtr owner = OwnerIfCaller(socket);
    if (!owner) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(owner->socketMutex);
        auto it = std::find(owner->sockets.begin(), owner->sockets.end(), socket);
        if (it == owner->sockets.end()) {
            kdSetError(KD_EINVAL);
            return -1;
        }
        owner->sockets.erase(it);
    }
    RemoveQueued(
        *owner, [socket](KDEvent* event) { return IsSocketEvent(event, socket); }, true);
    DestroySocket(socket);
    return 0;
}

KDint kdSocketSetQOS(KDSocket* socket, KDint qos)
{
    if (!socket) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    const int tos = (qos << 2) & 0xFF;
    const bool v6 = socket->type == KD_SOCK_TCP6 || socket->type == KD_SOCK_UDP6;
    const int rc = v6 ? setsockopt(socket->fd, IPPROTO_IPV6, IPV6_TCLASS, &tos, sizeof tos)
                      : setsockopt(socket->fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos);
    return rc == 0 ? 0 : Fail(errno);
}

KDint kdSocketGetQOS(KDSocket* socket, KDint* qos)
{
    if (!socket || !qos) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    int tos = 0;
    socklen_t length = sizeof tos;
    const bool v6 = socket->type == KD_SOCK_TCP6 || socket->type == KD_SOCK_UDP6;
    const int rc = v6 ? getsockopt(socket->fd, IPPROTO_IPV6, IPV6_TCLASS, &tos, &length)
                      : getsockopt(socket->fd, IPPROTO_IP, IP_TOS, &tos, &length);
    if (rc != 0)
        return Fail(errno);
    *qos = (tos & 0xFF) >> 2;
    return 0;
}

KDuint32 kdHtonl(KDuint32 hostlong)
{
    return htonl(hostlong);
}

KDuint16 kdHtons(KDuint16 hostshort)
{
    return htons(hostshort);
}

KDuint32 kdNtohl(KDuint32 netlong)
{
    return ntohl(netlong);
}

KDuint16 kdNtohs(KDuint16 netshort)
{
    return ntohs(netshort);
}

KDint kdInetAton(const KDchar* cp, KDInAddr* inp)
{
    in_addr address{};
    if (!cp || inet_aton(cp, &address) == 0 || address.s_addr == INADDR_NONE)
        return 0;
    if (inp)
        inp->s_addr = address.s_addr;
    return 1;
}

KDint kdInetPton(KDuint af, const KDchar* src, void* dst)
{
    if (!dst || !src || (af != KD_AF_INET && af != KD_AF_INET6))
        return -1;
    return inet_pton(af == KD_AF_INET ? AF_INET : AF_INET6, src, dst) == 1 ? 1 : 0;
}

const KDchar* kdInetNtop(KDuint af, const void* src, KDchar* dst, KDsize cnt)
{
    if (af != KD_AF_INET && af != KD_AF_INET6) {
        kdSetError(KD_EAFNOSUPPORT);
        return nullptr;
    }
    const KDsize need = af == KD_AF_INET ? KD_INET_ADDRSTRLEN : KD_INET6_ADDRSTRLEN;
    if (!dst || cnt < need) {
        kdSetError(KD_ENOSPC);
        return nullptr;
    }
    if (!src)
        return nullptr;
    return inet_ntop(af == KD_AF_INET ? AF_INET : AF_INET6, src, dst, static_cast<socklen_t>(cnt));
}

const KDchar* kdInetNtoa(KDInAddr address)
{
    thread_local char text[KD_INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address.s_addr, text, sizeof text);
    return text;
}

KDint kdNameLookup(KDint af, const KDchar* hostname, void* eventuserptr)
{
    if (af != KD_AF_INET || !hostname) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    if (!EnsureInitialised()) {
        kdSetError(KD_ENOMEM);
        return -1;
    }
    RecordPtr requester = CurrentRecord();
    if (!requester) {
        kdSetError(KD_ENOMEM);
        return -1;
    }
    // The whole name is kept, however long, so it is never looked up as something else.
    auto* lookup = new NameLookup;
    lookup->host = hostname;
    lookup->userptr = eventuserptr;
    lookup->requester = requester;
    Runtime& rt = State();
    {
        std::lock_guard<std::mutex> lock(rt.lookupMutex);
        rt.lookups.push_back(lookup);
    }
    KDThreadAttr* attr = kdThreadAttrCreate();
    kdThreadAttrSetDetachState(attr, KD_THREAD_CREATE_DETACHED);
    KDThread* thread = CreateThread(attr, LookupThread, lookup);
    kdThreadAttrFree(attr);
    if (!thread) {
        {
            std::lock_guard<std::mutex> lock(rt.lookupMutex);
            rt.lookups.remove(lookup);
        }
        rt.lookupCond.notify_all();
        delete lookup;
        kdSetError(KD_ENOMEM);
        return -1;
    }
    return 0;
}

void kdNameLookupCancel(void* eventuserptr)
{
    if (!State().ready.load())
        return;
    RecordPtr self = CurrentRecord();
    Runtime& rt = State();
    std::lock_guard<std::mutex> lock(rt.lookupMutex);
    for (NameLookup* lookup : rt.lookups) {
        if (lookup->requester == self && (!eventuserptr || lookup->userptr == eventuserptr))
            lookup->cancelled = true;
    }
}

}  // extern "C"
