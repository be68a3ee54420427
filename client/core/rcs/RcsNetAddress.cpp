#include "client/core/rcs/RcsNetAddress.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Rcs {

namespace {

std::mutex g_probeMutex;
std::string g_probeTarget = "198.51.100.1";

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += (c >= 0 && c < 0x80) ? static_cast<char>(c) : '?';
    return out;
}

// The local source address the kernel picks for packets to `target` (host order); a UDP
// connect sends nothing but performs the route lookup. 0 when there is no route.
uint32_t LocalAddressOnRoute(uint32_t targetHostOrder)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);
    peer.sin_addr.s_addr = htonl(targetHostOrder);
    uint32_t found = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) == 0) {
        sockaddr_in local{};
        socklen_t len = sizeof(local);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
            found = ntohl(local.sin_addr.s_addr);
    }
    ::close(fd);
    return found;
}

// First IPv4 address of the local host name (host order); false when it does not resolve.
bool HostNameAddress(uint32_t* address)
{
    char name[200] = {0};
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return false;
    *address = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(list);
    return true;
}

void WriteAddress(char* buffer, size_t bufferSize, uint32_t hostOrder, size_t maxCount, bool byteForm)
{
    if (bufferSize == 0)
        return;
    if (byteForm) {
        if (bufferSize < 5)
            return;
        buffer[0] = static_cast<char>(hostOrder >> 24);
        buffer[1] = static_cast<char>(hostOrder >> 16);
        buffer[2] = static_cast<char>(hostOrder >> 8);
        buffer[3] = static_cast<char>(hostOrder);
        buffer[4] = 0;
        return;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", hostOrder >> 24, (hostOrder >> 16) & 0xff,
                  (hostOrder >> 8) & 0xff, hostOrder & 0xff);
    size_t count = std::min({std::strlen(text), maxCount, bufferSize - 1});
    std::memcpy(buffer, text, count);
    buffer[count] = 0;
}

}  // namespace

RIPv4Address::RIPv4Address(uint32_t networkOrder) : m_value(static_cast<int32_t>(ntohl(networkOrder))) {}

RIPv4Address::RIPv4Address(const std::string& dotted)
{
    if (dotted.empty()) {
        m_value = 0;
        return;
    }
    // inet_addr accepts the same forms as the classic dotted-address conversion and returns
    // INADDR_NONE both for bad text and for 255.255.255.255.
    in_addr_t value = ::inet_addr(dotted.c_str());
    m_value = value == INADDR_NONE ? -1 : static_cast<int32_t>(ntohl(value));
}

RIPv4Address::RIPv4Address(const std::wstring& dotted) : RIPv4Address(Narrow(dotted)) {}

uint32_t RIPv4Address::NetworkOrder() const
{
    return htonl(static_cast<uint32_t>(m_value));
}

std::string RIPv4Address::ToString() const
{
    const uint32_t v = static_cast<uint32_t>(m_value);
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", v >> 24, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    return text;
}

std::wstring RIPv4Address::ToWString() const
{
    const std::string text = ToString();
    return std::wstring(text.begin(), text.end());
}

bool IsValidIPv4(const std::string& dotted)
{
    return RIPv4Address(dotted).IsValid();
}

bool IsValidIPv4(const std::wstring& dotted)
{
    return RIPv4Address(dotted).IsValid();
}

bool IsValidIPv4(const RIPv4Address& address)
{
    return address.IsValid();
}

RIPv4Address RIPHost::GetLocalIP(const RIPv4Address& target)
{
    if (!target.IsValid()) {
        RCS_LOG(1, "Rcs::RIPHost::GetLocalIP", "%s", "输入的 ip 地址不合法");
        return RIPv4Address(std::string());
    }
    const uint32_t local = LocalAddressOnRoute(static_cast<uint32_t>(target.Value()));
    if (local == 0)
        RCS_LOG(1, "Rcs::RIPHost::GetLocalIP", "%s", "GetBestRoute 失败。");
    return RIPv4Address(htonl(local));
}

void SetRouteProbeTarget(const std::string& dotted)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_probeTarget = dotted;
}

std::string RouteProbeTarget()
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    return g_probeTarget;
}

int32_t GetLocalIPToTarget(char* buffer, size_t bufferSize, const std::string& target, size_t maxCount,
                           bool byteForm)
{
    if (!buffer || bufferSize == 0)
        return -1;
    buffer[0] = 0;
    RIPv4Address to(target.empty() ? RouteProbeTarget() : target);
    if (to.IsValid() && to.Value() != 0) {
        const uint32_t local = LocalAddressOnRoute(static_cast<uint32_t>(to.Value()));
        if (local != 0) {
            WriteAddress(buffer, bufferSize, local, maxCount, byteForm);
            return 0;
        }
    }
    uint32_t own = 0;
    if (!HostNameAddress(&own))
        return -1;
    WriteAddress(buffer, bufferSize, own, maxCount, byteForm);
    return 0;
}

std::string GetHostIP(const std::string& target, bool byteForm)
{
    std::string result = byteForm ? std::string("\x7f\x00\x00\x01", 4) : std::string("127.0.0.1");
    std::string dotted = target;
    if (!dotted.empty() && !RIPv4Address(dotted).IsValid()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* list = nullptr;
        if (::getaddrinfo(dotted.c_str(), nullptr, &hints, &list) == 0 && list) {
            dotted = RIPv4Address(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr).ToString();
            ::freeaddrinfo(list);
        } else {
            dotted.clear();  // unresolvable: fall back to the host name's address below
        }
    }
    char buffer[200];
    if (!dotted.empty() &&
        GetLocalIPToTarget(buffer, sizeof(buffer), dotted, sizeof(buffer) - 1, byteForm) == 0)
        return byteForm ? std::string(buffer, 4) : std::string(buffer);
    uint32_t own = 0;
    if (HostNameAddress(&own)) {
        WriteAddress(buffer, sizeof(buffer), own, sizeof(buffer) - 1, byteForm);
        return byteForm ? std::string(buffer, 4) : std::string(buffer);
    }
    return result;
}

}  // namespace Rcs
