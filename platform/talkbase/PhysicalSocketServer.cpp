/*
 * Runs non-blocking TCP sockets and a queue's wake-ups through a single poll call. Wait builds the
 * poll set from what each socket currently wants, sleeps until an event, a wake-up, the time-out
 * or a connect deadline, then dispatches to the sockets, which raise their signals. Read and write
 * interest is one-shot: delivering an event switches it off, and the matching socket call switches
 * it on again and wakes the server so the set is rebuilt. Socket list and interest flags are
 * shared under the server's recursive mutex, which Dispatch releases before handlers run.
 */
#include "platform/talkbase/PhysicalSocketServer.h"

#include "platform/talkbase/Clock.h"
#include "platform/talkbase/Event.h"
#include "platform/talkbase/Socket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace talk_base {

namespace {

// The thread's id as an integer, so that 0 can stand for no thread in the server's marks.
uint64_t SelfId()
{
    return static_cast<uint64_t>(pthread_self());
}

}  // namespace

// One non-blocking socket of a PhysicalSocketServer.
class PhysicalSocket : public AsyncSocket
{
public:
    PhysicalSocket(PhysicalSocketServer* ss, int fd, ConnState state)
        : m_ss(ss), m_fd(fd), m_state(state), m_connectTimeoutMs(ss->connect_timeout_ms())
    {
        // An accepted socket is connected from the start and never passes through Connect, so
        // reading has to be armed here.
        if (state == CS_CONNECTED)
            m_wantRead = true;
        m_ss->Add(this);
    }

    // Leaves the server's list before the descriptor is closed, so a Dispatch still to come no
    // longer finds the socket. A delivery already running on this same thread learns of the
    // deletion through the flag.
    ~PhysicalSocket() override
    {
        // Waits for a delivery of this socket's event on another thread to end.
        m_ss->Remove(this);
        if (m_deleted)
            *m_deleted = true;  // a handler on the serving thread deleted it during delivery
        Close();
    }

