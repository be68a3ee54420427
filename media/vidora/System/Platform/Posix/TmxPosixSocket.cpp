/*
 * Runs an IPv4 socket whose connect, send and receive calls are made on worker threads and
 * answered through listener calls. Send and Receive only store a request under m_lock and signal
 * m_event; the matching worker takes it, waits in WaitReady, makes the system call and reports. A
 * receive result goes one step further, through a one-shot timer to DeliverReceive. Close raises
 * the stop flag of the shared Control first, then waits for the workers and the timer callback,
 * and closes the handle last.
 */
#include "media/vidora/System/Platform/Posix/TmxPosixSocket.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/System/Platform/Posix/TmxOneShotTimer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

// The socket, its workers and a queued completion each hold a reference, so the wake descriptor is
// closed only when the last of them is done and its number cannot be reused under a worker still
// polling it.
struct TmxPosixSocket::Control
{
    explicit Control(int fd) : wakeFd(fd) {}
    ~Control()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    void Stop()
    {
        // The flag goes up before the write, so a worker woken by the descriptor already sees it.
        // The counter is never read back, so the descriptor stays readable and also wakes a worker
        // that starts polling later.
        stop = true;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof(one));
    }
    std::atomic<bool> stop{false};
    int wakeFd;
};

namespace {

// Waits until `fd` is ready for `events`; false when the socket is being closed.
bool WaitReady(int fd, short events, int wakeFd, const std::atomic<bool>& stop)
{
    for (;;) {
        if (stop)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[1].revents || stop)
            return false;
        // poll also reports errors and hang-ups that were not asked for; they count as ready, so
        // the caller's next system call returns the actual error.
        if (fds[0].revents)
            return true;
    }
}

}  // namespace

TmxSocketNotify::~TmxSocketNotify() = default;
TmxSocket::~TmxSocket() = default;

TmxPosixSocket::TmxPosixSocket(TmxSocketNotify* listener) : TmxSocket(listener) {}

TmxPosixSocket::~TmxPosixSocket()
{
    // Close does nothing after a Create that failed at bind, so the handle left open by it is
    // closed below.
    Close();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TmxPosixSocket::Create(int type, uint16_t localPort)
{
    if (m_fd >= 0 || m_created)
        return false;
    if (type != kStream && type != kDatagram) {
        TMX_LOG_ERROR("Socket Create Type Error");
        return false;
    }
    const int fd =
        ::socket(AF_INET, (type == kStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        TMX_LOG_ERROR("Socket Create Error");
        return false;
    }
    m_fd = fd;
    m_type = type;
    if (localPort != 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(localPort);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            // The handle stays open until CloseSocket, as callers expect.
            TMX_LOG_ERROR("Socket Bind Error");
            return false;
        }
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        TMX_LOG_ERROR("Socket Create Error");
        return false;
    }
    m_control = std::make_shared<Control>(wake);
    try {
        m_sendWorker = std::thread(&TmxPosixSocket::SendWorker, this, m_control);
        m_receiveWorker = std::thread(&TmxPosixSocket::ReceiveWorker, this, m_control);
    } catch (const std::system_error&) {
        // Close returns at once unless m_created is set. It must run here because the send worker
        // may already be waiting when the second thread fails to start.
        m_created = true;
        Close();
        TMX_LOG_ERROR("Socket Create Error");
        return false;
    }
    m_created = true;
    return true;
}

void TmxPosixSocket::JoinOrLeave(std::thread& worker)
{
    // A worker never started is skipped. A thread cannot join itself, so the one that is calling
    // Close is detached instead.
    if (!worker.joinable())
        return;
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();  // Close from this worker's own listener call: it ends after the call
    else
        worker.join();
}

bool TmxPosixSocket::Close()
{
    if (!m_created)
        return false;
    {
        // Without the lock, a worker that has just found its wait condition false could miss the
        // notify below and sleep on, and the join would never return.
        std::lock_guard<std::mutex> guard(m_lock);
        m_control->Stop();
    }
    m_event.notify_all();
    // The handle stays open until the workers have left their system calls; its number could
    // otherwise be given to another file while a worker still uses it.
    JoinOrLeave(m_connectWorker);
    JoinOrLeave(m_sendWorker);
    JoinOrLeave(m_receiveWorker);
    uint32_t timer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The last completion started, which may be running now: Kill waits for it.
        timer = m_lastReceiveTimer;
        m_receiveTimer = m_lastReceiveTimer = 0;
    }
    // Called without m_lock, since DeliverReceive takes that lock and Kill may be waiting for it
    // to return.
    TmxOneShotTimer::Kill(timer);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_control.reset();
    m_created = false;
    m_connectValid = false;
    m_sendEvent = m_receiveEvent = false;
    m_sendOk = m_receiveOk = false;
    m_sent = m_received = 0;
    m_sendData = nullptr;
    m_receiveBuffer = nullptr;
    m_sendLength = m_receiveSize = 0;
    m_sendPending = m_receivePending = false;
    return true;
}

