#include "tests/peers/CannedHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirelpeers {

CannedHttpPeer::~CannedHttpPeer()
{
    Stop();
}

bool CannedHttpPeer::Start(const std::string& answer)
{
    Stop();
    m_answer = answer;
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
    m_thread = std::thread(&CannedHttpPeer::Serve, this);
    return true;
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

void CannedHttpPeer::Serve()
{
    while (!m_stopping) {
        pollfd wait{m_listener, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::string head;
        char buf[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd in{fd, POLLIN, 0};
            if (::poll(&in, 1, 2000) <= 0)
                break;
            ssize_t n = ::read(fd, buf, sizeof(buf));
            if (n <= 0)
                break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(head);
        }
        size_t sent = 0;
        while (sent < m_answer.size()) {
            ssize_t n = ::send(fd, m_answer.data() + sent, m_answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

void CannedHttpPeer::Stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    m_port = 0;
}

}  // namespace mirelpeers
