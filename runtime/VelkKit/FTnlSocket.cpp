#include "runtime/VelkKit/FTnlSocket.h"

#include "runtime/VelkKit/FMutex.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace VelkKit {

namespace {

// Records exchanged with the library (a fixed byte layout).
struct TnlSockaddr
{
    uint16_t family;  // 2, host byte order
    uint16_t port;    // network byte order
    uint32_t addr;    // network byte order
    uint8_t zero[8];
};
static_assert(sizeof(TnlSockaddr) == 16, "the library's socket address is 16 bytes");

enum { kSetWords = 97, kMaxDescriptor = kSetWords * 32 - 1 };
struct TnlFdSet
{
    uint32_t words[kSetWords];
};

struct TnlTimeval
{
    int32_t sec;
    int32_t usec;
};

const unsigned long kFIONBIO = 0x8004667EUL;

typedef int (*PFN_tnl_socket)(int, int, int);
typedef int (*PFN_tnl_bind)(int, const void*, int);
typedef int (*PFN_tnl_connect)(int, const void*, int);
typedef int (*PFN_tnl_send)(int, const void*, int, int);
typedef int (*PFN_tnl_recv)(int, void*, int, int);
typedef int (*PFN_tnl_sendto)(int, const void*, int, int, const void*, int);
typedef int (*PFN_tnl_recvfrom)(int, void*, int, int, void*, int*);
typedef int (*PFN_tnl_select)(int, void*, void*, void*, const void*);
typedef int (*PFN_tnl_close)(int);
typedef int (*PFN_tnl_ioctl)(int, unsigned long, uint32_t*);
typedef int (*PFN_tnl_setsockopt)(int, int, int, const void*, int);
typedef const char* (*PFN_tnl_strerror)(int);

struct TnlFunctions
{
    PFN_tnl_socket socket = nullptr;
    PFN_tnl_bind bind = nullptr;
    PFN_tnl_connect connect = nullptr;
    PFN_tnl_send send = nullptr;
    PFN_tnl_recv recv = nullptr;
    PFN_tnl_sendto sendto = nullptr;
    PFN_tnl_recvfrom recvfrom = nullptr;
    PFN_tnl_select select = nullptr;
    PFN_tnl_close close = nullptr;
    PFN_tnl_ioctl ioctl = nullptr;
    PFN_tnl_setsockopt setsockopt = nullptr;
    PFN_tnl_strerror strerror = nullptr;
};

// Process-wide state of the VPN sockets. Never destroyed: the select thread may still run while
// the process exits.
struct TnlState
{
    FMutex listLock;
    std::vector<FTnlSocket*> watch;  // live VPN sockets in creation order
    void* hTNL = nullptr;
    bool loaded = false;
    TnlFunctions fn;
    std::string libraryName = "libtnlapi.so";
    KDThread* thread = nullptr;
    std::shared_ptr<std::atomic<bool>> running;
    // A select thread that was stopped from inside its own callbacks; joined by the next start or
    // unload on another thread.
    KDThread* finished = nullptr;
};

TnlState& State()
{
    static TnlState* state = new TnlState;
    return *state;
}

void SayTnl(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool InSet(const TnlFdSet& set, int fd)
{
    return (set.words[fd / 32] & (1u << (31 - fd % 32))) != 0;
}

void AddToSet(TnlFdSet& set, int fd)
{
    set.words[fd / 32] |= 1u << (31 - fd % 32);
}

TnlSockaddr MakeAddress(uint32_t address, uint16_t port)
{
    TnlSockaddr sa;
    std::memset(&sa, 0, sizeof sa);
    sa.family = 2;
    sa.port = kdHtons(port);
    sa.addr = address;
    return sa;
}

uint32_t AddressOf(const std::string& text)
{
    KDInAddr in = {0};
    kdInetAton(text.c_str(), &in);
    return in.s_addr;
}

// Like the original platform's library search, the program's own folder comes first; then the
// system's search (RUNPATH, LD_LIBRARY_PATH, system folders). A name with a "/" is used as it is.
void* LoadLibraryByName(const std::string& name)
{
    if (name.find('/') == std::string::npos) {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            std::string path(exe, size_t(n));
            path = path.substr(0, path.rfind('/') + 1) + name;
            if (access(path.c_str(), F_OK) == 0)
                if (void* handle = kdDlopen(path.c_str()))
                    return handle;
        }
    }
    return kdDlopen(name.c_str());
}

bool IsWatched(FTnlSocket* socket)
{
    const std::vector<FTnlSocket*>& watch = State().watch;
    return std::find(watch.begin(), watch.end(), socket) != watch.end();
}

void Deliver(FTnlSocket* socket, int type, int error = 0)
{
    KDEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.userptr = socket;
    event.data.socketconnect.error = error;
    FTnlSocket::SocketEventProc(&event);
}

// Joins a select thread stopped from its own callbacks, unless that is the calling thread.
void JoinFinished()
{
    TnlState& s = State();
    if (s.finished && s.finished != kdThreadSelf()) {
        kdThreadJoin(s.finished, nullptr);
        s.finished = nullptr;
    }
}

}  // namespace

