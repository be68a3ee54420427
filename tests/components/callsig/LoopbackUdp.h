// A plain UDP socket on 127.0.0.1 with a receive time-out, the far end of the SIP stack's socket.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace callsigtest {

struct Udp
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port = 0;
    explicit Udp(uint16_t wanted = 0, int timeoutMs = 5000)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(wanted);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Udp() { close(fd); }
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;

    void SendTo(uint16_t to, const std::string& text) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(to);
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // The next datagram; empty after the time-out.
    std::string Recv() const
    {
        char buffer[9000];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    // The next datagram that is not a provisional answer; empty after a time-out.
    std::string RecvFinal() const
    {
        for (;;) {
            std::string text = Recv();
            if (text.rfind("SIP/2.0 1", 0) != 0)
                return text;
        }
    }
};

}  // namespace callsigtest
