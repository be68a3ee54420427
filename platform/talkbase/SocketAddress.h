// An IPv4 socket address: a host name or an address, and a port.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace talk_base {

class SocketAddress
{
public:
    SocketAddress() = default;
    // hostname may be a dotted IPv4 address; otherwise it is resolved when the address is used.
    SocketAddress(const std::string& hostname, int port);
    // ip in host byte order.
    SocketAddress(uint32_t ip, int port);

    void Clear();
    bool IsNil() const { return m_hostname.empty() && m_ip == 0 && m_port == 0; }
    // True when there is a host name that has not been resolved to an address yet.
    bool IsUnresolved() const { return m_ip == 0 && !m_hostname.empty(); }

    // A dotted address sets the address; any other text is kept as host name to resolve.
    void SetIP(const std::string& hostname);
    void SetIP(uint32_t ip);
    void SetPort(int port) { m_port = port; }
    // Parses "host:port"; false when the port is missing or not a number.
    bool FromString(const std::string& text);

    const std::string& hostname() const { return m_hostname; }
    uint32_t ip() const { return m_ip; }
    int port() const { return m_port; }

    // The address as dotted text ("0.0.0.0" when there is none).
    std::string IPAsString() const;
    // The host name, else the dotted address, then ":" and the port.
    std::string ToString() const;

    // Looks the host name up (IPv4); true when an address is known afterwards. On failure the
    // error is the socket error number for an unknown host (11001) or a failed lookup (11002).
    bool ResolveIP(bool force = false, int* error = nullptr);

    void ToSockAddr(sockaddr_in* sa) const;
    void FromSockAddr(const sockaddr_in& sa);

    static std::string IPToString(uint32_t ip);
    // Parses dotted IPv4 text strictly; false for anything else.
    static bool StringToIP(const std::string& text, uint32_t* ip);

    bool operator==(const SocketAddress& other) const;
    bool operator!=(const SocketAddress& other) const { return !(*this == other); }

private:
    std::string m_hostname;
    uint32_t m_ip = 0;
    int m_port = 0;
};

}  // namespace talk_base