bool TmxPosixSocket::CloseSocket()
{
    if (m_created)
        return Close();
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}

bool TmxPosixSocket::Connect(const char* address, uint16_t port)
{
    // A connect worker that has finished stays joinable until Close, so this also refuses a second
    // Connect on the same socket.
    if (!address || port == 0 || m_fd < 0 || !m_created || m_connectWorker.joinable())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_connectAddress = {};
        m_connectAddress.sin_family = AF_INET;
        m_connectAddress.sin_port = htons(port);
        // Dotted IPv4 only: anything else makes a connect that fails.
        m_connectValid = ::inet_pton(AF_INET, address, &m_connectAddress.sin_addr) == 1;
    }
    try {
        m_connectWorker = std::thread(&TmxPosixSocket::ConnectWorker, this, m_control);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TmxPosixSocket::ConnectWorker(std::shared_ptr<Control> control)
{
    sockaddr_in address;
    bool valid;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        address = m_connectAddress;
        valid = m_connectValid;
    }
    const int fd = m_fd;
    bool ok = false;
    if (valid) {
        int rc;
        do {
            rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            if (!WaitReady(fd, POLLOUT, control->wakeFd, control->stop))
                return;
            // Writable means the attempt is over, not that it succeeded; SO_ERROR holds its
            // outcome, 0 when connected.
            int error = 0;
            socklen_t length = sizeof(error);
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    if (control->stop)
        return;
    Listener()->OnConnect(ok);
}

bool TmxPosixSocket::Send(const uint8_t* data, int length)
{
    return SendTo(data, length, 0, 0);
}

bool TmxPosixSocket::SendTo(const uint8_t* data, int length, uint32_t address, uint16_t port)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_created || m_sendPending || !data || length < 0)
            return false;
        m_sendData = data;
        m_sendLength = length;
        m_sendToAddress = {};
        m_sendToAddress.sin_family = AF_INET;
        m_sendToAddress.sin_addr.s_addr = address;
        m_sendToAddress.sin_port = htons(port);
        m_sendPending = true;
        m_sendEvent = true;
    }
    m_event.notify_all();
    return true;
}

bool TmxPosixSocket::Receive(uint8_t* buffer, int size)
{
    return ReceiveFrom(buffer, size, nullptr, nullptr);
}

bool TmxPosixSocket::ReceiveFrom(uint8_t* buffer, int size, uint32_t* address, uint16_t* port)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The request stays pending through the timer hop until DeliverReceive, so the receive
        // worker cannot overwrite a result not yet handed out.
        if (!m_created || m_receivePending || !buffer || size < 0)
            return false;
        m_receiveBuffer = buffer;
        m_receiveSize = size;
        m_senderAddress = address;
        m_senderPort = port;
        m_receivePending = true;
        m_receiveEvent = true;
    }
    m_event.notify_all();
    return true;
}

