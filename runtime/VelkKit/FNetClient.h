// FNetClient: the static facade of the sockets. It picks plain platform sockets or VPN sockets by
// a process-wide network type, creates and closes sockets through a registry, resolves host names
// and offers byte-order and address-text helpers.
#pragma once

#include "runtime/VelkKit/FSocket.h"
#include "runtime/VelkRuntime/KD/kd.h"

#include <string>
#include <vector>

namespace VelkKit {

// 1 selects VPN sockets; every other value plain platform sockets.
enum tagFNetSocketType : int32_t {
    E_FNET_SOCKET_TYPE_KD = 0,
    E_FNET_SOCKET_TYPE_TNL = 1,
};

// A plain 64-byte record; no operation of the library fills one.
struct NetworkCardInfo
{
    unsigned char bytes[64];
    NetworkCardInfo& operator=(const NetworkCardInfo& other);
};

class FNetClient
{
public:
    // The same as SetNetworkType.
    static void InitNetworkEnvironment(tagFNetSocketType type);
    static void SetNetworkType(tagFNetSocketType type);
    // 1 when the type last set was 1, else 0.
    static tagFNetSocketType GetNetworkType();

    // A socket of the current network type, registered; null on failure. Writes "kdSocket CREATE\n"
    // or "TNL CREATE\n" (and "TNL CREATE success!\n") to the standard output.
    static FSocket* CreateSocket(tagFSocketProtocol protocol);
    // Unregisters and closes a socket made by CreateSocket, by the kind recorded at creation; a
    // pointer that is not registered closes nothing. 0, or the VPN close result.
    static int CloseSocket(FSocket* socket);
    // Appends the IPv4 address texts of `host` to `addresses`; returns the vector's size afterwards.
    // Blocks until the lookup completes.
    static unsigned long NameLookUp(const std::string& host, std::vector<std::string>* addresses);
    static void NameLookUpCancel(void* userptr);

    static uint16_t Htons(uint16_t value);
    static uint32_t Htonl(uint32_t value);
    static uint16_t Ntohs(uint16_t value);
    static uint32_t Ntohl(uint32_t value);
    // The IPv4 address (network order) of a dotted text; 0 when it is not an address.
    static uint32_t InetAton(const std::string& text);
    // The address text of a record of family 70 or 72; empty for another family.
    static std::string InetNtop(const KDSockaddr& address);
    // Swaps the two bytes of every 16-bit unit; an odd-length text gets a "0" appended first (the
    // padded unit is not swapped).
    static std::string NetToHost(const std::string& text);
};

}  // namespace VelkKit
