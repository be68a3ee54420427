/*
 * Runs a loopback SOCKS5 proxy on one poll thread that pairs connections by the name they ask for.
 * A connection passes the greeting and the request in Handshake, then waits; Activate, called from
 * other threads, links two waiting ends and wakes the loop. From then on Relay moves what one end
 * sends into the other's output queue and Flush writes that queue out. Connections and
 * destinations are shared under m_mutex, which the loop releases while it sits in poll. Closing
 * only marks a connection dead; Reap frees it at the end of the turn.
 */
#include "operator/xmpp/StreamHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mirelpeers {

namespace {

constexpr size_t kMaxBuffered = 256 * 1024;  // bytes held for a slow end before reading pauses
// Size of Relay's stack buffer, so also the most one read takes, whatever window is set.
constexpr size_t kReadChunk = 64 * 1024;

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

}  // namespace

// One accepted connection. A good one goes from GREETING through REQUEST and WAITING to JOINED.
// CLOSING means a refusal is still being written and Flush closes once it is out; DEAD means the
// descriptor is closed and the object waits for Reap.
struct StreamHost::Conn
{
    enum Phase { GREETING, REQUEST, WAITING, JOINED, CLOSING, DEAD };
    int fd = -1;
    Phase phase = GREETING;
    std::string in;   // handshake bytes not parsed yet
    std::string out;  // bytes to write to this end
    std::string destination;
    // Borrowed and mutual: Activate sets it on both ends and CloseConn clears it on both.
    Conn* peer = nullptr;
    bool readEnd = false;    // this end sent its end
    bool shutWrite = false;  // the other end's end was passed on to this one
};

StreamHost::StreamHost() = default;

StreamHost::~StreamHost()
{
    Stop();
}

bool StreamHost::Start()
{
    // A thread that was started and not yet joined blocks a second start; after Stop the host can
    // be started again.
    if (m_thread.joinable())
        return false;
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // getsockname replaces the zero port with the one the system picked. pipe2 comes last, so a
    // failure anywhere in the chain leaves only the listening socket to close.
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listen, 64) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    // Accept and the pipe drain in Serve both loop until a call fails; on blocking descriptors
    // they would hang the thread.
    SetNonBlocking(m_listen);
    SetNonBlocking(m_wake[0]);
    m_port = ntohs(addr.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void StreamHost::Stop()
{
    if (!m_thread.joinable())
        return;
    // The flag must be set before the wake-up, or the loop could go round once more and sleep
    // until its timeout. The descriptors are closed only after the join, when the loop no longer
    // polls them.
    m_stop = true;
    Wake();
    m_thread.join();
    // Activate writes to the wake pipe while holding this lock, so it can't meet a pipe that is
    // half closed here.
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto& c : m_conns) {
        if (c->fd >= 0)
            close(c->fd);
    }
    m_conns.clear();
    close(m_listen);
    close(m_wake[0]);
    close(m_wake[1]);
    m_listen = m_wake[0] = m_wake[1] = -1;
    m_port = 0;
}

void StreamHost::Wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        (void)!write(m_wake[1], &byte, 1);
    }
}

// Joins the first two waiting ends with this name, in the order they were accepted. Joined ends
// are no longer WAITING, so a repeated call needs two new connections to succeed.
bool StreamHost::Activate(const std::string& destination)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<Conn*> ends;
    for (auto& c : m_conns) {
        if (c->phase == Conn::WAITING && c->destination == destination)
            ends.push_back(c.get());
    }
    if (ends.size() < 2)
        return false;
    ends[0]->peer = ends[1];
    ends[1]->peer = ends[0];
    ends[0]->phase = ends[1]->phase = Conn::JOINED;
    // Bytes an end sent right behind its request are the stream's first data.
    for (int i = 0; i < 2; ++i) {
        // These bytes were read together with the request and stayed in the handshake buffer. With
        // 10 bytes behind one request, the other end gets 10 bytes queued and the relayed count
        // grows by 10.
        ends[1 - i]->out += ends[i]->in;
        m_relayed += static_cast<int64_t>(ends[i]->in.size());
        ends[i]->in.clear();
    }
    ++m_joined;
    // The loop may be sleeping with event masks made for waiting ends; waking it makes it rebuild
    // them at once instead of after up to a second.
    Wake();
    return true;
}

std::vector<std::string> StreamHost::Destinations() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_destinations;
}