    SocketAddress GetLocalAddress() const override
    {
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        SocketAddress addr;
        if (m_fd >= 0 && getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            addr.FromSockAddr(sa);
        return addr;
    }

    SocketAddress GetRemoteAddress() const override
    {
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        SocketAddress addr;
        if (m_fd >= 0 && getpeername(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            addr.FromSockAddr(sa);
        return addr;
    }

    int Bind(const SocketAddress& addr) override
    {
        // The descriptor is created on first need, so Bind, Listen, Connect and the option calls
        // can each be the first one on a new socket.
        if (!EnsureFd())
            return -1;
        sockaddr_in sa{};
        addr.ToSockAddr(&sa);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0)
            return Fail(errno);
        return 0;
    }

    // A connection normally completes later: the call returns -1 with SOCKET_EINPROGRESS, and the
    // outcome arrives as a connect or close event. A return of 0 means it was up at once; no
    // connect event follows then, just the write event armed here.
    int Connect(const SocketAddress& addr) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_ss->m_mutex);
        if (m_state != CS_CLOSED) {
            m_error = SOCKET_EALREADY;
            return -1;
        }
        SocketAddress target = addr;
        int lookupError = 0;
        if (target.IsUnresolved() && !target.ResolveIP(false, &lookupError)) {
            m_error = lookupError;
            return -1;
        }
        if (!EnsureFd())
            return -1;
        sockaddr_in sa{};
        target.ToSockAddr(&sa);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) {
            m_state = CS_CONNECTED;
            m_wantRead = true;
            m_wantWrite = true;
            m_ss->WakeUp();
            return 0;
        }
        const int err = errno;
        if (err != EINPROGRESS)
            return Fail(err);
        m_state = CS_CONNECTING;
        // Counted on the kit clock; 0 stands for no deadline.
        m_connectDeadline = m_connectTimeoutMs > 0 ? TimeMs() + m_connectTimeoutMs : 0;
        m_error = SOCKET_EINPROGRESS;
        m_ss->WakeUp();
        return -1;
    }

    int Send(const void* pv, size_t cb) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_ss->m_mutex);
        if (m_state == CS_CONNECTING) {
            // Nothing goes out before the connection is up; the write event after it says when.
            m_error = SOCKET_EWOULDBLOCK;
            return -1;
        }
        if (m_state != CS_CONNECTED) {
            m_error = SOCKET_ENOTCONN;
            return -1;
        }
        // MSG_NOSIGNAL turns a write to a broken connection into an error return; without it
        // SIGPIPE would by default end the process.
        const ssize_t sent = ::send(m_fd, pv, cb, MSG_NOSIGNAL);
        if (sent < 0) {
            const int err = errno;
            m_error = TranslateErrno(err);
            if (err == EAGAIN || err == EWOULDBLOCK) {
                m_wantWrite = true;
                m_ss->WakeUp();
            }
            return -1;
        }
        // Part of the data was taken: for 1000 bytes with 600 accepted, the caller gets 600, keeps
        // the other 400 and sends them on the write event armed here.
        if (static_cast<size_t>(sent) < cb) {
            m_wantWrite = true;
            m_ss->WakeUp();
        }
        return static_cast<int>(sent);
    }

    int Recv(void* pv, size_t cb) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_ss->m_mutex);
        // The test is on the descriptor and not on CS_CONNECTED: after CloseWithError the
        // descriptor is still open, and a read may still reach it.
        if (m_fd < 0 || m_state == CS_CONNECTING) {
            m_error = m_fd < 0 ? SOCKET_ENOTCONN : SOCKET_EWOULDBLOCK;
            return -1;
        }
        const ssize_t got = ::recv(m_fd, pv, cb, 0);
        // Reading re-arms the read event; a close is reported by the event loop.
        m_wantRead = true;
        m_ss->WakeUp();
        if (got < 0) {
            m_error = TranslateErrno(errno);
            return -1;
        }
        // A read of zero length also returns 0, so only a nonempty request can mean the peer's
        // end.
        if (got == 0 && cb > 0) {
            // The peer's orderly end: reported as a close event, never as a read of 0 bytes.
            m_error = SOCKET_EWOULDBLOCK;
            return -1;
        }
        return static_cast<int>(got);
    }

    int Listen(int backlog) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_ss->m_mutex);
        if (!EnsureFd())
            return -1;
        if (::listen(m_fd, backlog) != 0)
            return Fail(errno);
        // m_state stays CS_CLOSED for a listening socket; this flag is what makes WantedEvents and
        // Deliver treat it as active.
        m_listening = true;
        m_wantRead = true;
        m_ss->WakeUp();
        return 0;
    }

    AsyncSocket* Accept(SocketAddress* paddr) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_ss->m_mutex);
        // Armed before the attempt, so that further connections are reported even when this accept
        // fails.
        m_wantRead = true;
        m_ss->WakeUp();
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        // On Linux an accepted socket does not inherit non-blocking mode from the listener, so it
        // is requested here.
        const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            m_error = TranslateErrno(errno);
            return nullptr;
        }
        if (paddr)
            paddr->FromSockAddr(sa);
        // The caller owns the new socket. Its constructor takes the server's lock again, which the
        // recursive mutex permits.
        return new PhysicalSocket(m_ss, fd, CS_CONNECTED);
    }

    // Raises no close event and may be called repeatedly. The socket is then back in its initial
    // state, and a later Connect opens a new descriptor.
    int Close() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_ss->m_mutex);
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_state = CS_CLOSED;
        m_listening = false;
        m_wantRead = m_wantWrite = false;
        m_connectDeadline = 0;
        return 0;
    }

    int GetError() const override { return m_error; }
    void SetError(int error) override { m_error = error; }
    ConnState GetState() const override { return m_state; }

    int GetOption(Option opt, int* value) override
    {
        int level = 0, name = 0;
        // An unknown option returns -1 and leaves m_error unchanged.
        if (!OptionName(opt, &level, &name) || !EnsureFd())
            return -1;
        socklen_t len = sizeof(*value);
        if (getsockopt(m_fd, level, name, value, &len) != 0)
            return Fail(errno);
        return 0;
    }

    int SetOption(Option opt, int value) override
    {
        int level = 0, name = 0;
        if (!OptionName(opt, &level, &name) || !EnsureFd())
            return -1;
        if (setsockopt(m_fd, level, name, &value, sizeof(value)) != 0)
            return Fail(errno);
        return 0;
    }

    // For the server's poll loop (called under the server's lock).
    short WantedEvents() const
    {
        if (m_fd < 0)
            return 0;
        // poll reports a socket as writable once its connection attempt has ended, whether it
        // succeeded or failed.
        if (m_state == CS_CONNECTING)
            return POLLOUT;
        short events = 0;
        // poll would report unread data again on each round, so interest is dropped after an event
        // until Recv or Accept asks anew. With neither flag set the socket is left out of the poll
        // set entirely.
        if (m_wantRead && (m_state == CS_CONNECTED || m_listening))
            events |= POLLIN;
        if (m_wantWrite && m_state == CS_CONNECTED)
            events |= POLLOUT;
        return events;
    }

    int fd() const { return m_fd; }
    int64_t connect_deadline() const { return m_state == CS_CONNECTING ? m_connectDeadline : 0; }

    // Delivers what poll reported (on the serving thread, without the server's lock). A handler
    // may delete the socket: nothing of it is touched after that.
    void OnEvents(short revents)
    {
        // Lives on this stack frame, so it can still be read after the socket is gone; the
        // destructor sets it through m_deleted.
        bool deleted = false;
        m_deleted = &deleted;
        Deliver(revents, &deleted);
        if (!deleted)
            m_deleted = nullptr;
    }

    void Deliver(short revents, const bool* deleted)
    {
        if (m_state == CS_CONNECTING) {
            if (!(revents & (POLLOUT | POLLERR | POLLHUP)))
                return;
            int err = 0;
            socklen_t len = sizeof(err);
            // Being writable does not tell success from failure; SO_ERROR holds the result of the
            // attempt.
            getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err == 0) {
                // State and flags are updated before the signal, so the handler can call Send
                // directly, and may delete the socket since nothing is touched afterwards.
                m_state = CS_CONNECTED;
                m_connectDeadline = 0;
                m_wantRead = true;
                m_wantWrite = true;  // one write event right after the connect event
                m_error = 0;
                SignalConnectEvent(this);
            } else {
                CloseWithError(TranslateErrno(err));
            }
            return;
        }
        if (m_listening) {
            if (revents & POLLIN) {
                // Cleared before the signal: an Accept inside the handler sets it again, and
                // clearing it afterwards would undo that.
                m_wantRead = false;
                SignalReadEvent(this);
            }
            return;
        }
        // A handler that ran earlier in the same round may have closed this socket after poll
        // reported it.
        if (m_state != CS_CONNECTED)
            return;
        if (revents & (POLLIN | POLLERR | POLLHUP)) {
            char probe;
            // Peeking leaves the byte in place for Recv. If the peer sent 10 bytes and then
            // closed, the peek finds data, so a read event comes first; only once the 10 bytes are
            // read does it return 0 and lead to the close event.
            const ssize_t got = ::recv(m_fd, &probe, 1, MSG_PEEK);
            if (got == 0) {
                CloseWithError(0);
                return;
            }
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                CloseWithError(TranslateErrno(errno));
                return;
            }
            if (got > 0 && m_wantRead) {
                m_wantRead = false;
                SignalReadEvent(this);
                // Has to come before the next test, which reads members of the socket.
                if (*deleted)
                    return;
            }
        }
        // The state is tested again because the read handler may have closed the socket.
        if (m_state == CS_CONNECTED && (revents & POLLOUT) && m_wantWrite) {
            m_wantWrite = false;
            SignalWriteEvent(this);
        }
    }

    void OnConnectTimeout()
    {
        // The attempt may have ended between the collection of expired sockets and this call.
        if (m_state == CS_CONNECTING)
            CloseWithError(SOCKET_ETIMEDOUT);
    }

