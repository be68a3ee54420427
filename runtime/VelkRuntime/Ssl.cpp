// TLS channels on runtime sockets over OpenSSL 3, loaded at run time with kdDlopen so that a
// program that never calls kdSSLInitialize needs no OpenSSL files. OpenSSL's headers give only the
// types and constants; every function is called through the table resolved here.
//
// Contexts: the version-flexible TLS method (one context serves kdSSLConnect and kdSSLAccept),
// TLS 1.2 as the lowest version, OpenSSL's default cipher list, the system's trusted certificates,
// and peer verification on; kdSSLContextSetVerify changes the mode.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <time.h>

#include <mutex>
#include <string>

#include "runtime/VelkRuntime/KD/kdssl.h"
#include "runtime/VelkRuntime/RuntimeInternal.h"
#include "runtime/VelkRuntime/RuntimeSeams.h"
#include "runtime/VelkRuntime/SslInternal.h"

namespace velk {
namespace {

// Wraps TLS client and server channels around runtime sockets through a table of OpenSSL function
// pointers. kdSSLInitialize loads both libraries and fills the table, and must succeed before the
// other entry points can do real work. A context then supplies the settings from which kdSSLCreate
// makes a channel, which is stored in the socket's ssl field. Host name and verify settings go on
// that channel before kdSSLConnect or kdSSLAccept runs the handshake, after which kdSSLSend and
// kdSSLRecv move data and kdSSLFree ends the channel. The table, the loaded flag and the library
// names are shared by the whole process.
struct SslFunctions
{
    // libcrypto
    unsigned long (*ERR_get_error)();
    void (*ERR_clear_error)();
    // libssl
    int (*OPENSSL_init_ssl)(uint64_t, const OPENSSL_INIT_SETTINGS*);
    const SSL_METHOD* (*TLS_method)();
    SSL_CTX* (*SSL_CTX_new)(const SSL_METHOD*);
    void (*SSL_CTX_free)(SSL_CTX*);
    long (*SSL_CTX_ctrl)(SSL_CTX*, int, long, void*);
    int (*SSL_CTX_set_cipher_list)(SSL_CTX*, const char*);
    void (*SSL_CTX_set_verify)(SSL_CTX*, int, SSL_verify_cb);
    int (*SSL_CTX_set_default_verify_paths)(SSL_CTX*);
    int (*SSL_CTX_load_verify_locations)(SSL_CTX*, const char*, const char*);
    int (*SSL_CTX_use_certificate_file)(SSL_CTX*, const char*, int);
    int (*SSL_CTX_use_PrivateKey_file)(SSL_CTX*, const char*, int);
    int (*SSL_CTX_check_private_key)(const SSL_CTX*);
    SSL* (*SSL_new)(SSL_CTX*);
    void (*SSL_free)(SSL*);
    int (*SSL_set_fd)(SSL*, int);
    long (*SSL_ctrl)(SSL*, int, long, void*);
    int (*SSL_set_cipher_list)(SSL*, const char*);
    void (*SSL_set_verify)(SSL*, int, SSL_verify_cb);
    int (*SSL_use_certificate_file)(SSL*, const char*, int);
    int (*SSL_use_PrivateKey_file)(SSL*, const char*, int);
    int (*SSL_check_private_key)(const SSL*);
    int (*SSL_set1_host)(SSL*, const char*);
    X509_VERIFY_PARAM* (*SSL_get0_param)(SSL*);
    int (*SSL_connect)(SSL*);
    int (*SSL_accept)(SSL*);
    int (*SSL_read)(SSL*, void*, int);
    int (*SSL_write)(SSL*, const void*, int);
    int (*SSL_shutdown)(SSL*);
    // libcrypto, used for IP-address host checks
    int (*X509_VERIFY_PARAM_set1_ip_asc)(X509_VERIFY_PARAM*, const char*);
};

// Guards g_loaded, the library names and the filling of g_fn. Calls through g_fn run after the
// lock is dropped, so a slow handshake on one socket doesn't hold up TLS work on others.
std::mutex g_sslMutex;
bool g_loaded = false;
SslFunctions g_fn{};
std::string g_sslName = "libssl.so.3";
std::string g_cryptoName = "libcrypto.so.3";

// T is deduced from the slot, so the symbol is cast to exactly the pointer type declared in the
// table. A missing symbol leaves the slot null and gives false.
template <typename T>
bool Resolve(void* library, const char* name, T& slot)
{
    slot = reinterpret_cast<T>(kdDlsym(library, name));
    return slot != nullptr;
}

bool ResolveAll(void* crypto, void* ssl, SslFunctions& f)
{
// The field name is also turned into the symbol string, so each field must be spelled exactly like
// the exported function. A new function needs both a field in the table and an entry here, or its
// pointer stays null.
#define VELK_RESOLVE(lib, name) Resolve(lib, #name, f.name)
    // The chain stops at the first symbol that isn't found, leaving the later fields null. The
    // caller must therefore use the table only when the result is true.
    return VELK_RESOLVE(crypto, ERR_get_error) && VELK_RESOLVE(crypto, ERR_clear_error) &&
           VELK_RESOLVE(crypto, X509_VERIFY_PARAM_set1_ip_asc) && VELK_RESOLVE(ssl, OPENSSL_init_ssl) &&
           VELK_RESOLVE(ssl, TLS_method) && VELK_RESOLVE(ssl, SSL_CTX_new) &&
           VELK_RESOLVE(ssl, SSL_CTX_free) && VELK_RESOLVE(ssl, SSL_CTX_ctrl) &&
           VELK_RESOLVE(ssl, SSL_CTX_set_cipher_list) && VELK_RESOLVE(ssl, SSL_CTX_set_verify) &&
           VELK_RESOLVE(ssl, SSL_CTX_set_default_verify_paths) &&
           VELK_RESOLVE(ssl, SSL_CTX_load_verify_locations) &&
           VELK_RESOLVE(ssl, SSL_CTX_use_certificate_file) &&
           VELK_RESOLVE(ssl, SSL_CTX_use_PrivateKey_file) && VELK_RESOLVE(ssl, SSL_CTX_check_private_key) &&
           VELK_RESOLVE(ssl, SSL_new) && VELK_RESOLVE(ssl, SSL_free) && VELK_RESOLVE(ssl, SSL_set_fd) &&
           VELK_RESOLVE(ssl, SSL_ctrl) && VELK_RESOLVE(ssl, SSL_set_cipher_list) &&
           VELK_RESOLVE(ssl, SSL_set_verify) && VELK_RESOLVE(ssl, SSL_use_certificate_file) &&
           VELK_RESOLVE(ssl, SSL_use_PrivateKey_file) && VELK_RESOLVE(ssl, SSL_check_private_key) &&
           VELK_RESOLVE(ssl, SSL_set1_host) && VELK_RESOLVE(ssl, SSL_get0_param) &&
           VELK_RESOLVE(ssl, SSL_connect) && VELK_RESOLVE(ssl, SSL_accept) && VELK_RESOLVE(ssl, SSL_read) &&
           VELK_RESOLVE(ssl, SSL_write) && VELK_RESOLVE(ssl, SSL_shutdown);
#undef VELK_RESOLVE
}

// Takes g_sslMutex, which is not recursive, so it must not be called by code that already holds
// that lock.
bool Loaded()
{
    std::lock_guard<std::mutex> lock(g_sslMutex);
    return g_loaded;
}

// Keeps OpenSSL's own verdict.
int KeepVerdict(int preverifyOk, X509_STORE_CTX*)
{
    return preverifyOk;
}

// Installed as g_freeSslChannel by kdSSLInitialize. It frees the channel without sending a TLS
// shutdown, unlike kdSSLFree.
void FreeChannel(void* ssl)
{
    if (Loaded())
        g_fn.SSL_free(static_cast<SSL*>(ssl));
}

bool SetSocketBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    // Only the O_NONBLOCK bit changes; the other status flags read above are written back as they
    // were.
    return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE on a connection the peer has
// closed. The signal is blocked for the calling thread during the call and a SIGPIPE raised by it
// is taken back, so a closed peer is an error result, never the end of the process.
class SigpipeGuard
{
public:
    SigpipeGuard()
    {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Remembers a SIGPIPE that was already waiting before the call. The destructor then leaves
        // it alone, since taking it back would swallow a signal that this call didn't raise.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &m_old);
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            const timespec zero{0, 0};
            // The zero timeout makes this a poll: it takes a pending SIGPIPE and ends as soon as
            // none is left. It must come before the old mask is restored, because unblocking first
            // would deliver the signal.
            while (sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old;
    bool m_wasPending = false;
};

// Gives null for a null socket, an unloaded library or a socket without a channel, so callers need
// just one check.
SSL* Channel(KDSocket* socket)
{
    return socket && Loaded() ? static_cast<SSL*>(socket->ssl) : nullptr;
}

int Handshake(KDSocket* socket, bool client)
{
    SSL* ssl = Channel(socket);
    if (!ssl)
        return -1;
    // In blocking mode a single SSL_connect or SSL_accept call carries the whole exchange. On a
    // non-blocking socket it would return early whenever it had to wait for the peer.
    SetSocketBlocking(socket->fd, true);
    int rc;
    {
        SigpipeGuard guard;
        rc = client ? g_fn.SSL_connect(ssl) : g_fn.SSL_accept(ssl);
    }
    // Runs after failure as well as success, so the socket is put in non-blocking mode whatever
    // mode it had before the handshake.
    SetSocketBlocking(socket->fd, false);
    // 1 is success; a refused handshake (0) and an error (negative) are both failures.
    return rc == 1 ? 0 : -1;
}

}  // namespace

#ifdef VELK_TEST_SEAMS
namespace seams {

void SetSslLibraryNames(const std::string& ssl, const std::string& crypto)
{
    std::lock_guard<std::mutex> lock(g_sslMutex);
    // An empty argument restores the default name. The names are read only when kdSSLInitialize
    // actually loads, so a change has no effect while the libraries count as loaded.
    g_sslName = ssl.empty() ? "libssl.so.3" : ssl;
    g_cryptoName = crypto.empty() ? "libcrypto.so.3" : crypto;
}

}  // namespace seams
#endif  // VELK_TEST_SEAMS

}  // namespace velk

using namespace velk;

extern "C" {

KDint kdSSLInitialize(void)
{
    std::lock_guard<std::mutex> lock(g_sslMutex);
    if (g_loaded)
        return 0;
    // libcrypto is opened first because libssl depends on it; if it fails, libssl isn't tried.
    void* crypto = kdDlopen(g_cryptoName.c_str());
    void* ssl = crypto ? kdDlopen(g_sslName.c_str()) : nullptr;
    // Symbols are resolved into a local table, so a partly filled one never reaches g_fn.
    SslFunctions functions{};
    if (!crypto || !ssl || !ResolveAll(crypto, ssl, functions)) {
        // Nothing of OpenSSL was called; a later call may try again.
        if (ssl)
            kdDlclose(ssl);
        if (crypto)
            kdDlclose(crypto);
        return -1;
    }
    if (functions.OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                                   nullptr) != 1)
        return -1;
    // The table is copied before g_loaded is set, both under the lock, so a thread that sees
    // Loaded() return true finds the pointers in place.
    g_fn = functions;
    g_loaded = true;
    g_freeSslChannel = FreeChannel;
    return 0;
}

void kdSSLRelease(void)
{
    // OpenSSL 3 cleans up after itself at exit; the libraries stay loaded.
    std::lock_guard<std::mutex> lock(g_sslMutex);
    // From here new contexts and channels are refused until kdSSLInitialize succeeds again.
    g_loaded = false;
    g_freeSslChannel = nullptr;
}

KDSSLContext* kdSSLContextCreate(void)
{
    if (!Loaded())
        return nullptr;
    SSL_CTX* ctx = g_fn.SSL_CTX_new(g_fn.TLS_method());
    if (!ctx)
        return nullptr;
    // The usual SSL_CTX_set_min_proto_version is a macro over SSL_CTX_ctrl, not an exported
    // symbol, so the control call is made directly.
    if (g_fn.SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1) {
        g_fn.SSL_CTX_free(ctx);
        return nullptr;
    }
    // The result isn't checked, so a context is still created when the system's certificates can't
    // be set up. kdSSLContextCACert can add others.
    g_fn.SSL_CTX_set_default_verify_paths(ctx);
    g_fn.SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, KeepVerdict);
    auto* holder = new (std::nothrow) KDSSLContext;
    if (!holder) {
        g_fn.SSL_CTX_free(ctx);
        return nullptr;
    }
    holder->ctx = ctx;
    return holder;
}

KDint kdSSLContextFree(KDSSLContext* ctx)
{
    // A null context counts as already freed. OpenSSL counts references to the SSL_CTX, and each
    // channel holds one, so channels made from it remain usable after this call.
    if (!ctx)
        return 0;
    if (Loaded())
        g_fn.SSL_CTX_free(ctx->ctx);
    delete ctx;
    return 0;
}

KDint kdSSLContextSetCipherList(KDSSLContext* ctx, const KDchar* list)
{
    if (!ctx || !list || !Loaded())
        return -1;
    return g_fn.SSL_CTX_set_cipher_list(ctx->ctx, list) == 1 ? 0 : -1;
}

KDint kdSSLContextSetVerify(KDSSLContext* ctx, KDint mode)
{
    if (!ctx || !Loaded())
        return -1;
    // The mask keeps the three lowest mode bits: 9 becomes 1 (SSL_VERIFY_PEER), and 8 becomes 0
    // (SSL_VERIFY_NONE). SSL_new copies the mode, so a change here reaches only channels created
    // later.
    g_fn.SSL_CTX_set_verify(ctx->ctx, mode & 7, KeepVerdict);
    return 0;
}

KDint kdSSLContextCACert(KDSSLContext* ctx, const KDchar* cafile, const KDchar* capath)
{
    // Either the file or the directory may be null, but not both. Loaded certificates add to the
    // ones the context already trusts.
    if (!ctx || !Loaded() || (!cafile && !capath))
        return -1;
    return g_fn.SSL_CTX_load_verify_locations(ctx->ctx, cafile, capath) == 1 ? 0 : -1;
}

KDint kdSSLContextCheckPrivateKey(KDSSLContext* ctx, const KDchar* certfile, const KDchar* keyfile)
{
    if (!ctx || !Loaded())
        return -1;
    // The certificate goes in before the key, and the last call confirms that the two belong
    // together. Any failing step skips the rest.
    if (g_fn.SSL_CTX_use_certificate_file(ctx->ctx, certfile, SSL_FILETYPE_PEM) == 1 &&
        g_fn.SSL_CTX_use_PrivateKey_file(ctx->ctx, keyfile, SSL_FILETYPE_PEM) == 1 &&
        g_fn.SSL_CTX_check_private_key(ctx->ctx) == 1)
        return 0;
    // Failed loads leave entries in the calling thread's OpenSSL error queue; they are dropped so
    // that they don't linger into later calls on that thread.
    g_fn.ERR_clear_error();
    return -1;
}

KDint kdSSLCreate(KDSSLContext* ctx, KDSocket* socket)
{
    if (!ctx || !socket || !Loaded())
        return -1;
    // Success is returned even if ctx differs from the context the existing channel was made from;
    // to switch contexts, call kdSSLFree first.
    if (socket->ssl)
        return 0;  // the existing channel stays attached
    SSL* ssl = g_fn.SSL_new(ctx->ctx);
    if (!ssl)
        return -1;
    // The channel borrows the descriptor: freeing the SSL object doesn't close the socket.
    if (g_fn.SSL_set_fd(ssl, socket->fd) != 1) {
        g_fn.SSL_free(ssl);
        return -1;
    }
    socket->ssl = ssl;
    return 0;
}

void kdSSLFree(KDSocket* socket)
{
    SSL* ssl = Channel(socket);
    if (!ssl)
        return;
    {
        SigpipeGuard guard;
        // One call sends the close notice without waiting for the peer's answer. It can write to a
        // connection the peer has closed, hence the guard.
        g_fn.SSL_shutdown(ssl);
    }
    g_fn.SSL_free(ssl);
    // Clearing the field prevents a second free and lets kdSSLCreate attach a new channel.
    socket->ssl = nullptr;
}

KDint kdSSLSetCipherList(KDSocket* socket, const KDchar* list)
{
    SSL* ssl = Channel(socket);
    if (!ssl || !list)
        return -1;
    return g_fn.SSL_set_cipher_list(ssl, list) == 1 ? 0 : -1;
}

KDint kdSSLSetVerify(KDSocket* socket, KDint mode)
{
    SSL* ssl = Channel(socket);
    if (!ssl)
        return -1;
    // Affects this channel alone, with the same three-bit mask as kdSSLContextSetVerify.
    g_fn.SSL_set_verify(ssl, mode & 7, KeepVerdict);
    return 0;
}

KDint kdSSLCheckPrivateKey(KDSocket* socket, const KDchar* certfile, const KDchar* keyfile)
{
    SSL* ssl = Channel(socket);
    if (!ssl)
        return -1;
    if (g_fn.SSL_use_certificate_file(ssl, certfile, SSL_FILETYPE_PEM) == 1 &&
        g_fn.SSL_use_PrivateKey_file(ssl, keyfile, SSL_FILETYPE_PEM) == 1 &&
        g_fn.SSL_check_private_key(ssl) == 1)
        return 0;
    g_fn.ERR_clear_error();
    return -1;
}

// Must follow kdSSLCreate and precede kdSSLConnect, since the name is sent in the first handshake
// message and checked against the peer's certificate during verification.
KDint kdSSLSetHostName(KDSocket* socket, const KDchar* hostname)
{
    SSL* ssl = Channel(socket);
    if (!ssl || !hostname || !*hostname)
        return -1;
    // Sixteen bytes hold an IPv6 address, the larger of the two forms. The parsed value is unused;
    // only whether parsing succeeds matters.
    unsigned char address[16];
    const bool isAddress =
        inet_pton(AF_INET, hostname, address) == 1 || inet_pton(AF_INET6, hostname, address) == 1;
    // An address is matched against the certificate's IP entries and isn't sent as a server name,
    // because that TLS extension carries only DNS names.
    if (isAddress)
        return g_fn.X509_VERIFY_PARAM_set1_ip_asc(g_fn.SSL_get0_param(ssl), hostname) == 1 ? 0 : -1;
    if (g_fn.SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                      const_cast<char*>(hostname)) != 1)
        return -1;
    return g_fn.SSL_set1_host(ssl, hostname) == 1 ? 0 : -1;
}

KDint kdSSLConnect(KDSocket* socket)
{
    return Handshake(socket, true);
}

KDint kdSSLAccept(KDSocket* socket)
{
    return Handshake(socket, false);
}

KDint kdSSLSend(KDSocket* socket, const void* buf, KDint len)
{
    SSL* ssl = Channel(socket);
    if (!ssl)
        return -1;
    SigpipeGuard guard;
    // The result of SSL_write is passed on unchanged: a positive value is the number of bytes
    // accepted, not 0 for success as in the setup functions.
    return g_fn.SSL_write(ssl, buf, len);
}

KDint kdSSLRecv(KDSocket* socket, void* buf, KDint len)
{
    SSL* ssl = Channel(socket);
    if (!ssl)
        return -1;
    // Counted before the read, so attempts that return no data are included.
    socket->receives.fetch_add(1);
    return g_fn.SSL_read(ssl, buf, len);
}

}  // extern "C"
