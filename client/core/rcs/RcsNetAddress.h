// IPv4 address values and the local address the computer uses to reach a server; the login
// requests report that address to the authentication server.
#pragma once

#include <cstdint>
#include <string>

namespace Rcs {

// An IPv4 address in host byte order (first octet in the most significant byte); -1
// (255.255.255.255) means "no valid address".
class RIPv4Address
{
public:
    RIPv4Address() = default;
    // From a value in network byte order, such as a socket address field.
    explicit RIPv4Address(uint32_t networkOrder);
    // From dotted text: the empty text gives 0.0.0.0; text that is no dotted address (and
    // "255.255.255.255" itself) gives -1.
    explicit RIPv4Address(const std::string& dotted);
    explicit RIPv4Address(const std::wstring& dotted);

    bool IsValid() const { return m_value != -1; }
    int32_t Value() const { return m_value; }
    uint32_t NetworkOrder() const;
    std::string ToString() const;
    std::wstring ToWString() const;

private:
    int32_t m_value = -1;
};

bool IsValidIPv4(const std::string& dotted);
bool IsValidIPv4(const std::wstring& dotted);
bool IsValidIPv4(const RIPv4Address& address);

class RIPHost
{
public:
    // The address of the local interface through which the system would send to `target`;
    // 0.0.0.0 when the target is invalid or no route is found.
    static RIPv4Address GetLocalIP(const RIPv4Address& target);
};

// The route target used when GetLocalIPToTarget gets an empty target text (a public address;
// by default one of the documentation ranges, which follows the default route).
void SetRouteProbeTarget(const std::string& dotted);
std::string RouteProbeTarget();

// Writes the local address towards `target` into `buffer`: as dotted text (at most maxCount
// characters) or, with byteForm, as the four address bytes in network order and a zero byte.
// Falls back to the local host name's first address. 0 on success, -1 on failure (null buffer,
// nothing resolved).
int32_t GetLocalIPToTarget(char* buffer, size_t bufferSize, const std::string& target, size_t maxCount,
                           bool byteForm);

// The local address towards `target` (a dotted address or a host name) as dotted text, or with
// byteForm as a text of four bytes in network order; "127.0.0.1" (7F 00 00 01) when nothing
// better is found.
std::string GetHostIP(const std::string& target, bool byteForm);

}  // namespace Rcs
