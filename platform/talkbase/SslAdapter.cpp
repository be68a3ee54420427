/*
 * Runs a TLS client session between the owner and the wrapped socket. Incoming records go from the
 * socket through PullFromSocket into m_netIn, where SSL_read or the handshake takes them; outgoing
 * records go from m_netOut through FlushToSocket and m_out to the socket. BeginSsl builds the
 * session, and ContinueSsl is repeated on read events until the handshake ends. Because OpenSSL
 * touches only memory, each step that may produce records has to be followed by a flush.
 */
#include "platform/talkbase/SslAdapter.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace talk_base {

namespace {

std::mutex g_caMutex;
std::string g_caFile;

// Plain text buffered by OpenSSL beyond this makes Send report would-block.
constexpr size_t kMaxPendingOut = 256 * 1024;

}  // namespace

SSLAdapter* SSLAdapter::Create(AsyncSocket* socket)
{
    return new SSLAdapter(socket);
}

SSLAdapter::SSLAdapter(AsyncSocket* socket) : AsyncSocketAdapter(socket), m_caFile(DefaultCAFile()) {}

SSLAdapter::~SSLAdapter()
{
    if (m_deleted)
        *m_deleted = true;
    Cleanup();
}

void SSLAdapter::SetDefaultCAFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = path;
}

std::string SSLAdapter::DefaultCAFile()
{
    // The string is copied while the lock is held, so a concurrent SetDefaultCAFile cannot change
    // it halfway.
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_caFile;
}

int SSLAdapter::StartSSL(const char* hostname, bool restartable)
{
    (void)restartable;  // a TLS session is never restarted on the same socket
    if (m_state != SSL_NONE || !hostname)
        return -1;
    m_hostname = hostname;
    // A closed socket is accepted as well: TLS can be requested before Connect is called.
    switch (m_socket->GetState()) {
        case CS_CONNECTED:
            return BeginSsl() ? 0 : -1;
        case CS_CONNECTING:
        case CS_CLOSED:
            m_state = SSL_WAIT;  // the handshake starts with the connect event
            return 0;
    }
    return -1;
}

// False means that no session exists and m_state is unchanged: StartSSL then returns -1, while
// OnConnectEvent calls Fail. True means only that the handshake was begun. It may already have
// finished or failed, and a handler may have deleted the adapter, so neither this method nor its
// callers touch a member afterwards.
bool SSLAdapter::BeginSsl()
{
    ERR_clear_error();
    m_ctx = SSL_CTX_new(TLS_client_method());
    if (!m_ctx)
        return false;
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    // With no callback given, a chain that does not verify makes the handshake itself fail.
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(m_ctx);
    // A CA file that cannot be loaded stops the setup instead of going on with the system's roots
    // alone.
    if (!m_caFile.empty() && SSL_CTX_load_verify_locations(m_ctx, m_caFile.c_str(), nullptr) != 1) {
        Cleanup();
        return false;
    }
    m_ssl = SSL_new(m_ctx);
    m_netIn = BIO_new(BIO_s_mem());
    m_netOut = BIO_new(BIO_s_mem());
    if (!m_ssl || !m_netIn || !m_netOut) {
        // No SSL owns the BIOs yet, so Cleanup would not free them; BIO_free accepts null for one
        // that was never made.
        BIO_free(m_netIn);
        BIO_free(m_netOut);
        m_netIn = m_netOut = nullptr;
        Cleanup();
        return false;
    }
    SSL_set_bio(m_ssl, m_netIn, m_netOut);  // the SSL owns both from here

    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    // A pattern such as "f*.example.org" no longer matches, while "*.example.org" still does.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    uint32_t ip = 0;
    // An address is compared with the certificate's address entries. It gets no server name
    // extension, which carries host names only.
    if (SocketAddress::StringToIP(m_hostname, &ip)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, m_hostname.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(param, m_hostname.c_str(), 0);
        SSL_set_tlsext_host_name(m_ssl, m_hostname.c_str());
    }
    SSL_set_connect_state(m_ssl);
    m_state = SSL_CONNECTING;
    ContinueSsl();
    return true;
}