private:
    bool EnsureFd()
    {
        if (m_fd >= 0)
            return true;
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            Fail(errno);
            return false;
        }
        return true;
    }

    // Returns -1 so that a caller can record the error and leave in one statement.
    int Fail(int err)
    {
        m_error = TranslateErrno(err);
        return -1;
    }

    static bool OptionName(Option opt, int* level, int* name)
    {
        switch (opt) {
            case OPT_RCVBUF:
                *level = SOL_SOCKET;
                *name = SO_RCVBUF;
                return true;
            case OPT_SNDBUF:
                *level = SOL_SOCKET;
                *name = SO_SNDBUF;
                return true;
            case OPT_NODELAY:
                *level = IPPROTO_TCP;
                *name = TCP_NODELAY;
                return true;
            case OPT_DONTFRAGMENT:
                *level = IPPROTO_IP;
                *name = IP_MTU_DISCOVER;
                return true;
        }
        return false;
    }

    void CloseWithError(int err)
    {
        // The descriptor stays until Close or destruction, so GetLocalAddress still answers.
        m_state = CS_CLOSED;
        m_wantRead = m_wantWrite = false;
        m_connectDeadline = 0;
        m_error = err;
        // Comes last, with the state already closed, because the handler may delete the socket;
        // callers return right after it.
        SignalCloseEvent(this, err);
    }

    PhysicalSocketServer* m_ss;
    int m_fd;
    ConnState m_state;
    int m_error = 0;
    bool m_listening = false;
    bool m_wantRead = false;
    bool m_wantWrite = false;
    // Copied from the server at construction, so a socket keeps the time-out that applied when it
    // was made.
    int m_connectTimeoutMs;
    int64_t m_connectDeadline = 0;
    // Points to the flag in OnEvents while an event is being delivered, and is null otherwise.
    bool* m_deleted = nullptr;
};

