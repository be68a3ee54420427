/*
 * Converts an IPv4 endpoint between text, number and sockaddr_in. The address stays in host byte
 * order inside the object and is swapped only at the system structures. Text passed to SetIP stays
 * in m_hostname even when it is a dotted address, so ToString prefers it; setting a number or a
 * sockaddr_in clears it.
 */
#include "platform/talkbase/SocketAddress.h"

#include "platform/talkbase/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdlib>
#include <cstring>

namespace talk_base {

SocketAddress::SocketAddress(const std::string& hostname, int port) : m_port(port)
{
    SetIP(hostname);
}

SocketAddress::SocketAddress(uint32_t ip, int port) : m_ip(ip), m_port(port) {}

void SocketAddress::Clear()
{
    m_hostname.clear();
    m_ip = 0;
    m_port = 0;
}

void SocketAddress::SetIP(const std::string& hostname)
{
    m_hostname = hostname;
    uint32_t ip = 0;
    // A name leaves the address at 0, the value that IsUnresolved and ResolveIP take as still to
    // be looked up.
    m_ip = StringToIP(hostname, &ip) ? ip : 0;
}

void SocketAddress::SetIP(uint32_t ip)
{
    m_hostname.clear();
    m_ip = ip;
}

bool SocketAddress::FromString(const std::string& text)
{
    // The last colon splits the text: "a:b:80" gives "a:b" and port 80. The object stays unchanged
    // on every false return.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size())
        return false;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port < 0 || port > 65535)
        return false;
    SetIP(text.substr(0, colon));
    m_port = static_cast<int>(port);
    return true;
}

std::string SocketAddress::IPAsString() const
{
    return IPToString(m_ip);
}

std::string SocketAddress::ToString() const
{
    return (m_hostname.empty() ? IPAsString() : m_hostname) + ":" + std::to_string(m_port);
}

bool SocketAddress::ResolveIP(bool force, int* error)
{
    if (m_hostname.empty()) {
        if (error)
            *error = 0;
        return true;
    }
    // A dotted address was already parsed by SetIP, so without force it needs no lookup.
    if (m_ip != 0 && !force) {
        if (error)
            *error = 0;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(m_hostname.c_str(), nullptr, &hints, &result);
    if (rc != 0 || !result) {
        if (error)
            *error = (rc == EAI_NONAME || rc == EAI_NODATA) ? SOCKET_EHOSTNOTFOUND : SOCKET_ETRYAGAIN;
        return false;
    }
    // Only the first result is used; the AF_INET hint makes the cast to sockaddr_in valid.
    const sockaddr_in* sa = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    m_ip = ntohl(sa->sin_addr.s_addr);
    freeaddrinfo(result);
    if (error)
        *error = 0;
    return true;
}

void SocketAddress::ToSockAddr(sockaddr_in* sa) const
{
    std::memset(sa, 0, sizeof(*sa));
    sa->sin_family = AF_INET;
    sa->sin_port = htons(static_cast<uint16_t>(m_port));
    sa->sin_addr.s_addr = htonl(m_ip);
}

void SocketAddress::FromSockAddr(const sockaddr_in& sa)
{
    m_hostname.clear();
    m_ip = ntohl(sa.sin_addr.s_addr);
    m_port = ntohs(sa.sin_port);
}

std::string SocketAddress::IPToString(uint32_t ip)
{
    return std::to_string((ip >> 24) & 0xFF) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

bool SocketAddress::StringToIP(const std::string& text, uint32_t* ip)
{
    in_addr addr{};
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &addr) != 1)
        return false;
    *ip = ntohl(addr.s_addr);
    return true;
}

bool SocketAddress::operator==(const SocketAddress& other) const
{
    return m_hostname == other.m_hostname && m_ip == other.m_ip && m_port == other.m_port;
}

}  // namespace talk_base