void StreamHost::Serve()
{
    std::vector<pollfd> fds;
    // Runs parallel to fds: entries 0 and 1 are the pipe and the listener and have no owner. The
    // raw pointers stay valid while the lock is released for poll, because connections are erased
    // only by Reap on this thread, or by Stop after the join.
    std::vector<Conn*> owners;
    while (!m_stop.load()) {
        fds.clear();
        owners.clear();
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            fds.push_back({m_wake[0], POLLIN, 0});
            owners.push_back(nullptr);
            fds.push_back({m_listen, POLLIN, 0});
            owners.push_back(nullptr);
            for (auto& c : m_conns) {
                short events = 0;
                switch (c->phase) {
                    case Conn::GREETING:
                    case Conn::REQUEST:
                        events = POLLIN;
                        break;
                    case Conn::WAITING:
                        events = POLLRDHUP;  // only its hang-up matters until it is joined
                        break;
                    case Conn::JOINED:
                        // Back pressure: an end is not read while its peer has 256 KiB or more
                        // queued, so a slow receiver slows the sender instead of growing the
                        // queue.
                        if (!c->readEnd && c->peer && c->peer->out.size() < kMaxBuffered)
                            events |= POLLIN;
                        break;
                    default:
                        break;
                }
                if (!c->out.empty())
                    events |= POLLOUT;
                fds.push_back({c->fd, events, 0});
                owners.push_back(c.get());
            }
        }
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            break;
        std::lock_guard<std::mutex> guard(m_mutex);
        if (fds[0].revents) {
            char drain[64];
            while (read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        // Connections accepted here are not in fds yet; they are first polled on the next turn.
        if (fds[1].revents & POLLIN)
            Accept();
        for (size_t i = 2; i < fds.size(); ++i) {
            Conn* c = owners[i];
            // An earlier entry of this turn may have closed this one as its peer.
            if (c->phase == Conn::DEAD)
                continue;
            const short r = fds[i].revents;
            if (r & POLLOUT)
                OnWritable(c);
            // Writing can close the connection too, and its descriptor is then -1.
            if (c->phase == Conn::DEAD)
                continue;
            if (c->phase == Conn::WAITING && (r & (POLLRDHUP | POLLHUP | POLLERR))) {
                // A waiting end that leaves takes nothing else with it.
                CloseConn(c, false);
                continue;
            }
            if (r & (POLLIN | POLLHUP | POLLERR))
                OnReadable(c);
        }
        Reap();
    }
}

// Takes every connection that is pending. The receive buffer is set here only, so a window changed
// later affects an open connection's read size but not its buffer.
void StreamHost::Accept()
{
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int window = m_window.load();
        if (window > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        std::unique_ptr<Conn> c(new Conn);
        c->fd = fd;
        m_conns.push_back(std::move(c));
    }
}

void StreamHost::OnReadable(Conn* c)
{
    if (c->phase == Conn::GREETING || c->phase == Conn::REQUEST) {
        char buf[512];
        // Whatever doesn't fit in the buffer stays in the socket, and poll reports it again next
        // turn.
        const ssize_t n = read(c->fd, buf, sizeof buf);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                CloseConn(c, false);
            return;
        }
        c->in.append(buf, static_cast<size_t>(n));
        Handshake(c);
        return;
    }
    if (c->phase == Conn::JOINED)
        Relay(c);
}

