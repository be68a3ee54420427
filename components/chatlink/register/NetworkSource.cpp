#include "components/chatlink/register/NetworkSource.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace REGISTER {

bool CSystemNetworkSource::IsNetworkAlive()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool alive = false;
    for (ifaddrs* it = list; it && !alive; it = it->ifa_next) {
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP) ||
            !(it->ifa_flags & IFF_RUNNING))
            continue;
        if (it->ifa_addr->sa_family == AF_INET) {
            alive = true;
        } else if (it->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr)->sin6_addr;
            alive = !IN6_IS_ADDR_LINKLOCAL(&a);
        }
    }
    freeifaddrs(list);
    return alive;
}

bool CSystemNetworkSource::AdapterAddresses(std::vector<std::string>* addresses)
{
    addresses->clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {0};
        const in_addr& a = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &a, text, sizeof(text)) && text[0])
            addresses->push_back(text);
    }
    freeifaddrs(list);
    return true;
}

}  // namespace REGISTER
