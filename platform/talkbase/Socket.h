// Asynchronous stream sockets. Operations never block: an operation that cannot finish at once
// fails with -1 and GetError() says why, and the socket reports later readiness as events on the
// thread whose socket server made it.
//
// Error numbers are those the callers compare (the classic socket error numbers below), whatever
// the system's errno values are: a connect that is under way gives SOCKET_EINPROGRESS, a send or
// receive that would block gives SOCKET_EWOULDBLOCK, a connect that no peer answers within the
// connect time-out closes with SOCKET_ETIMEDOUT.
//
// Events: SignalConnectEvent when a connect finished; SignalReadEvent when data (or the peer's
// end) can be read, again after the next Recv; SignalWriteEvent once after the connect and
// whenever a send that would block can go on; SignalCloseEvent (error, 0 for an orderly end by
// the peer) when the connection ended or a connect failed. Close() itself signals nothing.
#pragma once

#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/SocketAddress.h"

#include <cstddef>

namespace talk_base {

enum SocketError {
    SOCKET_EINTR = 10004,
    SOCKET_EBADF = 10009,
    SOCKET_EACCES = 10013,
    SOCKET_EFAULT = 10014,
    SOCKET_EINVAL = 10022,
    SOCKET_EMFILE = 10024,
    SOCKET_EWOULDBLOCK = 10035,
    SOCKET_EINPROGRESS = 10036,
    SOCKET_EALREADY = 10037,
    SOCKET_ENOTSOCK = 10038,
    SOCKET_EMSGSIZE = 10040,
    SOCKET_EOPNOTSUPP = 10045,
    SOCKET_EADDRINUSE = 10048,
    SOCKET_EADDRNOTAVAIL = 10049,
    SOCKET_ENETDOWN = 10050,
    SOCKET_ENETUNREACH = 10051,
    SOCKET_ENETRESET = 10052,
    SOCKET_ECONNABORTED = 10053,
    SOCKET_ECONNRESET = 10054,
    SOCKET_ENOBUFS = 10055,
    SOCKET_EISCONN = 10056,
    SOCKET_ENOTCONN = 10057,
    SOCKET_ESHUTDOWN = 10058,
    SOCKET_ETIMEDOUT = 10060,
    SOCKET_ECONNREFUSED = 10061,
    SOCKET_EHOSTDOWN = 10064,
    SOCKET_EHOSTUNREACH = 10065,
    SOCKET_EHOSTNOTFOUND = 11001,
    SOCKET_ETRYAGAIN = 11002,
};

// The socket error number for a system errno value (unknown values pass unchanged).
int TranslateErrno(int err);

// True for the error numbers that mean "not now, try again after an event".
inline bool IsBlockingError(int e)
{
    return e == SOCKET_EWOULDBLOCK || e == SOCKET_EINPROGRESS || e == 11 /* EAGAIN */;
}

class Socket
{
public:
    enum ConnState { CS_CLOSED, CS_CONNECTING, CS_CONNECTED };
    enum Option { OPT_DONTFRAGMENT, OPT_RCVBUF, OPT_SNDBUF, OPT_NODELAY };

    virtual ~Socket() = default;

    virtual SocketAddress GetLocalAddress() const = 0;
    virtual SocketAddress GetRemoteAddress() const = 0;
    virtual int Bind(const SocketAddress& addr) = 0;
    // 0 when connected at once; -1 with SOCKET_EINPROGRESS while under way; -1 otherwise.
    virtual int Connect(const SocketAddress& addr) = 0;
    // Bytes taken (possibly fewer than pcb), or -1.
    virtual int Send(const void* pv, size_t cb) = 0;
    // Bytes read (at least 1), or -1 (SOCKET_EWOULDBLOCK when nothing is there yet).
    virtual int Recv(void* pv, size_t cb) = 0;
    virtual int Listen(int backlog) = 0;
    virtual int Close() = 0;
    virtual int GetError() const = 0;
    virtual void SetError(int error) = 0;
    virtual ConnState GetState() const = 0;
    virtual int GetOption(Option opt, int* value) = 0;
    virtual int SetOption(Option opt, int value) = 0;
};

class AsyncSocket : public Socket, public sigslot::has_slots
{
public:
    // The next pending connection of a listening socket, or nullptr (SOCKET_EWOULDBLOCK).
    virtual AsyncSocket* Accept(SocketAddress* paddr) = 0;

    sigslot::signal1<AsyncSocket*> SignalReadEvent;
    sigslot::signal1<AsyncSocket*> SignalWriteEvent;
    sigslot::signal1<AsyncSocket*> SignalConnectEvent;
    sigslot::signal2<AsyncSocket*, int> SignalCloseEvent;
};

// A socket that wraps another one, owns it, forwards every call and re-signals its events as
// its own. Wrappers (TLS, SOCKS5) override what they change.
class AsyncSocketAdapter : public AsyncSocket
{
public:
    explicit AsyncSocketAdapter(AsyncSocket* socket);
    ~AsyncSocketAdapter() override;

    SocketAddress GetLocalAddress() const override { return m_socket->GetLocalAddress(); }
    SocketAddress GetRemoteAddress() const override { return m_socket->GetRemoteAddress(); }
    int Bind(const SocketAddress& addr) override { return m_socket->Bind(addr); }
    int Connect(const SocketAddress& addr) override { return m_socket->Connect(addr); }
    int Send(const void* pv, size_t cb) override { return m_socket->Send(pv, cb); }
    int Recv(void* pv, size_t cb) override { return m_socket->Recv(pv, cb); }
    int Listen(int backlog) override { return m_socket->Listen(backlog); }
    AsyncSocket* Accept(SocketAddress* paddr) override { return m_socket->Accept(paddr); }
    int Close() override { return m_socket->Close(); }
    int GetError() const override { return m_socket->GetError(); }
    void SetError(int error) override { m_socket->SetError(error); }
    ConnState GetState() const override { return m_socket->GetState(); }
    int GetOption(Option opt, int* value) override { return m_socket->GetOption(opt, value); }
    int SetOption(Option opt, int value) override { return m_socket->SetOption(opt, value); }

protected:
    virtual void OnConnectEvent(AsyncSocket*) { SignalConnectEvent(this); }
    virtual void OnReadEvent(AsyncSocket*) { SignalReadEvent(this); }
    virtual void OnWriteEvent(AsyncSocket*) { SignalWriteEvent(this); }
    virtual void OnCloseEvent(AsyncSocket*, int err) { SignalCloseEvent(this, err); }

    AsyncSocket* m_socket;
};

}  // namespace talk_base
