#include "runtime/VelkKit/FNetClient.h"

#include "runtime/VelkKit/FKDSocket.h"
#include "runtime/VelkKit/FMutex.h"
#include "runtime/VelkKit/FTnlSocket.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace VelkKit {

namespace {

enum { kKindKD = 0, kKindTnl = 1 };

struct RegistryEntry
{
    FSocket* socket;
    int kind;
};

struct NetState
{
    std::atomic<int> vpn{0};
    FMutex lock;
    std::vector<RegistryEntry> registry;
};

// Never destroyed: sockets may be closed while the process exits.
NetState& Net()
{
    static NetState* state = new NetState;
    return *state;
}

void Say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

struct LookupRequest
{
    std::string host;
    std::vector<std::string>* addresses;
};

// Runs on a thread of its own so that the completion events come to its own queue.
void* LookupThread(void* arg)
{
    LookupRequest* request = static_cast<LookupRequest*>(arg);
    if (kdNameLookup(KD_AF_INET, request->host.c_str(), nullptr) != 0)
        return nullptr;
    for (;;) {
        const KDEvent* event = kdWaitEvent(5000000);
        if (!event)
            continue;
        if (event->type != KD_EVENT_NAME_LOOKUP_COMPLETE) {
            kdFreeEvent(const_cast<KDEvent*>(event));
            continue;
        }
        const KDEventNameLookup& result = event->data.namelookup;
        if (result.resultlen != 0 && result.result && request->addresses) {
            std::string text = FNetClient::InetNtop(*result.result);
            if (!text.empty())
                request->addresses->push_back(text);
        }
        const bool more = result.more != 0;
        kdDefaultEvent(event);
        if (!more)
            break;
    }
    return nullptr;
}

}  // namespace

NetworkCardInfo& NetworkCardInfo::operator=(const NetworkCardInfo& other)
{
    std::memcpy(bytes, other.bytes, sizeof bytes);
    return *this;
}

void FNetClient::InitNetworkEnvironment(tagFNetSocketType type)
{
    SetNetworkType(type);
}

void FNetClient::SetNetworkType(tagFNetSocketType type)
{
    Net().vpn = type == E_FNET_SOCKET_TYPE_TNL ? 1 : 0;
}

tagFNetSocketType FNetClient::GetNetworkType()
{
    return Net().vpn ? E_FNET_SOCKET_TYPE_TNL : E_FNET_SOCKET_TYPE_KD;
}

FSocket* FNetClient::CreateSocket(tagFSocketProtocol protocol)
{
    NetState& net = Net();
    FSocket* socket = nullptr;
    int kind = kKindKD;
    if (net.vpn) {
        Say("TNL CREATE\n");
        socket = FTnlSocket::Create(protocol);
        if (socket)
            Say("TNL CREATE success!\n");
        kind = kKindTnl;
    } else {
        Say("kdSocket CREATE\n");
        socket = FKDSocket::Create(protocol);
    }
    if (socket) {
        FLocker hold(net.lock);
        net.registry.push_back({socket, kind});
    }
    return socket;
}

// The entry is taken out under the registry lock, and the socket closed after the lock is released:
// a VPN socket's close takes the watch-list lock, which a VPN callback may hold while it calls in here,
// so holding both in the other order could deadlock.
int FNetClient::CloseSocket(FSocket* socket)
{
    NetState& net = Net();
    int kind = -1;
    {
        FLocker hold(net.lock);
        for (auto it = net.registry.begin(); it != net.registry.end(); ++it) {
            if (it->socket == socket) {
                kind = it->kind;
                net.registry.erase(it);
                break;
            }
        }
    }
    if (kind == kKindKD)
        return FKDSocket::Close(socket);
    if (kind != kKindTnl)
        return 0;
    const int result = FTnlSocket::Close(socket);
    FTnlSocket::UnloadLibrary();
    return result;
}

unsigned long FNetClient::NameLookUp(const std::string& host, std::vector<std::string>* addresses)
{
    NetState& net = Net();
    FLocker hold(net.lock);
    LookupRequest request{host, addresses};
    if (KDThread* thread = kdThreadCreate(nullptr, &LookupThread, &request))
        kdThreadJoin(thread, nullptr);
    return addresses ? static_cast<unsigned long>(addresses->size()) : 0;
}

void FNetClient::NameLookUpCancel(void* userptr)
{
    kdNameLookupCancel(userptr);
}

uint16_t FNetClient::Htons(uint16_t value)
{
    return kdHtons(value);
}

uint32_t FNetClient::Htonl(uint32_t value)
{
    return kdHtonl(value);
}

uint16_t FNetClient::Ntohs(uint16_t value)
{
    return kdNtohs(value);
}

uint32_t FNetClient::Ntohl(uint32_t value)
{
    return kdNtohl(value);
}

uint32_t FNetClient::InetAton(const std::string& text)
{
    KDInAddr in = {0};
    return kdInetAton(text.c_str(), &in) == 1 ? in.s_addr : 0;
}

std::string FNetClient::InetNtop(const KDSockaddr& address)
{
    char text[KD_INET6_ADDRSTRLEN + 8] = {};
    const void* src = nullptr;
    if (address.family == KD_AF_INET)
        src = &address.data.sin.address;
    else if (address.family == KD_AF_INET6)
        src = address.data.sin6.address;
    if (!src || !kdInetNtop(address.family, src, text, sizeof text))
        return std::string();
    return text;
}

std::string FNetClient::NetToHost(const std::string& text)
{
    std::string result = text;
    if (result.size() % 2)
        result += '0';
    for (size_t unit = 0; unit < text.size() / 2; ++unit) {
        uint16_t value;
        std::memcpy(&value, &result[unit * 2], 2);
        value = kdNtohs(value);
        std::memcpy(&result[unit * 2], &value, 2);
    }
    return result;
}

}  // namespace VelkKit
