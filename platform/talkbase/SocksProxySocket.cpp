/*
 * Drives a SOCKS5 handshake over the wrapped socket and then passes data through. Connect leads to
 * the greeting, and each answer from the proxy moves m_state on through ProcessInput, which sends
 * the next request. Requests leave through SendRaw, which keeps untaken bytes in m_pending for the
 * write event; answers collect in m_in until one is complete. The owner sees its connect event
 * only in SS_TUNNEL, after which Send and Recv use the wrapped socket, with Recv emptying m_in
 * first.
 */
#include "platform/talkbase/SocksProxySocket.h"

#include <cstring>
#include <vector>

namespace talk_base {

AsyncSocksProxySocket::AsyncSocksProxySocket(AsyncSocket* socket, const SocketAddress& proxy,
                                             const std::string& username, const CryptString& password)
    : AsyncSocketAdapter(socket), m_proxy(proxy), m_user(username), m_password(password)
{
}

AsyncSocksProxySocket::~AsyncSocksProxySocket()
{
    // ProcessInput points m_deleted at a flag on its stack while the connect handler runs; setting
    // it tells that frame not to touch the object again.
    if (m_deleted)
        *m_deleted = true;
}

int AsyncSocksProxySocket::Connect(const SocketAddress& destination)
{
    if (m_state != SS_INIT) {
        SetError(SOCKET_EALREADY);
        return -1;
    }
    // The connect request carries the name's length in a single byte, so 255 is the longest name
    // it can express.
    if (destination.hostname().size() > 255) {
        SetError(SOCKET_EINVAL);
        return -1;
    }
    m_destination = destination;
    const int rc = m_socket->Connect(m_proxy);
    if (rc == 0) {
        // Connected at once: the handshake starts now; the caller still waits for the event.
        SendHello();
        SetError(SOCKET_EINPROGRESS);
        return -1;
    }
    return rc;
}

void AsyncSocksProxySocket::SendRaw(const std::string& bytes)
{
    // New bytes queue behind older ones, which keeps the requests in order. After a partial send
    // only the unsent tail remains.
    m_pending += bytes;
    while (!m_pending.empty()) {
        const int sent = m_socket->Send(m_pending.data(), m_pending.size());
        if (sent <= 0)
            return;  // the write event goes on
        m_pending.erase(0, sent);
    }
}

void AsyncSocksProxySocket::SendHello()
{
    m_state = SS_HELLO;
    // The explicit lengths keep the zero byte, where a string built from a plain C literal would
    // end.
    if (m_user.empty())
        SendRaw(std::string("\x05\x01\x00", 3));
    else
        SendRaw(std::string("\x05\x02\x00\x02", 4));
}

void AsyncSocksProxySocket::SendAuth()
{
    m_state = SS_AUTH;
    std::vector<unsigned char> password;
    m_password.CopyRawTo(&password);
    std::string bytes;
    bytes += '\x01';
    // The length byte and the appended text are cut at the same limit, so they agree: a name of
    // 300 bytes is sent as length 255 and its first 255 bytes.
    bytes += static_cast<char>(m_user.size() > 255 ? 255 : m_user.size());
    bytes.append(m_user, 0, 255);
    bytes += static_cast<char>(password.size() > 255 ? 255 : password.size());
    bytes.append(password.begin(), password.begin() + (password.size() > 255 ? 255 : password.size()));
    SendRaw(bytes);
    // SendRaw has made its own copy of the bytes by now, so both local buffers can be overwritten.
    std::fill(bytes.begin(), bytes.end(), '\0');
    std::fill(password.begin(), password.end(), 0);
}

void AsyncSocksProxySocket::SendConnect()
{
    m_state = SS_CONNECT;
    std::string bytes("\x05\x01\x00", 3);
    // A name goes to the proxy unresolved. That includes a destination given as dotted text,
    // because SocketAddress keeps the text as its host name.
    if (!m_destination.hostname().empty()) {
        bytes += '\x03';
        bytes += static_cast<char>(m_destination.hostname().size());
        bytes += m_destination.hostname();
    } else {
        const uint32_t ip = m_destination.ip();
        bytes += '\x01';
        bytes += static_cast<char>(ip >> 24);
        bytes += static_cast<char>(ip >> 16);
        bytes += static_cast<char>(ip >> 8);
        bytes += static_cast<char>(ip);
    }
    // High byte first: port 5222 is 0x1466 and goes out as 14 66.
    bytes += static_cast<char>((m_destination.port() >> 8) & 0xFF);
    bytes += static_cast<char>(m_destination.port() & 0xFF);
    SendRaw(bytes);
}

void AsyncSocksProxySocket::ProcessInput()
{
    // The cast matters where char is signed: 0xFF would otherwise read as -1.
    const auto byte = [this](size_t i) { return static_cast<unsigned char>(m_in[i]); };
    // One read may bring several answers, so the loop goes on until a message is incomplete. An
    // incomplete one stays in m_in for the next read event.
    for (;;) {
        switch (m_state) {
            case SS_HELLO:
                if (m_in.size() < 2)
                    return;
                if (byte(0) != 5) {
                    Fail(SOCKET_ECONNREFUSED);
                    return;
                }
                if (byte(1) == 0) {
                    m_in.erase(0, 2);
                    SendConnect();
                } else if (byte(1) == 2) {
                    m_in.erase(0, 2);
                    SendAuth();
                } else {
                    Fail(SOCKET_ECONNREFUSED);  // 0xFF: no acceptable method
                    return;
                }
                break;
            case SS_AUTH:
                if (m_in.size() < 2)
                    return;
                if (byte(0) != 1 || byte(1) != 0) {
                    Fail(SOCKET_ECONNREFUSED);
                    return;
                }
                m_in.erase(0, 2);
                SendConnect();
                break;
            case SS_CONNECT: {
                // Five bytes reach as far as the length byte of a domain name, which the size
                // calculation below needs.
                if (m_in.size() < 5)
                    return;
                if (byte(0) != 5 || byte(1) != 0) {
                    Fail(SOCKET_ECONNREFUSED);
                    return;
                }
                // Full reply size: four header bytes, the address and two port bytes. An IPv4
                // reply takes 10 bytes, a domain name of 11 characters 4 + 1 + 11 + 2 = 18.
                size_t length = 0;
                switch (byte(3)) {
                    case 1:
                        length = 4 + 4 + 2;
                        break;
                    case 3:
                        length = 4 + 1 + byte(4) + 2;
                        break;
                    case 4:
                        length = 4 + 16 + 2;
                        break;
                    default:
                        Fail(SOCKET_ECONNREFUSED);
                        return;
                }
                if (m_in.size() < length)
                    return;
                m_in.erase(0, length);
                // The state changes before the signal, so the connect handler can already send and
                // receive.
                m_state = SS_TUNNEL;
                bool deleted = false;
                m_deleted = &deleted;
                SignalConnectEvent(this);
                if (deleted)
                    return;  // the handler deleted this socket
                // The handler may also have closed the socket or read everything, hence the fresh
                // look at m_state and m_in before a read event is signalled.
                m_deleted = nullptr;
                // Bytes behind the reply are the tunnel's first data.
                if (m_state == SS_TUNNEL && !m_in.empty())
                    SignalReadEvent(this);
                return;
            }
            default:
                return;
        }
    }
}

void AsyncSocksProxySocket::Fail(int err)
{
    // With SS_ERROR set first, a close event from the wrapped socket is ignored and the owner
    // hears of the failure once. The signal comes last, and ProcessInput returns right after each
    // call.
    m_state = SS_ERROR;
    SetError(err);
    m_socket->Close();
    SignalCloseEvent(this, err);
}

int AsyncSocksProxySocket::Send(const void* pv, size_t cb)
{
    if (m_state == SS_TUNNEL)
        return m_socket->Send(pv, cb);
    SetError(m_state == SS_ERROR ? SOCKET_ENOTCONN : SOCKET_EWOULDBLOCK);
    return -1;
}

int AsyncSocksProxySocket::Recv(void* pv, size_t cb)
{
    if (m_state != SS_TUNNEL) {
        SetError(m_state == SS_ERROR ? SOCKET_ENOTCONN : SOCKET_EWOULDBLOCK);
        return -1;
    }
    // Bytes that came with the handshake precede those still in the socket. One call never mixes
    // the two: with 100 stored bytes and cb 40, calls return 40, 40 and 20 before the socket is
    // read.
    if (!m_in.empty()) {
        const size_t n = cb < m_in.size() ? cb : m_in.size();
        std::memcpy(pv, m_in.data(), n);
        m_in.erase(0, n);
        return static_cast<int>(n);
    }
    return m_socket->Recv(pv, cb);
}

int AsyncSocksProxySocket::Close()
{
    // Back in SS_INIT, the object accepts another Connect.
    m_state = SS_INIT;
    m_in.clear();
    m_pending.clear();
    return m_socket->Close();
}

Socket::ConnState AsyncSocksProxySocket::GetState() const
{
    switch (m_state) {
        case SS_INIT:
            // SS_INIT also covers the TCP connect to the proxy, so the wrapped socket tells an
            // idle object from a connecting one.
            return m_socket->GetState() == CS_CONNECTING ? CS_CONNECTING : CS_CLOSED;
        case SS_HELLO:
        case SS_AUTH:
        case SS_CONNECT:
            return CS_CONNECTING;
        case SS_TUNNEL:
            return m_socket->GetState();
        case SS_ERROR:
            return CS_CLOSED;
    }
    return CS_CLOSED;
}

void AsyncSocksProxySocket::OnConnectEvent(AsyncSocket*)
{
    // If Connect succeeded at once, the greeting is already out; the check keeps a later connect
    // event from sending it twice.
    if (m_state == SS_INIT)
        SendHello();
}

void AsyncSocksProxySocket::OnReadEvent(AsyncSocket* socket)
{
    if (m_state == SS_TUNNEL) {
        SignalReadEvent(this);
        return;
    }
    char buf[1024];
    int n;
    while ((n = socket->Recv(buf, sizeof(buf))) > 0)
        m_in.append(buf, n);
    ProcessInput();
}

void AsyncSocksProxySocket::OnWriteEvent(AsyncSocket*)
{
    // The empty string adds nothing and only retries the queued bytes.
    if (!m_pending.empty())
        SendRaw(std::string());
    if (m_state == SS_TUNNEL)
        SignalWriteEvent(this);
}

void AsyncSocksProxySocket::OnCloseEvent(AsyncSocket* socket, int err)
{
    if (m_state == SS_TUNNEL || m_state == SS_INIT) {
        // A connect to the proxy that failed keeps its own code.
        m_state = m_state == SS_TUNNEL ? SS_TUNNEL : SS_ERROR;
        AsyncSocketAdapter::OnCloseEvent(socket, err);
        return;
    }
    // Fail has already signalled this close.
    if (m_state == SS_ERROR)
        return;
    // The proxy hung up during the handshake.
    m_state = SS_ERROR;
    SetError(SOCKET_ECONNREFUSED);
    SignalCloseEvent(this, SOCKET_ECONNREFUSED);
}

}  // namespace talk_base