// The select thread. The descriptor sets are rebuilt on every pass from the sockets' states, and
// connecting sockets are watched in the error set, so every pass reports the current readiness and
// a failed connect is seen.
struct TnlSelectLoop
{
    static void* Run(void* arg)
    {
        auto* holder = static_cast<std::shared_ptr<std::atomic<bool>>*>(arg);
        std::shared_ptr<std::atomic<bool>> running = *holder;
        delete holder;
        TnlState& s = State();
        while (*running) {
            TnlFdSet rd, wr, er;
            std::memset(&rd, 0, sizeof rd);
            std::memset(&wr, 0, sizeof wr);
            std::memset(&er, 0, sizeof er);
            int highest = 0;
            PFN_tnl_select select = nullptr;
            {
                FLocker hold(s.listLock);
                if (!*running)
                    break;
                select = s.fn.select;
                for (FTnlSocket* socket : s.watch)
                    Watch(*socket, rd, wr, er, highest);
            }
            if (!select)
                break;
            TnlTimeval timeout = {0, 50000};
            if (select(highest + 1, &rd, &wr, &er, &timeout) > 0)
                Dispatch(rd, wr, er, *running);
            if (const KDEvent* event = kdWaitEvent(5000000))
                kdFreeEvent(const_cast<KDEvent*>(event));
        }
        return nullptr;
    }

    static void Watch(const FTnlSocket& socket, TnlFdSet& rd, TnlFdSet& wr, TnlFdSet& er, int& highest)
    {
        const int fd = socket.m_nSocket;
        if (fd <= 0 || fd > kMaxDescriptor)
            return;
        const bool datagram = socket.m_nKDSocketType == KD_SOCK_UDP;
        switch (socket.m_nState) {
            case 1:
                if (!datagram)
                    return;
                AddToSet(rd, fd);
                AddToSet(wr, fd);
                break;
            case E_FTNLSOCKET_STATE_LISTEN_SUCCESS:
                AddToSet(rd, fd);
                AddToSet(er, fd);
                break;
            case E_FTNLSOCKET_STATE_ACCEPT_SUCCESS:
            case E_FTNLSOCKET_STATE_CONNECT_SUCCESS:
                AddToSet(rd, fd);
                AddToSet(wr, fd);
                break;
            case E_FTNLSOCKET_STATE_CONNECTING:
                AddToSet(wr, fd);
                AddToSet(er, fd);
                break;
            default:
                return;
        }
        highest = std::max(highest, fd);
    }