void SSLAdapter::ContinueSsl()
{
    PullFromSocket();
    // SSL_get_error also looks at the thread's error queue, so an old entry could make a harmless
    // result look fatal.
    ERR_clear_error();
    const int rc = SSL_do_handshake(m_ssl);
    // Flushed before the result is examined, so a failed handshake still sends its alert.
    FlushToSocket();
    if (rc == 1) {
        m_state = SSL_CONNECTED;
        m_verifyResult = SSL_get_verify_result(m_ssl);
        bool deleted = false;
        // OnCloseEvent may be watching for deletion further up the stack. Its flag is put aside,
        // told of a deletion, and otherwise restored.
        bool* const outer = m_deleted;
        m_deleted = &deleted;
        SignalConnectEvent(this);
        if (deleted) {
            if (outer)
                *outer = true;
            return;  // the handler deleted this adapter
        }
        m_deleted = outer;
        // Application data that came with the last handshake records.
        if (m_state == SSL_CONNECTED && (SSL_pending(m_ssl) > 0 || BIO_ctrl_pending(m_netIn) > 0))
            SignalReadEvent(this);
        return;
    }
    const int err = SSL_get_error(m_ssl, rc);
    // An empty m_netIn shows up as WANT_READ, and the next read event continues. Once the socket
    // has closed no more records can come, so waiting would never end.
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
        if (m_socketClosed)
            Fail(SOCKET_ECONNABORTED);
        return;
    }
    // Stored before Fail, so that the close handler can already ask GetVerifyResult.
    m_verifyResult = SSL_get_verify_result(m_ssl);
    Fail(SOCKET_ECONNABORTED);
}

void SSLAdapter::Fail(int err)
{
    m_state = SSL_ERROR;
    SetError(err);
    m_socket->Close();
    SignalCloseEvent(this, err);
}

void SSLAdapter::PullFromSocket()
{
    char buf[16384];
    for (;;) {
        const int n = m_socket->Recv(buf, sizeof(buf));
        // Would-block and the end of the stream both just stop the loop; the end is reported
        // through OnCloseEvent.
        if (n <= 0)
            return;
        BIO_write(m_netIn, buf, n);
    }
}

void SSLAdapter::FlushToSocket()
{
    // There is no BIO in SSL_WAIT, where a write event can already lead here.
    if (m_netOut) {
        char buf[16384];
        int n;
        while ((n = BIO_read(m_netOut, buf, sizeof(buf))) > 0)
            m_out.append(buf, n);
    }
    // Records must reach the peer whole and in order, so an untaken tail stays at the front: 12000
    // bytes taken out of 20000 leave 8000 for the write event.
    while (!m_out.empty()) {
        const int sent = m_socket->Send(m_out.data(), m_out.size());
        if (sent <= 0)
            return;  // the write event continues
        m_out.erase(0, sent);
    }
}

void SSLAdapter::Cleanup()
{
    if (m_ssl) {
        SSL_free(m_ssl);  // frees both BIOs
        // Clearing the pointers lets Close and later the destructor both run this.
        m_ssl = nullptr;
        m_netIn = m_netOut = nullptr;
    }
    if (m_ctx) {
        SSL_CTX_free(m_ctx);
        m_ctx = nullptr;
    }
}

int SSLAdapter::Send(const void* pv, size_t cb)
{
    switch (m_state) {
        case SSL_NONE:
            return AsyncSocketAdapter::Send(pv, cb);
        case SSL_WAIT:
        case SSL_CONNECTING:
            SetError(SOCKET_EWOULDBLOCK);
            return -1;
        case SSL_ERROR:
            SetError(SOCKET_ENOTCONN);
            return -1;
        case SSL_CONNECTED:
            break;
    }
    // The limit applies to the records already waiting, so one Send may go past it. The next is
    // refused until OnWriteEvent has brought m_out down to 262144 bytes or fewer.
    if (m_out.size() > kMaxPendingOut) {
        SetError(SOCKET_EWOULDBLOCK);
        return -1;
    }
    // Answered here, because a result of 0 from SSL_write counts as a broken connection below.
    if (cb == 0)
        return 0;
    ERR_clear_error();
    const int n = SSL_write(m_ssl, pv, static_cast<int>(cb));
    FlushToSocket();
    if (n <= 0) {
        SetError(SOCKET_ECONNABORTED);
        return -1;
    }
    return n;
}