void TmxPosixSocket::SendWorker(std::shared_ptr<Control> control)
{
    const int fd = m_fd;
    for (;;) {
        const uint8_t* data;
        int length;
        sockaddr_in to;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_event.wait(lock, [&] { return m_sendEvent || control->stop; });
            // Tested before the request is taken: a worker detached in Close must not take a send
            // meant for the workers of a later Create.
            if (control->stop)
                return;
            m_sendEvent = false;
            data = m_sendData;
            length = m_sendLength;
            to = m_sendToAddress;
        }
        ssize_t n = -1;
        // Readiness can be gone again by the time of the call, so EAGAIN and EINTR lead back to
        // the wait; other errors end the request.
        for (;;) {
            if (!WaitReady(fd, POLLOUT, control->wakeFd, control->stop))
                return;
            // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of a
            // SIGPIPE signal, which by default ends the process. A short send is not continued: if
            // a stream takes 400 of 1000 bytes, OnSend gets true and 400, and the rest is up to
            // the listener.
            if (m_type == kStream)
                n = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
            else
                n = ::sendto(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
        }
        if (control->stop)
            return;
        bool ok;
        int bytes;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_sendOk = ok = n >= 0;
            m_sent = bytes = n >= 0 ? static_cast<int>(n) : 0;
            // Cleared before OnSend, so that the listener can queue the next send from inside that
            // call.
            m_sendPending = false;
        }
        Listener()->OnSend(ok, bytes);
    }
}

void TmxPosixSocket::ReceiveWorker(std::shared_ptr<Control> control)
{
    const int fd = m_fd;
    for (;;) {
        uint8_t* buffer;
        int size;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_event.wait(lock, [&] { return m_receiveEvent || control->stop; });
            if (control->stop)
                return;
            m_receiveEvent = false;
            buffer = m_receiveBuffer;
            size = m_receiveSize;
        }
        ssize_t n = -1;
        sockaddr_in from{};
        for (;;) {
            if (!WaitReady(fd, POLLIN, control->wakeFd, control->stop))
                return;
            socklen_t fromLength = sizeof(from);
            if (m_type == kStream)
                n = ::recv(fd, buffer, static_cast<size_t>(size), 0);
            else
                n = ::recvfrom(fd, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&from),
                               &fromLength);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
        }
        // The lock is held until both timer ids are stored. DeliverReceive needs it too, so a
        // completion that fires at once cannot clear m_receiveTimer before it is set.
        std::lock_guard<std::mutex> guard(m_lock);
        if (control->stop)
            return;
        m_receiveOk = n >= 0;
        m_received = n >= 0 ? static_cast<int>(n) : 0;
        m_receiveFromAddress = from;
        // The listener hears of it on the system timer thread, as the engine's other timers, at
        // once: a wait there would hold back every piece of a download by it.
        m_receiveTimer = TmxOneShotTimer::Start(0, [this, control] { DeliverReceive(control); });
        // Unlike m_receiveTimer, this id is not cleared by DeliverReceive, so Close can still wait
        // for a completion that is running.
        m_lastReceiveTimer = m_receiveTimer;
        // No OnReceive follows for this request; the slot is freed so that Receive can be called
        // again.
        if (m_receiveTimer == 0) {
            TMX_LOG_ERROR("Socket Timer Error");
            m_receivePending = false;
        }
    }
}

void TmxPosixSocket::DeliverReceive(const std::shared_ptr<Control>& control)
{
    bool ok;
    int bytes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (control->stop)
            return;
        ok = m_receiveOk;
        bytes = m_received;
        m_receiveTimer = 0;
        // Cleared before OnReceive, so that the listener can ask for the next piece from inside
        // it.
        m_receivePending = false;
        // The sender of a datagram, so that the caller can drop what a peer it did not name sent.
        if (m_senderAddress)
            *m_senderAddress = ok && m_type == kDatagram ? m_receiveFromAddress.sin_addr.s_addr : 0;
        if (m_senderPort)
            *m_senderPort = ok && m_type == kDatagram ? ntohs(m_receiveFromAddress.sin_port) : 0;
    }
    Listener()->OnReceive(ok, bytes);
}

// The size is only a request to the system: a failure is ignored, and before Create nothing is set
// although the answer is true.
bool TmxPosixSocket::SetSendBufferSize(int bytes)
{
    if (m_fd >= 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
    return true;
}

bool TmxPosixSocket::SetReceiveBufferSize(int bytes)
{
    if (m_fd >= 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
    return true;
}