    // Under the list lock, in list order. A callback may close any socket (this one included), so
    // each socket is looked up again before every event it gets.
    static void Dispatch(const TnlFdSet& rd, const TnlFdSet& wr, const TnlFdSet& er,
                         const std::atomic<bool>& running)
    {
        TnlState& s = State();
        FLocker hold(s.listLock);
        if (!running)
            return;
        const std::vector<FTnlSocket*> snapshot = s.watch;
        for (FTnlSocket* socket : snapshot) {
            if (!IsWatched(socket))
                continue;
            const int fd = socket->m_nSocket;
            if (fd <= 0 || fd > kMaxDescriptor)
                continue;
            switch (socket->m_nState) {
                case 1:
                    if (socket->m_nKDSocketType != KD_SOCK_UDP)
                        break;
                    if (InSet(rd, fd))
                        Deliver(socket, KD_EVENT_SOCKET_READABLE);
                    if (IsWatched(socket) && InSet(wr, fd))
                        Deliver(socket, KD_EVENT_SOCKET_WRITABLE);
                    break;
                case E_FTNLSOCKET_STATE_LISTEN_SUCCESS:
                    SayTnl("E_FTNLSOCKET_STATE_LISTEN_SUCCESS");
                    if (InSet(er, fd))
                        socket->m_nState = 4;
                    if (InSet(rd, fd))
                        Deliver(socket, KD_EVENT_SOCKET_INCOMING);
                    break;
                case E_FTNLSOCKET_STATE_ACCEPT_SUCCESS:
                case E_FTNLSOCKET_STATE_CONNECT_SUCCESS:
                    SayTnl(socket->m_nState == E_FTNLSOCKET_STATE_ACCEPT_SUCCESS
                               ? "E_FTNLSOCKET_STATE_ACCEPT_SUCCESS"
                               : "E_FTNLSOCKET_STATE_CONNECT_SUCCESS");
                    if (InSet(rd, fd))
                        Deliver(socket, KD_EVENT_SOCKET_READABLE);
                    if (IsWatched(socket) && InSet(wr, fd))
                        Deliver(socket, KD_EVENT_SOCKET_WRITABLE);
                    break;
                case E_FTNLSOCKET_STATE_CONNECTING:
                    SayTnl("E_FTNLSOCKET_STATE_CONNECTING");
                    if (InSet(er, fd)) {
                        // The library gives no reason for a failed connect.
                        socket->m_nState = 9;
                        Deliver(socket, KD_EVENT_SOCKET_CONNECT_COMPLETE, KD_ECONNREFUSED);
                    } else if (InSet(wr, fd)) {
                        Deliver(socket, KD_EVENT_SOCKET_WRITABLE);
                        if (IsWatched(socket) && socket->m_nState == E_FTNLSOCKET_STATE_CONNECTING)
                            socket->m_nState = E_FTNLSOCKET_STATE_CONNECT_SUCCESS;
                    }
                    break;
                default:
                    break;
            }
        }
    }
};

FTnlSocket::FTnlSocket() : m_nKDSocketType(0), m_nLocalPort(0), m_nRemotePort(0), m_nSocket(0), m_nState(-1)
{
}

// A descriptor still open is closed here, so each descriptor is closed exactly once and no freed
// socket stays on the watch list.
FTnlSocket::~FTnlSocket()
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    s.watch.erase(std::remove(s.watch.begin(), s.watch.end(), this), s.watch.end());
    if (m_nSocket > 0 && s.fn.close)
        s.fn.close(m_nSocket);
    m_nSocket = 0;
}

std::string FTnlSocket::SetLibraryName(const std::string& name)
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    std::string old = s.libraryName;
    s.libraryName = name;
    return old;
}

std::string FTnlSocket::GetLibraryName()
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    return s.libraryName;
}

// The operations below hold the list lock, so they never race with the select thread's reading of
// the socket's state and descriptor, nor with the library being loaded or unloaded.
bool FTnlSocket::IsLibraryLoaded()
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    return s.hTNL != nullptr;
}

bool FTnlSocket::loadTNLDll()
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    SayTnl("tnl-loadTNLDll\n");
    if (s.hTNL)
        return true;
    s.hTNL = LoadLibraryByName(s.libraryName);
    // Resolves one name; once a name is missing the library is unloaded and the rest stay null.
    auto resolve = [&s](const char* name) -> void* {
        if (!s.hTNL)
            return nullptr;
        void* symbol = kdDlsym(s.hTNL, name);
        if (!symbol) {
            kdDlclose(s.hTNL);
            s.hTNL = nullptr;
        }
        return symbol;
    };
    s.fn.socket = reinterpret_cast<PFN_tnl_socket>(resolve("tnl_socket"));
    s.fn.bind = reinterpret_cast<PFN_tnl_bind>(resolve("tnl_bind"));
    s.fn.connect = reinterpret_cast<PFN_tnl_connect>(resolve("tnl_connect"));
    s.fn.send = reinterpret_cast<PFN_tnl_send>(resolve("tnl_send"));
    s.fn.recv = reinterpret_cast<PFN_tnl_recv>(resolve("tnl_recv"));
    s.fn.sendto = reinterpret_cast<PFN_tnl_sendto>(resolve("tnl_sendto"));
    s.fn.recvfrom = reinterpret_cast<PFN_tnl_recvfrom>(resolve("tnl_recvfrom"));
    s.fn.select = reinterpret_cast<PFN_tnl_select>(resolve("tnl_select"));
    s.fn.close = reinterpret_cast<PFN_tnl_close>(resolve("tnl_close"));
    s.fn.ioctl = reinterpret_cast<PFN_tnl_ioctl>(resolve("tnl_ioctl"));
    s.fn.setsockopt = reinterpret_cast<PFN_tnl_setsockopt>(resolve("tnl_setsockopt"));
    s.fn.strerror = reinterpret_cast<PFN_tnl_strerror>(resolve("tnl_strerror"));
    if (s.hTNL) {
        SayTnl("TNL s_hTNL true");
        return true;
    }
    s.fn = TnlFunctions();
    SayTnl("TNL s_hTNL False");
    return false;
}

