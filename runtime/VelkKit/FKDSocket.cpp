#include "runtime/VelkKit/FKDSocket.h"

#include <cstring>
#include <new>

namespace VelkKit {

namespace {

const int kCreateEvents[] = {KD_EVENT_SOCKET_READABLE, KD_EVENT_SOCKET_WRITABLE, KD_EVENT_SOCKET_INCOMING,
                             KD_EVENT_SOCKET_CONNECT_COMPLETE, FKDSocket::KD_EVENT_FSOCKET_CLOSE};
const int kAcceptEvents[] = {KD_EVENT_SOCKET_READABLE, KD_EVENT_SOCKET_WRITABLE,
                             FKDSocket::KD_EVENT_FSOCKET_CLOSE};
const int kCloseOrder[] = {KD_EVENT_SOCKET_CONNECT_COMPLETE, KD_EVENT_SOCKET_INCOMING,
                           KD_EVENT_SOCKET_READABLE, KD_EVENT_SOCKET_WRITABLE,
                           FKDSocket::KD_EVENT_FSOCKET_CLOSE};

int KindOf(tagFSocketProtocol protocol)
{
    switch (protocol) {
        case E_FSOCKET_PROTOCOL_TCP:
            return KD_SOCK_TCP;
        case E_FSOCKET_PROTOCOL_TCP6:
            return KD_SOCK_TCP6;
        case E_FSOCKET_PROTOCOL_UDP6:
            return KD_SOCK_UDP6;
        default:
            return KD_SOCK_UDP;
    }
}

bool IsIPv6(int kind)
{
    return kind == KD_SOCK_TCP6 || kind == KD_SOCK_UDP6;
}

// Address text of a platform-core address record ("" for another family).
std::string AddressText(const KDSockaddr& address)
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

uint16_t PortOf(const KDSockaddr& address)
{
    return kdNtohs(address.family == KD_AF_INET6 ? address.data.sin6.port : address.data.sin.port);
}

}  // namespace

FKDSocket::FKDSocket()
    : m_pKDSocket(nullptr), m_nKDSocketType(0), m_nLocalPort(0), m_nRemotePort(0), m_pOwner(kdThreadSelf())
{
}

FKDSocket::~FKDSocket() = default;

bool FKDSocket::InstallCallbacks(const int* types, int count)
{
    for (int i = 0; i < count; ++i) {
        if (kdInstallCallback(&FKDSocket::SocketEventProc, types[i], this) != 0) {
            RemoveCallbacks(types, i);
            return false;
        }
    }
    return true;
}

void FKDSocket::RemoveCallbacks(const int* types, int count)
{
    for (int i = 0; i < count; ++i)
        kdInstallCallback(nullptr, types[i], this);
}

FKDSocket* FKDSocket::Create(tagFSocketProtocol protocol)
{
    FKDSocket* socket = new (std::nothrow) FKDSocket();
    if (!socket)
        return nullptr;
    socket->m_nKDSocketType = KindOf(protocol);
    const int count = int(sizeof kCreateEvents / sizeof kCreateEvents[0]);
    if (!socket->InstallCallbacks(kCreateEvents, count)) {
        delete socket;
        return nullptr;
    }
    socket->m_pKDSocket = kdSocketCreate(socket->m_nKDSocketType, socket);
    if (!socket->m_pKDSocket) {
        socket->RemoveCallbacks(kCreateEvents, count);
        delete socket;
        return nullptr;
    }
    return socket;
}

// The request goes to the creating thread, so the platform socket is closed (and the object freed)
// on the thread that owns it, whichever thread asks.
int FKDSocket::Close(FSocket* socket)
{
    FKDSocket* self = static_cast<FKDSocket*>(socket);
    if (!self)
        return 0;
    KDEvent* event = kdCreateEvent();
    if (!event)
        return 0;
    event->type = KD_EVENT_FSOCKET_CLOSE;
    event->userptr = socket;
    if (self->m_pOwner)
        kdPostThreadEvent(event, self->m_pOwner);
    else
        kdPostEvent(event);
    return 0;
}

void FKDSocket::SocketEventProc(const KDEvent* event)
{
    if (!event)
        return;
    FKDSocket* socket = static_cast<FKDSocket*>(event->userptr);
    switch (event->type) {
        case KD_EVENT_SOCKET_READABLE:
            if (socket)
                socket->OnReadable();
            break;
        case KD_EVENT_SOCKET_WRITABLE:
            if (socket)
                socket->OnWriteable();
            break;
        case KD_EVENT_SOCKET_CONNECT_COMPLETE:
            if (socket) {
                socket->SetConnectedErr(event->data.socketconnect.error);
                socket->OnSocketConnected();
            }
            break;
        case KD_EVENT_SOCKET_INCOMING:
            if (socket)
                socket->OnSocketInComming();
            break;
        case KD_EVENT_FSOCKET_CLOSE:
            if (socket) {
                socket->RemoveCallbacks(kCloseOrder, int(sizeof kCloseOrder / sizeof kCloseOrder[0]));
                if (socket->m_pKDSocket && kdSocketClose(socket->m_pKDSocket) == 0)
                    socket->m_pKDSocket = nullptr;
                delete socket;
            }
            break;
        default:
            break;
    }
}

void FKDSocket::MakeAddress(const std::string& address, uint16_t port, KDSockaddr& out) const
{
    std::memset(&out, 0, sizeof out);
    if (IsIPv6(m_nKDSocketType)) {
        out.family = KD_AF_INET6;
        kdInetPton(KD_AF_INET6, address.c_str(), out.data.sin6.address);
        out.data.sin6.port = kdHtons(port);
    } else {
        out.family = KD_AF_INET;
        KDInAddr in = {0};
        kdInetAton(address.c_str(), &in);
        out.data.sin.address = in.s_addr;
        out.data.sin.port = kdHtons(port);
    }
}

int FKDSocket::Bind(const std::string& address, uint16_t port)
{
    if (!m_pKDSocket)
        return -1;
    KDSockaddr sa;
    MakeAddress(address, port, sa);
    int result = kdSocketBind(m_pKDSocket, &sa, KD_FALSE);
    if (result == 0) {
        m_strLocalIP = address;
        m_nLocalPort = port;
    }
    return result;
}

int FKDSocket::Listen(int backlog)
{
    if (!m_pKDSocket)
        return -1;
    return kdSocketListen(m_pKDSocket, backlog);
}

int FKDSocket::Connect(const std::string& address, uint16_t port)
{
    if (!m_pKDSocket)
        return -1;
    KDSockaddr sa;
    MakeAddress(address, port, sa);
    if (kdSocketConnect(m_pKDSocket, &sa) == 0)
        return 0;
    return kdGetError() == KD_EAGAIN ? 0 : -1;
}

FSocket* FKDSocket::Accept()
{
    if (!m_pKDSocket)
        return nullptr;
    FKDSocket* accepted = new (std::nothrow) FKDSocket();
    if (!accepted)
        return nullptr;
    KDSockaddr peer;
    std::memset(&peer, 0, sizeof peer);
    KDSocket* handle = kdSocketAccept(m_pKDSocket, &peer, accepted);
    if (!handle) {
        delete accepted;
        return nullptr;
    }
    accepted->m_strRemoteIP = AddressText(peer);
    accepted->m_nRemotePort = PortOf(peer);
    accepted->m_pKDSocket = handle;
    if (!accepted->InstallCallbacks(kAcceptEvents, int(sizeof kAcceptEvents / sizeof kAcceptEvents[0]))) {
        kdSocketClose(handle);
        delete accepted;
        return nullptr;
    }
    return accepted;
}

int FKDSocket::Recv(void* buffer, int length)
{
    if (!m_pKDSocket)
        return -1;
    return int(kdSocketRecv(m_pKDSocket, buffer, length));
}

int FKDSocket::RecvFrom(void* buffer, int length, std::string& address, uint16_t& port)
{
    if (!m_pKDSocket)
        return -1;
    KDSockaddr from;
    std::memset(&from, 0, sizeof from);
    int result = int(kdSocketRecvFrom(m_pKDSocket, buffer, length, &from));
    if (result > 0) {
        address = AddressText(from);
        port = PortOf(from);
        m_strRemoteIP = address;
        m_nRemotePort = port;
    }
    return result;
}

int FKDSocket::Send(const void* buffer, int length)
{
    if (!m_pKDSocket)
        return -1;
    return kdSocketSend(m_pKDSocket, buffer, length);
}

int FKDSocket::SendTo(const void* buffer, int length, const std::string& address, uint16_t port)
{
    if (!m_pKDSocket)
        return -1;
    m_strRemoteIP = address;
    m_nRemotePort = port;
    KDSockaddr sa;
    MakeAddress(address, port, sa);
    return kdSocketSendTo(m_pKDSocket, buffer, length, &sa);
}

}  // namespace VelkKit
