// TLS client over an asynchronous socket, with OpenSSL 3 and memory BIOs: the wrapped socket
// carries the TLS records, this adapter hands out the plain text. Until StartSSL it behaves as
// the plain socket (STARTTLS: the same connection turns to TLS when the protocol says so).
//
// The server is verified: its chain must lead to a trusted root (the system's store plus an
// optional CA file, see SetDefaultCAFile) and its certificate must name the host given to
// StartSSL (an IP address text is checked as an address). TLS 1.2 is the lowest version offered.
// A handshake that fails (verification included) closes the wrapped socket and signals a close
// event with SOCKET_ECONNABORTED; GetVerifyResult() then tells the certificate check's outcome.
//
// Events: the connect event fires when the handshake has finished (for a socket that was still
// connecting, after its TCP connect and the handshake). Send and Recv fail with
// SOCKET_EWOULDBLOCK while the handshake runs.
#pragma once

#include "platform/talkbase/Socket.h"

#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_st BIO;

namespace talk_base {

class SSLAdapter : public AsyncSocketAdapter
{
public:
    // Wraps (and owns) the socket.
    static SSLAdapter* Create(AsyncSocket* socket);
    explicit SSLAdapter(AsyncSocket* socket);
    ~SSLAdapter() override;

    // A CA file (PEM) trusted besides the system's store by adapters made from now on; empty
    // for none. A setting of the process, so that a private server's CA can be given.
    static void SetDefaultCAFile(const std::string& path);
    static std::string DefaultCAFile();
    // The CA file of this adapter (defaults to the process setting).
    void set_ca_file(const std::string& path) { m_caFile = path; }

    // Starts the client handshake for hostname (now, or once the socket has connected).
    // 0 when started; -1 when TLS was started already (not restartable) or cannot be set up.
    int StartSSL(const char* hostname, bool restartable);

    // The certificate check's result (OpenSSL's X509_V_* value; 0 when it passed or did not run).
    long GetVerifyResult() const { return m_verifyResult; }

    int Send(const void* pv, size_t cb) override;
    int Recv(void* pv, size_t cb) override;
    int Close() override;
    ConnState GetState() const override;

protected:
    void OnConnectEvent(AsyncSocket* socket) override;
    void OnReadEvent(AsyncSocket* socket) override;
    void OnWriteEvent(AsyncSocket* socket) override;
    void OnCloseEvent(AsyncSocket* socket, int err) override;

private:
    enum SslState { SSL_NONE, SSL_WAIT, SSL_CONNECTING, SSL_CONNECTED, SSL_ERROR };

    bool BeginSsl();
    void ContinueSsl();
    void Fail(int err);
    void PullFromSocket();
    void FlushToSocket();
    void Cleanup();

    SslState m_state = SSL_NONE;
    std::string m_hostname;
    std::string m_caFile;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_netIn = nullptr;   // records from the socket, read by OpenSSL
    BIO* m_netOut = nullptr;  // records from OpenSSL, for the socket
    std::string m_out;        // records the socket has not taken yet
    bool m_socketClosed = false;
    long m_verifyResult = 0;
    bool* m_deleted = nullptr;
};

}  // namespace talk_base