FTnlSocket* FTnlSocket::Create(tagFSocketProtocol protocol)
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    SayTnl("tnl socket create before\n");
    FTnlSocket* socket = new (std::nothrow) FTnlSocket();
    SayTnl("tnl socket create after\n");
    if (!socket)
        return nullptr;
    if (socket->Init(protocol) != 0) {
        delete socket;
        return nullptr;
    }
    return socket;
}

int FTnlSocket::Init(tagFSocketProtocol protocol)
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    m_nKDSocketType = protocol == E_FSOCKET_PROTOCOL_TCP ? KD_SOCK_TCP : KD_SOCK_UDP;
    if (!s.loaded) {
        SayTnl("loadTNLDll\n");
        if (!loadTNLDll()) {
            SayTnl("loadTNLDll FAILURE\n");
            return -1;
        }
        s.loaded = true;
    }
    if (!s.thread) {
        JoinFinished();
        auto running = std::make_shared<std::atomic<bool>>(true);
        auto* arg = new std::shared_ptr<std::atomic<bool>>(running);
        s.thread = kdThreadCreate(nullptr, &TnlSelectLoop::Run, arg);
        if (!s.thread) {
            delete arg;
            SayTnl("kdThreadCreate FAILURE\n");
            return -1;
        }
        s.running = running;
    }
    if (!s.fn.socket)
        return -1;
    m_nSocket = s.fn.socket(2, m_nKDSocketType == KD_SOCK_UDP ? 2 : 1, 0);
    if (m_nSocket <= 0) {
        m_nSocket = 0;
        return -1;
    }
    if (!s.fn.ioctl)
        return -1;
    SayTnl("LPTNL_IOCTL\n");
    uint32_t on = 1;
    s.fn.ioctl(m_nSocket, kFIONBIO, &on);
    m_nState = 0;
    s.watch.push_back(this);
    return 0;
}

int FTnlSocket::CloseSocket()
{
    TnlState& s = State();
    FLocker hold(s.listLock);
    s.watch.erase(std::remove(s.watch.begin(), s.watch.end(), this), s.watch.end());
    if (!s.fn.close)
        return -1;
    if (m_nSocket > 0)
        s.fn.close(m_nSocket);
    m_nSocket = 0;
    return 0;
}

int FTnlSocket::Close(FSocket* socket)
{
    if (!socket)
        return -1;
    FTnlSocket* self = static_cast<FTnlSocket*>(socket);
    int result = self->CloseSocket();
    delete self;
    return result;
}

// Reference-counted by the watch list: the library stays while any VPN socket lives. The thread is
// joined (not waited for with a time-out); from inside the select thread's own callbacks it is left
// to end by itself and joined later.
void FTnlSocket::UnloadLibrary()
{
    TnlState& s = State();
    KDThread* thread = nullptr;
    void* handle = nullptr;
    {
        FLocker hold(s.listLock);
        if (!s.watch.empty())
            return;
        if (s.running)
            *s.running = false;
        s.running.reset();
        thread = s.thread;
        s.thread = nullptr;
        if (s.loaded || s.hTNL) {
            s.fn = TnlFunctions();
            handle = s.hTNL;
            s.hTNL = nullptr;
            s.loaded = false;
        }
    }
    if (thread) {
        if (thread == kdThreadSelf()) {
            FLocker hold(s.listLock);
            s.finished = thread;
        } else {
            kdThreadJoin(thread, nullptr);
        }
    }
    {
        FLocker hold(s.listLock);
        JoinFinished();
    }
    if (handle)
        kdDlclose(handle);
}