// Parses as much as has arrived and returns when a message is incomplete, leaving its bytes in the
// buffer for the next read. An accepted greeting falls through to the request, since both may come
// in one read and no further event would announce the second.
void StreamHost::Handshake(Conn* c)
{
    if (c->phase == Conn::GREETING) {
        if (c->in.size() < 2)
            return;
        // Unsigned, so that a count above 127 doesn't turn into a huge size. The greeting 05 01 00
        // has count 1, is 3 bytes long and is answered 05 00.
        const size_t count = static_cast<unsigned char>(c->in[1]);
        if (c->in.size() < 2 + count)
            return;
        bool plain = false;
        for (size_t i = 0; i < count; ++i)
            plain = plain || c->in[2 + i] == 0;
        const bool ok = c->in[0] == 5 && plain && !m_refuse.load();
        c->in.erase(0, 2 + count);
        // The replies contain zero bytes, so the strings need explicit lengths.
        c->out += ok ? std::string("\x05\x00", 2) : std::string("\x05\xff", 2);
        c->phase = ok ? Conn::REQUEST : Conn::CLOSING;
        Flush(c);
        // Flush closes a refused connection, and may also close an accepted one if the send fails.
        if (c->phase != Conn::REQUEST)
            return;
    }
    if (c->phase != Conn::REQUEST || c->in.size() < 5)
        return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(c->in.data());
    if (b[0] != 5 || b[1] != 1 || b[3] != 3) {
        // Only connects to a domain name join streams.
        c->out += std::string("\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        c->phase = Conn::CLOSING;
        Flush(c);
        return;
    }
    // The whole request is 5 bytes, the name and 2 port bytes: 47 for a 40-character name. The
    // port is dropped, and the reply repeats the name with port 0.
    const size_t nameLength = b[4];
    if (c->in.size() < 5 + nameLength + 2)
        return;
    c->destination = c->in.substr(5, nameLength);
    c->in.erase(0, 5 + nameLength + 2);
    // Recorded on request, before any join, so a joined pair leaves its name here twice.
    m_destinations.push_back(c->destination);
    std::string reply("\x05\x00\x00\x03", 4);
    reply += static_cast<char>(nameLength);
    reply += c->destination;
    reply += std::string("\x00\x00", 2);
    c->out += reply;
    c->phase = Conn::WAITING;
    Flush(c);
}

void StreamHost::Relay(Conn* from)
{
    Conn* to = from->peer;
    if (!to || to->phase == Conn::DEAD) {
        CloseConn(from, false);
        return;
    }
    const int window = m_window.load();
    const size_t chunk = window > 0 ? static_cast<size_t>(window) : kReadChunk;
    char buf[kReadChunk];
    // Checked before each read, so the queue can pass the bound by at most one read.
    while (to->out.size() < kMaxBuffered) {
        const ssize_t n = read(from->fd, buf, std::min(chunk, sizeof buf));
        if (n > 0) {
            to->out.append(buf, static_cast<size_t>(n));
            // fetch_add gives the count before this read, so n is added again: with 900 relayed, a
            // read of 200 and a limit of 1000, total is 1100 and the reset follows. The count is
            // the host's running total.
            const int64_t total = m_relayed.fetch_add(n) + n;
            const int64_t drop = m_dropAfter.load();
            if (drop >= 0 && total >= drop) {
                CloseBoth(from, true);
                return;
            }
            if (window > 0)
                break;  // a small window: one read per turn
            continue;
        }
        if (n == 0) {
            from->readEnd = true;
            break;
        }
        if (errno == EAGAIN || errno == EINTR)
            break;
        CloseBoth(from, true);
        return;
    }
    // Also needed when nothing was read: on end of stream, Flush is what passes the end on.
    Flush(to);
}

void StreamHost::OnWritable(Conn* c)
{
    Flush(c);
}

void StreamHost::Flush(Conn* c)
{
    while (!c->out.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise
        // SIGPIPE and by default end the process.
        const ssize_t n = send(c->fd, c->out.data(), c->out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c->out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (c->phase == Conn::JOINED)
            CloseBoth(c, true);
        else
            CloseConn(c, false);
        return;
    }
    if (c->phase == Conn::CLOSING) {
        CloseConn(c, false);
        return;
    }
    if (c->phase != Conn::JOINED || !c->peer)
        return;
    // What the other end sent has all gone out: its end follows.
    if (c->peer->readEnd && !c->shutWrite) {
        c->shutWrite = true;
        shutdown(c->fd, SHUT_WR);
    }
    // Both directions are finished. If A ends first, B is shut for writing and the pair stays open
    // for B's data; when B ends too, A is shut and this closes both.
    if (c->shutWrite && c->readEnd && c->peer->shutWrite)
        CloseBoth(c, false);
}

void StreamHost::CloseConn(Conn* c, bool reset)
{
    if (c->phase == Conn::DEAD)
        return;
    if (reset) {
        // Lingering for zero seconds makes close discard unsent data and send a reset instead of
        // an orderly end.
        linger l{1, 0};
        setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(c->fd);
    c->fd = -1;
    c->phase = Conn::DEAD;
    if (c->peer)
        c->peer->peer = nullptr;
    c->peer = nullptr;
}

void StreamHost::CloseBoth(Conn* c, bool reset)
{
    // Read first, because CloseConn clears the link.
    Conn* peer = c->peer;
    CloseConn(c, reset);
    if (peer)
        CloseConn(peer, reset);
}

void StreamHost::Reap()
{
    m_conns.erase(std::remove_if(m_conns.begin(), m_conns.end(),
                                 [](const std::unique_ptr<Conn>& c) { return c->phase == Conn::DEAD; }),
                  m_conns.end());
}

}  // namespace mirelpeers