PhysicalSocketServer::PhysicalSocketServer()
{
    // A counter that poll can watch: a write makes it readable, and a single read sets it back to
    // 0, so several wake-ups merge into one.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

PhysicalSocketServer::~PhysicalSocketServer()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

// Stream sockets only; other types give null. The caller owns the result, which has no descriptor
// until one is needed.
AsyncSocket* PhysicalSocketServer::CreateAsyncSocket(int type)
{
    if (type != SOCK_STREAM)
        return nullptr;
    return new PhysicalSocket(this, -1, Socket::CS_CLOSED);
}

// Socket methods call this while holding the server's lock, so the lock must stay recursive.
void PhysicalSocketServer::WakeUp()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_waiters == 0) {
            // Nobody is in poll. The thread delivering events here returns to its loop, which
            // looks at its queue and rebuilds the poll set, before it waits again; any other
            // caller leaves word for the next wait, which then only looks (a zero time-out).
            if (m_servingThread != SelfId())
                m_wakePending = true;
            return;
        }
    }
    const uint64_t one = 1;
    if (m_wakeFd >= 0) {
        ssize_t rc = ::write(m_wakeFd, &one, sizeof(one));
        (void)rc;
    }
}

void PhysicalSocketServer::Add(PhysicalSocket* socket)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sockets.push_back(socket);
}

void PhysicalSocketServer::Remove(PhysicalSocket* socket)
{
    // A handler that deletes its own socket is on the dispatching thread and passes at once;
    // otherwise it would wait for itself. Any other thread sleeps until Dispatch clears its mark.
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // Another thread is delivering this socket's event: let it finish first.
    m_dispatchDone.wait(lock, [&] { return m_dispatching != socket || m_dispatchThread == SelfId(); });
    m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), socket), m_sockets.end());
}

void PhysicalSocketServer::CheckConnectTimeouts()
{
    const int64_t now = TimeMs();
    // Expired sockets are gathered under the lock and dispatched after its release, since their
    // handlers may delete sockets and so change the list being walked.
    std::vector<PhysicalSocket*> expired;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (PhysicalSocket* socket : m_sockets) {
            const int64_t deadline = socket->connect_deadline();
            if (deadline != 0 && deadline <= now)
                expired.push_back(socket);
        }
    }
    for (PhysicalSocket* socket : expired)
        Dispatch(socket, 0);
}