void FTnlSocket::SocketEventProc(const KDEvent* event)
{
    if (!event)
        return;
    FLocker hold(State().listLock);
    FTnlSocket* socket = static_cast<FTnlSocket*>(event->userptr);
    if (!socket)
        return;
    switch (event->type) {
        case KD_EVENT_SOCKET_READABLE:
            socket->OnReadable();
            break;
        case KD_EVENT_SOCKET_WRITABLE:
            socket->OnWriteable();
            break;
        case KD_EVENT_SOCKET_CONNECT_COMPLETE:
            socket->SetConnectedErr(event->data.socketconnect.error);
            socket->OnSocketConnected();
            break;
        case KD_EVENT_SOCKET_INCOMING:
            socket->OnSocketInComming();
            break;
        default:
            break;
    }
}

int FTnlSocket::Bind(const std::string& address, uint16_t port)
{
    FLocker hold(State().listLock);
    m_strLocalIP = address;
    m_nLocalPort = port;
    PFN_tnl_bind bind = State().fn.bind;
    if (!bind)
        return -1;
    TnlSockaddr sa = MakeAddress(0, port);
    int result = bind(m_nSocket, &sa, sizeof sa);
    SayTnl("tnl_bind\n");
    if (result == 0)
        m_nState = 1;
    return result;
}

int FTnlSocket::GetState() const
{
    FLocker hold(State().listLock);
    return m_nState;
}

int FTnlSocket::GetDescriptor() const
{
    FLocker hold(State().listLock);
    return m_nSocket;
}

int FTnlSocket::Listen(int)
{
    return -1;
}

FSocket* FTnlSocket::Accept()
{
    return nullptr;
}

int FTnlSocket::Connect(const std::string& address, uint16_t port)
{
    FLocker hold(State().listLock);
    m_strRemoteIP = address;
    m_nRemotePort = port;
    PFN_tnl_connect connect = State().fn.connect;
    if (!connect)
        return -1;
    TnlSockaddr sa = MakeAddress(AddressOf(address), port);
    int result = connect(m_nSocket, &sa, sizeof sa);
    SayTnl("tnl_connect\n");
    m_nState = E_FTNLSOCKET_STATE_CONNECTING;
    return result;
}

int FTnlSocket::Send(const void* buffer, int length)
{
    FLocker hold(State().listLock);
    PFN_tnl_send send = State().fn.send;
    if (!send)
        return -1;
    int result = send(m_nSocket, buffer, length, 0);
    SayTnl("tnl_send\n");
    return result;
}

int FTnlSocket::SendTo(const void* buffer, int length, const std::string& address, uint16_t port)
{
    FLocker hold(State().listLock);
    m_strRemoteIP = address;
    m_nRemotePort = port;
    PFN_tnl_sendto sendto = State().fn.sendto;
    if (!sendto)
        return -1;
    TnlSockaddr sa = MakeAddress(AddressOf(address), port);
    int result = sendto(m_nSocket, buffer, length, 0, &sa, sizeof sa);
    SayTnl("tnl-sendto\n");
    return result;
}

int FTnlSocket::Recv(void* buffer, int length)
{
    FLocker hold(State().listLock);
    PFN_tnl_recv recv = State().fn.recv;
    if (!recv)
        return -1;
    int result = recv(m_nSocket, buffer, length, 0);
    SayTnl("tnl_recv\n");
    return result;
}

int FTnlSocket::RecvFrom(void* buffer, int length, std::string& address, uint16_t& port)
{
    FLocker hold(State().listLock);
    PFN_tnl_recvfrom recvfrom = State().fn.recvfrom;
    if (!recvfrom)
        return -1;
    TnlSockaddr from;
    std::memset(&from, 0, sizeof from);
    int fromlen = sizeof from;
    int result = recvfrom(m_nSocket, buffer, length, 0, &from, &fromlen);
    SayTnl("tnl_recvfrom\n");
    if (result > 0) {
        char text[KD_INET_ADDRSTRLEN + 16] = {};
        KDInAddr in = {from.addr};
        address = kdInetNtop(KD_AF_INET, &in, text, sizeof text) ? text : "";
        port = kdNtohs(from.port);
        m_strRemoteIP = address;
        m_nRemotePort = port;
    }
    return result;
}

}  // namespace VelkKit
