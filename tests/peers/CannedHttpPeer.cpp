#include "tests/peers/CannedHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace mirelpeers {

namespace {

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The first byte asked for by a "Range: bytes=N-" line, or -1.
int64_t RangeStart(const std::string& head)
{
    for (const char* name : {"\r\nRange: bytes=", "\r\nrange: bytes="}) {
        const size_t at = head.find(name);
        if (at != std::string::npos)
            return std::strtoll(head.c_str() + at + std::string(name).size(), nullptr, 10);
    }
    return -1;
}

}  // namespace

CannedHttpPeer::~CannedHttpPeer()
{
    Stop();
}

bool CannedHttpPeer::Listen()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return false;
    int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(addr.sin_port);
    m_stopping = false;
    m_thread = std::thread(&CannedHttpPeer::Accept, this);
    return true;
}

bool CannedHttpPeer::Start(const std::string& answer)
{
    Stop();
    m_answer = answer;
    m_faulty = false;
    return Listen();
}

bool CannedHttpPeer::Serve(const HttpFaults& faults)
{
    Stop();
    m_faults = faults;
    m_faulty = true;
    m_served = 0;
    return Listen();
}

std::string CannedHttpPeer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> CannedHttpPeer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void CannedHttpPeer::Accept()
{
    while (!m_stopping) {
        pollfd wait{m_listener, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        if (m_faulty)
            m_connections.emplace_back(&CannedHttpPeer::Answer, this, fd);
        else
            Answer(fd);
    }
}

void CannedHttpPeer::Answer(int fd)
{
    std::string head;
    char buf[1024];
    // The canned answer goes out after the request head or 2 s of silence; the fault mode waits for
    // the head as long as the peer runs.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !m_stopping) {
        pollfd in{fd, POLLIN, 0};
        const int ready = ::poll(&in, 1, m_faulty ? 100 : 2000);
        if (ready == 0 && m_faulty)
            continue;
        if (ready <= 0)
            break;
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n <= 0)
            break;
        head.append(buf, static_cast<size_t>(n));
    }
    int number;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(head);
        number = m_served++;
    }
    if (!m_faulty)
        SendAll(fd, m_answer);
    else if (head.find("\r\n\r\n") != std::string::npos)
        Faulty(fd, head, number);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void CannedHttpPeer::Faulty(int fd, const std::string& head, int number)
{
    const HttpFaults& f = m_faults;
    auto name = [&](const std::string& text) {
        if (!f.lowerCase)
            return text;
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return lower;
    };
    if (!f.redirectTo.empty()) {
        const std::string target = f.redirectTo[0] == '/' ? Url(f.redirectTo) : f.redirectTo;
        SendAll(fd, "HTTP/1.1 302 Found\r\n" + name("Location") + ": " + target + std::to_string(number) +
                        "\r\n" + name("Content-Length") + ": 0\r\n\r\n");
        return;
    }
    const int64_t size = static_cast<int64_t>(f.body.size());
    int64_t from = f.ranges ? RangeStart(head) : -1;
    if (from > size)
        from = size;
    std::string status = from >= 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    const int64_t start = from >= 0 ? from : 0;
    std::string fields = name("Content-Type") + ": application/octet-stream\r\n";
    if (f.chunked)
        fields += name("Transfer-Encoding") + ": chunked\r\n";
    else if (!f.noLength)
        fields += name("Content-Length") + ": " + std::to_string(size - start) + "\r\n";
    if (from >= 0)
        fields += name("Content-Range") + ": bytes " + std::to_string(start) + "-" +
                  std::to_string(size - 1) + "/" + std::to_string(size) + "\r\n";
    fields += f.extraHeaders;
    const std::string answer = status + fields + "\r\n";
    if (f.splitHead) {
        // The status line, the fields up to the blank line's CR, then its "\n\r" and "\n".
        const size_t line = status.size();
        const size_t pieces[] = {0, line, answer.size() - 3, answer.size() - 1, answer.size()};
        for (int i = 0; i + 1 < 5; ++i) {
            if (!SendAll(fd, answer.substr(pieces[i], pieces[i + 1] - pieces[i])))
                return;
            Pause(30);
        }
    } else if (!SendAll(fd, answer)) {
        return;
    }
    if (number == 0 && f.stallMs > 0) {
        for (int waited = 0; waited < f.stallMs && !m_stopping; waited += 20)
            Pause(20);
    }
    int64_t limit = size - start;
    if (f.dropAfter >= 0 && number < f.drops && f.dropAfter < limit)
        limit = f.dropAfter;
    const std::string body = f.body.substr(static_cast<size_t>(start), static_cast<size_t>(limit));
    const size_t piece =
        f.chunked ? 1000 : (f.pauseEveryBytes > 0 ? static_cast<size_t>(f.pauseEveryBytes) : body.size());
    for (size_t at = 0; at < body.size() && !m_stopping; at += piece) {
        const std::string part = body.substr(at, piece);
        if (f.chunked) {
            char size16[32];
            std::snprintf(size16, sizeof size16, "%zx\r\n", part.size());
            if (!SendAll(fd, size16 + part + "\r\n"))
                return;
        } else if (!SendAll(fd, part)) {
            return;
        }
        if (f.pauseEveryBytes > 0 || f.chunked)
            Pause(f.chunked ? 5 : 20);
    }
    if (f.chunked && limit == size - start)
        SendAll(fd, "0\r\n\r\n");
}

void CannedHttpPeer::Stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& t : m_connections) {
        if (t.joinable())
            t.join();
    }
    m_connections.clear();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    m_port = 0;
}

}  // namespace mirelpeers