// Calls into one socket with the lock released, after marking it as busy so that Remove can hold
// back its destruction by another thread. An event mask of 0 stands for a connect time-out, as
// poll results of 0 are never passed on.
void PhysicalSocketServer::Dispatch(PhysicalSocket* socket, short revents)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The pointer may be stale, so it is only compared with the list and not followed until it
        // is found there.
        if (std::find(m_sockets.begin(), m_sockets.end(), socket) == m_sockets.end())
            return;  // deleted since the poll
        m_dispatching = socket;
        m_dispatchThread = SelfId();
    }
    if (revents == 0)
        socket->OnConnectTimeout();
    else
        socket->OnEvents(revents);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_dispatching = nullptr;
        m_dispatchThread = 0;
    }
    m_dispatchDone.notify_all();
}

// Makes one round: expired connects, poll, then delivery. True means the round ended normally,
// even if nothing happened, so the caller looks at its queue and decides whether to wait again;
// false means poll failed.
bool PhysicalSocketServer::Wait(int cms, bool processIo)
{
    std::vector<pollfd> fds;
    std::vector<PhysicalSocket*> owners;
    fds.push_back({m_wakeFd, POLLIN, 0});
    // The null keeps both vectors in step: index 0 is the wake-up descriptor, and the sockets
    // start at 1.
    owners.push_back(nullptr);
    int64_t nearestDeadline = 0;
    if (processIo)
        CheckConnectTimeouts();
    bool woken = false;
    {
        // From here until poll returns a wake-up writes to the eventfd; before, it is left as
        // word, which is taken here (the set below already shows what the waker changed).
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Counted under the same lock as the word is taken, so a concurrent WakeUp either leaves
        // word before this point or sees a waiter and writes. None falls in between.
        ++m_waiters;
        woken = m_wakePending;
        m_wakePending = false;
        if (processIo) {
            for (PhysicalSocket* socket : m_sockets) {
                const short events = socket->WantedEvents();
                if (events != 0) {
                    fds.push_back({socket->fd(), events, 0});
                    owners.push_back(socket);
                }
                const int64_t deadline = socket->connect_deadline();
                if (deadline != 0 && (nearestDeadline == 0 || deadline < nearestDeadline))
                    nearestDeadline = deadline;
            }
        }
    }
    int timeout = woken ? 0 : cms;
    if (nearestDeadline != 0) {
        // With a deadline 300 ms away, an endless wait becomes 300 while a time-out of 100 stays.
        // A deadline already passed gives 0, so poll returns at once and the check at the end
        // reports it.
        const int64_t untilDeadline = std::max<int64_t>(0, nearestDeadline - TimeMs());
        if (timeout == kForever || untilDeadline < timeout)
            timeout = static_cast<int>(std::min<int64_t>(untilDeadline, 1 << 30));
    }
    const int rc = ::poll(fds.data(), fds.size(), timeout);
    // Saved right away, because the locking below may overwrite errno.
    const int pollErrno = errno;
    uint64_t outerServing = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        --m_waiters;
        // Wake-ups from this thread while it delivers are not needed (see WakeUp); a wait
        // nested in a delivery restores the outer wait's mark when it ends.
        outerServing = m_servingThread;
        m_servingThread = SelfId();
    }
    // Puts the outer mark back on every way out, including the early return when poll fails.
    struct ServingMark
    {
        PhysicalSocketServer* ss;
        uint64_t outer;
        ~ServingMark()
        {
            std::lock_guard<std::recursive_mutex> lock(ss->m_mutex);
            ss->m_servingThread = outer;
        }
    } mark{this, outerServing};
    // An interrupting signal counts as an ordinary wake-up; any other failure makes the caller's
    // Get return false.
    if (rc < 0)
        return pollErrno == EINTR;
    // Resets the counter; left readable, it would make each following poll return immediately.
    if (fds[0].revents & POLLIN) {
        uint64_t value = 0;
        ssize_t got = ::read(m_wakeFd, &value, sizeof(value));
        (void)got;
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        // An earlier handler in this loop may have deleted a later owner; Dispatch checks for that
        // before using the pointer.
        if (fds[i].revents != 0)
            Dispatch(owners[i], fds[i].revents);
    }
    // Deadlines that passed during the poll or the deliveries are reported now and not left for
    // the next wait.
    if (processIo)
        CheckConnectTimeouts();
    return true;
}

}  // namespace talk_base
