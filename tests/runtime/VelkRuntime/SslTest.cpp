// TLS extension without a peer: loading, the library-missing path, contexts and channel checks.
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "runtime/VelkRuntime/KD/kdssl.h"
#include "runtime/VelkRuntime/RuntimeSeams.h"
#include "runtime/VelkRuntime/SslInternal.h"
#include "tests/runtime/VelkRuntime/KdThreadRunner.h"

namespace {

// A failed load must not be remembered. Both initialisation and context creation report the
// missing library, and once the names are changed the same process loads it without a restart.
TEST(VelkSsl, MissingLibraryFailsAndALaterCallMayRetry)
{
    velk::seams::SetSslLibraryNames("libssl-not-installed.so", "");
    EXPECT_EQ(-1, kdSSLInitialize());
    EXPECT_EQ(nullptr, kdSSLContextCreate());
    velk::seams::SetSslLibraryNames("", "");
    EXPECT_EQ(0, kdSSLInitialize());
    EXPECT_EQ(0, kdSSLInitialize());  // already loaded
    kdSSLRelease();
}

TEST(VelkSsl, ContextDefaultsAndVerifyMask)
{
    ASSERT_EQ(0, kdSSLInitialize());
    KDSSLContext* ctx = kdSSLContextCreate();
    ASSERT_NE(nullptr, ctx);
    EXPECT_EQ(TLS1_2_VERSION, SSL_CTX_get_min_proto_version(ctx->ctx));
    EXPECT_EQ(SSL_VERIFY_PEER, SSL_CTX_get_verify_mode(ctx->ctx));
    // Only the three low bits reach OpenSSL: 0xFF & 7 gives 7, which is SSL_VERIFY_PEER (1),
    // FAIL_IF_NO_PEER_CERT (2) and CLIENT_ONCE (4) together.
    EXPECT_EQ(0, kdSSLContextSetVerify(ctx, 0xFF));
    EXPECT_EQ(7, SSL_CTX_get_verify_mode(ctx->ctx));
    EXPECT_EQ(-1, kdSSLContextSetCipherList(ctx, "NO-SUCH-CIPHER"));
    EXPECT_EQ(-1, kdSSLContextCACert(ctx, "/nonexistent/ca.pem", nullptr));
    EXPECT_EQ(-1, kdSSLContextCheckPrivateKey(ctx, "/nonexistent/c.pem", "/nonexistent/k.pem"));
    // OpenSSL keeps its error queue per thread, so an entry left behind here could be taken for
    // the failure of a later, unrelated call on this thread.
    EXPECT_EQ(0u, ERR_peek_error());  // the key check empties the error queue
    EXPECT_EQ(0, kdSSLContextFree(ctx));
    kdSSLRelease();
}

TEST(VelkSsl, SocketWithoutChannel)
{
    ASSERT_EQ(0, kdSSLInitialize());
    velktest::RunOnKdThread([] {
        static int tag;
        KDSocket* socket = kdSocketCreate(KD_SOCK_TCP, &tag);
        // The socket exists but has no TLS channel attached, so every call that needs one has to
        // return -1.
        EXPECT_EQ(-1, kdSSLSend(socket, "x", 1));
        char buf[4];
        EXPECT_EQ(-1, kdSSLRecv(socket, buf, sizeof buf));
        EXPECT_EQ(-1, kdSSLConnect(socket));
        EXPECT_EQ(-1, kdSSLSetCipherList(socket, "DEFAULT"));
        kdSSLFree(socket);  // nothing attached: no effect
        EXPECT_EQ(0, kdSocketClose(socket));
    });
    kdSSLRelease();
}

}  // namespace
