// SOCKS5 client socket (RFC 1928, with the user name and password method of RFC 1929). It wraps a
// stream socket, connects it to the proxy and, once the proxy has confirmed the tunnel, behaves as
// a plain connection to the destination.
//
// Connect(destination): a destination with a host name is asked for as a domain name (address
// type 3, the name's bytes as given, so any text up to 255 bytes can name a stream); one without
// a name is asked for as an IPv4 address (type 1).
//
// Bytes on the wire: greeting 05 01 00 without a user name, 05 02 00 02 with one; on method 02
// the sub-negotiation 01 len user len password (01 00 00 for empty ones), whose answer must be
// 01 00; the connect request 05 01 00 then the address and the port (two bytes, network order).
// The reply must be 05 00 00 with address type 1, 3 or 4 and its address and port; bytes that
// follow it are the tunnel's first data and are delivered as a read event.
//
// Failure (a method or version the client does not speak, a reply code other than 0, a bad
// address type, the proxy's hang-up during the handshake) closes the socket and signals a close
// event with SOCKET_ECONNREFUSED; a connect to the proxy that fails passes its own code on.
#pragma once

#include "platform/talkbase/CryptString.h"
#include "platform/talkbase/Socket.h"

#include <string>

namespace talk_base {

class AsyncSocksProxySocket : public AsyncSocketAdapter
{
public:
    // Wraps (and owns) socket; proxy is where it connects.
    AsyncSocksProxySocket(AsyncSocket* socket, const SocketAddress& proxy, const std::string& username,
                          const CryptString& password);
    ~AsyncSocksProxySocket() override;

    int Connect(const SocketAddress& destination) override;
    int Send(const void* pv, size_t cb) override;
    int Recv(void* pv, size_t cb) override;
    int Close() override;
    ConnState GetState() const override;
    SocketAddress GetRemoteAddress() const override { return m_destination; }

protected:
    void OnConnectEvent(AsyncSocket* socket) override;
    void OnReadEvent(AsyncSocket* socket) override;
    void OnWriteEvent(AsyncSocket* socket) override;
    void OnCloseEvent(AsyncSocket* socket, int err) override;

private:
    enum State { SS_INIT, SS_HELLO, SS_AUTH, SS_CONNECT, SS_TUNNEL, SS_ERROR };

    void SendRaw(const std::string& bytes);
    void SendHello();
    void SendAuth();
    void SendConnect();
    void ProcessInput();
    void Fail(int err);

    SocketAddress m_proxy;
    SocketAddress m_destination;
    std::string m_user;
    CryptString m_password;
    State m_state = SS_INIT;
    std::string m_in;       // handshake bytes received and not yet parsed; then tunnel data
    std::string m_pending;  // handshake bytes the socket has not taken yet
    bool* m_deleted = nullptr;
};

}  // namespace talk_base
