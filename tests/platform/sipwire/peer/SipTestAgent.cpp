#include "tests/platform/sipwire/peer/SipTestAgent.h"

#include "platform/sipwire/SipAuth.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace siptest {

namespace {

std::atomic<int> g_fd{-1};

}  // namespace

SipTestAgent::SipTestAgent(int peerPort, const char* user, const char* password)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_port = ntohs(addr.sin_port);
    g_fd = m_fd;
    sipwire_init();
    AuthInit();
    sipwire_set_callback_send_sip_msg(&SipTestAgent::Send);
    sipwire_local_net_info info{};
    std::snprintf(info.transport, sizeof(info.transport), "UDP");
    std::snprintf(info.port, sizeof(info.port), "%d", m_port);
    std::snprintf(info.address, sizeof(info.address), "127.0.0.1");
    sipwire_set_local_net_info(&info);
    sipwire_set_preset_route("127.0.0.1", std::to_string(peerPort).c_str());
    std::string uri = std::string("sip:") + user + "@mirel.test";
    user_info u{};
    u.mode = 2;
    u.user_uri = uri.c_str();
    u.impi = user;
    u.password = password;
    u.domain = "mirel.test";
    AuthSetUser(&u);
    m_thread = std::thread([this] { Run(); });
}

SipTestAgent::~SipTestAgent()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0) {
        AuthRelease();
        sipwire_quit();
        g_fd = -1;
        ::close(m_fd);
    }
}

std::string SipTestAgent::ContactUri(const std::string& user) const
{
    return "<sip:" + user + "@127.0.0.1:" + std::to_string(m_port) + ">";
}

int SipTestAgent::Send(qsip_message* message, const char* host, int port)
{
    AuthProcessOutgoingMsg(message);
    std::string text = qsip_message_to_text(message);
    if (text.empty())
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    int rc = inet_pton(AF_INET, host, &to.sin_addr) == 1 &&
                     ::sendto(g_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to),
                              sizeof(to)) == static_cast<ssize_t>(text.size())
                 ? 0
                 : -1;
    return rc;
}

void SipTestAgent::Run()
{
    char buffer[65536];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0) {
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            ssize_t n = ::recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
            char host[INET_ADDRSTRLEN] = {0};
            inet_ntop(AF_INET, &from.sin_addr, host, sizeof(host));
            if (n > 0)
                sipwire_handle_incoming_message(buffer, static_cast<size_t>(n), 0, host,
                                                ntohs(from.sin_port));
        }
        sipwire_execute();
        while (sipwire_event* e = sipwire_event_get()) {
            if (AuthProcessIncomingMsg(e) != 0) {
                AgentEvent a;
                a.type = e->type;
                a.status = qsip_message_get_status_code(e->message);
                const char* method = qsip_message_get_method(e->message);
                a.method = method ? method : "";
                a.tid = e->tid;
                a.did = e->did;
                a.sid = e->sid;
                a.rid = e->rid;
                a.cid = e->cid;
                std::lock_guard<std::mutex> guard(m_mu);
                m_history += std::to_string(a.type) + "(" + std::to_string(a.status) + a.method + ") ";
                m_events.push_back(a);
                m_cv.notify_all();
            }
            sipwire_event_free(e);
        }
    }
}

AgentEvent SipTestAgent::Wait(int type, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mu);
    AgentEvent found;
    m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (auto it = m_events.begin(); it != m_events.end(); ++it)
            if (it->type == type) {
                found = *it;
                m_events.erase(it);
                return true;
            }
        return false;
    });
    return found;
}

std::string SipTestAgent::History() const
{
    std::lock_guard<std::mutex> guard(m_mu);
    return m_history;
}

}  // namespace siptest
