// One HTTP request sent asynchronously on the calling thread's sockets, which can be sent again
// on the same object and then reuses the kept-alive connection.
//
// Target: host and port, or the proxy when one is set (ProxyInfo of type PROXY_HTTPS with an
// address); through a proxy a path that starts with "/" is sent as the absolute URI
// "http://host:port/path", an absolute path as given.
//
// Completion: SignalComplete(error, text) on the thread that started the request. error is
// HE_NONE when an answer arrived (whatever its status), HE_DISCONNECTED when the peer closed the
// connection before the answer was complete, HE_CONNECT_FAILED, HE_OPERATION_CANCELLED when the
// time-out passed (30 s by default, on the kit clock), HE_PROTOCOL or HE_OVERFLOW for answers that
// cannot be read. A 407 from the proxy completes with HE_AUTH and text = the Proxy-Authorization
// value to send (Basic, from the proxy's user name and password) when the proxy offers Basic,
// credentials are set and this request did not already carry that value; otherwise (no or wrong
// credentials) it completes with HE_NONE and the 407 in the response, so that callers never loop.
//
// Secure: with set_secure(true) the request goes over TLS to host:port, the server verified
// against host (SSLAdapter). Through a proxy it goes in a tunnel: "CONNECT host:port" to the
// proxy (with the request's Proxy-Authorization, which never enters the tunnel), then TLS with the
// server inside it and the request in origin form. A proxy's refusal is the request's answer (a
// 407 as above); a failed tunnel or handshake completes with HE_CONNECT_FAILED.
//
// Keep-alive: after a complete answer the connection stays open when both sides allow it
// (HTTP/1.1 without "close" in Connection or Proxy-Connection, or HTTP/1.0 with "keep-alive").
// A kept connection that the server closed while idle is replaced once, silently.
//
// Launch: posting MSG_LAUNCH_REQUEST for this handler to the thread starts the request again.
// Release: frees the object now when idle, or after its completion (which still signals) when it
// is running.
#pragma once

#include "platform/talkbase/ByteBuffer.h"
#include "platform/talkbase/HttpCommon.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/ProxyInfo.h"
#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

namespace talk_base {

class AsyncSocket;
class Thread;

class AsyncHttpRequest : public MessageHandler, public sigslot::has_slots
{
public:
    enum { MSG_LAUNCH_REQUEST = 0x4801, MSG_TIMEOUT = 0x4802 };
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

    explicit AsyncHttpRequest(const std::string& userAgent);
    ~AsyncHttpRequest() override;

    HttpRequestData& request() { return m_request; }
    HttpResponseData& response() { return m_response; }

    const std::string& host() const { return m_host; }
    void set_host(const std::string& host) { m_host = host; }
    int port() const { return m_port; }
    void set_port(int port) { m_port = port; }
    const ProxyInfo& proxy() const { return m_proxy; }
    void set_proxy(const ProxyInfo& proxy) { m_proxy = proxy; }
    bool secure() const { return m_secure; }
    void set_secure(bool secure) { m_secure = secure; }
    int timeout() const { return m_timeoutMs; }
    void set_timeout(int ms) { m_timeoutMs = ms; }

    // Sends the request; ignored while it is running.
    void Start();
    void Release();
    bool IsRunning() const { return m_running; }
    // Request objects alive in the process (released ones still running included).
    static int Live();

    sigslot::signal2<int, const std::string&> SignalComplete;

    void OnMessage(Message* msg) override;

private:
    void Connect();
    std::string BuildRequestText() const;
    void Flush();
    void Complete(int error);
    bool ParseAnswer(bool peerClosed, int* error);
    bool KeepAlive() const;
    std::string ProxyAuthorization() const;
    bool ViaProxy() const;
    bool Tunnelled() const;
    std::string ConnectionKey() const;
    std::string BuildConnectText() const;
    bool OnTunnelAnswer();
    void DropSocket();

    void OnConnectEvent(AsyncSocket* socket);
    void OnReadEvent(AsyncSocket* socket);
    void OnWriteEvent(AsyncSocket* socket);
    void OnCloseEvent(AsyncSocket* socket, int err);

    std::string m_userAgent;
    HttpRequestData m_request;
    HttpResponseData m_response;
    std::string m_host;
    int m_port = 80;
    ProxyInfo m_proxy;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_secure = false;

    Thread* m_thread = nullptr;
    std::unique_ptr<AsyncSocket> m_socket;
    std::string m_connectedTo;
    bool m_running = false;
    bool m_reused = false;
    bool m_releasePending = false;
    bool m_completing = false;
    ByteBuffer m_out;
    std::string m_in;
    bool m_headersDone = false;
    size_t m_bodyStart = 0;

    // The tunnel through a proxy of a secure request: connecting to the proxy, CONNECT sent, TLS
    // handshake with the server in it, open; refused when the proxy answered otherwise.
    enum TunnelState {
        TUNNEL_NONE,
        TUNNEL_CONNECTING,
        TUNNEL_ASKED,
        TUNNEL_HANDSHAKE,
        TUNNEL_OPEN,
        TUNNEL_REFUSED
    };
    TunnelState m_tunnel = TUNNEL_NONE;
    ByteBuffer m_tunnelOut;
    std::string m_tunnelIn;
};

}  // namespace talk_base
