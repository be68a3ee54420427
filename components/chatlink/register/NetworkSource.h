// What the network monitor asks the system: whether any network connection is usable, and which
// IPv4 addresses the machine's network interfaces hold. The system source reads the interfaces of
// the calling thread's network namespace; tests hand the monitor a source of their own.
#pragma once

#include <string>
#include <vector>

namespace REGISTER {

class INetworkSource
{
public:
    virtual ~INetworkSource() = default;
    // True when some interface other than loopback is up, has its link (carrier) and holds an
    // address other than an IPv6 link-local one.
    virtual bool IsNetworkAlive() = 0;
    // The dotted IPv4 addresses of all interfaces, in interface order; false when the list cannot
    // be read.
    virtual bool AdapterAddresses(std::vector<std::string>* addresses) = 0;
};

// The interfaces as the kernel lists them (getifaddrs).
class CSystemNetworkSource : public INetworkSource
{
public:
    bool IsNetworkAlive() override;
    bool AdapterAddresses(std::vector<std::string>* addresses) override;
};

}  // namespace REGISTER