int SSLAdapter::Recv(void* pv, size_t cb)
{
    switch (m_state) {
        case SSL_NONE:
            return AsyncSocketAdapter::Recv(pv, cb);
        case SSL_WAIT:
        case SSL_CONNECTING:
            SetError(SOCKET_EWOULDBLOCK);
            return -1;
        case SSL_ERROR:
            SetError(SOCKET_ENOTCONN);
            return -1;
        case SSL_CONNECTED:
            break;
    }
    PullFromSocket();
    ERR_clear_error();
    const int n = SSL_read(m_ssl, pv, static_cast<int>(cb));
    if (n > 0)
        return n;
    // Taken before SSL_shutdown and the flush, since further calls on m_ssl could change what it
    // reports.
    const int err = SSL_get_error(m_ssl, n);
    if (err == SSL_ERROR_ZERO_RETURN && !(SSL_get_shutdown(m_ssl) & SSL_SENT_SHUTDOWN))
        SSL_shutdown(m_ssl);  // answer the peer's close_notify, so it can end the connection
    FlushToSocket();          // a key update or ticket may want an answer too
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE || err == SSL_ERROR_ZERO_RETURN) {
        // The peer's close_notify is followed by its TCP end, which signals the close.
        SetError(SOCKET_EWOULDBLOCK);
        return -1;
    }
    SetError(SOCKET_ECONNABORTED);
    return -1;
}

int SSLAdapter::Close()
{
    if (m_state == SSL_CONNECTED) {
        SSL_shutdown(m_ssl);
        // Must come before Cleanup, which frees the BIO holding the close_notify. What the socket
        // does not take now is dropped with m_out.
        FlushToSocket();
    }
    m_state = SSL_NONE;
    Cleanup();
    m_out.clear();
    return m_socket->Close();
}

Socket::ConnState SSLAdapter::GetState() const
{
    switch (m_state) {
        case SSL_NONE:
            return m_socket->GetState();
        case SSL_WAIT:
        case SSL_CONNECTING:
            // A finished TCP connect still counts as connecting until the handshake is done.
            return m_socket->GetState() == CS_CLOSED ? CS_CLOSED : CS_CONNECTING;
        case SSL_CONNECTED:
            return m_socket->GetState();
        case SSL_ERROR:
            return CS_CLOSED;
    }
    return CS_CLOSED;
}

void SSLAdapter::OnConnectEvent(AsyncSocket* socket)
{
    if (m_state == SSL_NONE) {
        AsyncSocketAdapter::OnConnectEvent(socket);
        return;
    }
    if (m_state == SSL_WAIT && !BeginSsl())
        Fail(SOCKET_ECONNABORTED);
}

void SSLAdapter::OnReadEvent(AsyncSocket* socket)
{
    switch (m_state) {
        case SSL_NONE:
            AsyncSocketAdapter::OnReadEvent(socket);
            return;
        case SSL_CONNECTING:
            ContinueSsl();
            return;
        case SSL_CONNECTED:
            PullFromSocket();
            SignalReadEvent(this);
            return;
        case SSL_WAIT:
        case SSL_ERROR:
            return;
    }
}

void SSLAdapter::OnWriteEvent(AsyncSocket* socket)
{
    if (m_state == SSL_NONE) {
        AsyncSocketAdapter::OnWriteEvent(socket);
        return;
    }
    FlushToSocket();
    if (m_state == SSL_CONNECTED && m_out.size() <= kMaxPendingOut)
        SignalWriteEvent(this);
}

void SSLAdapter::OnCloseEvent(AsyncSocket* socket, int err)
{
    // Set before ContinueSsl, which reads it to decide whether an unfinished handshake can still
    // go on.
    m_socketClosed = true;
    if (m_state == SSL_CONNECTING) {
        // The peer hung up during the handshake: records it sent may still finish it. A failed
        // handshake signals the close itself, and its handler may delete this adapter.
        bool deleted = false;
        bool* const outer = m_deleted;
        m_deleted = &deleted;
        ContinueSsl();
        if (deleted) {
            if (outer)
                *outer = true;
            return;
        }
        m_deleted = outer;
        if (m_state == SSL_ERROR)
            return;
    }
    if (m_state == SSL_ERROR)
        return;
    // Also reached when the last records completed the handshake: the owner then gets the connect
    // event first and the close after it.
    AsyncSocketAdapter::OnCloseEvent(socket, err);
}

}  // namespace talk_base
