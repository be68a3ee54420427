/* VelkRuntime TLS sockets over OpenSSL 3, which is loaded at run time by kdSSLInitialize: a
 * program that never calls it needs no OpenSSL files.
 *
 * Contexts use the version-flexible TLS method with TLS 1.2 as the lowest version, OpenSSL's
 * default cipher list and the system's trusted certificates, and verify the peer by default
 * (kdSSLContextSetVerify(ctx, 0) turns verification off). kdSSLSetHostName names the host that the
 * peer's certificate must match (and sends it as the server name). Handshakes block the calling
 * thread; reads and writes go through the non-blocking socket.
 */
#ifndef VELK_KD_KDSSL_H
#define VELK_KD_KDSSL_H

#include "runtime/VelkRuntime/KD/kd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDSSLContext KDSSLContext;

/* Verification mode bits (the low 3 bits are passed on). */
#define KD_SSL_VERIFY_NONE 0
#define KD_SSL_VERIFY_PEER 1
#define KD_SSL_VERIFY_FAIL_IF_NO_PEER_CERT 2
#define KD_SSL_VERIFY_CLIENT_ONCE 4

/* Loads OpenSSL; 0 (also when already loaded), -1 when a library or function is missing (a later
 * call may try again). */
KD_API KDint KD_APIENTRY kdSSLInitialize(void);
/* Forgets the OpenSSL functions; contexts and channels must be freed before. */
KD_API void KD_APIENTRY kdSSLRelease(void);

KD_API KDSSLContext* KD_APIENTRY kdSSLContextCreate(void);
KD_API KDint KD_APIENTRY kdSSLContextFree(KDSSLContext* ctx);
KD_API KDint KD_APIENTRY kdSSLContextSetCipherList(KDSSLContext* ctx, const KDchar* list);
KD_API KDint KD_APIENTRY kdSSLContextSetVerify(KDSSLContext* ctx, KDint mode);
/* Adds trusted certificates from a PEM file and/or a hashed directory; 0 or -1. */
KD_API KDint KD_APIENTRY kdSSLContextCACert(KDSSLContext* ctx, const KDchar* cafile, const KDchar* capath);
/* Loads a PEM certificate and key and checks that they belong together; 0 or -1. */
KD_API KDint KD_APIENTRY kdSSLContextCheckPrivateKey(KDSSLContext* ctx, const KDchar* certfile,
                                                     const KDchar* keyfile);

/* Attaches a TLS channel of `ctx` to the socket; 0 or -1. */
KD_API KDint KD_APIENTRY kdSSLCreate(KDSSLContext* ctx, KDSocket* socket);
/* Shuts the channel down and frees it. */
KD_API void KD_APIENTRY kdSSLFree(KDSocket* socket);
KD_API KDint KD_APIENTRY kdSSLSetCipherList(KDSocket* socket, const KDchar* list);
KD_API KDint KD_APIENTRY kdSSLSetVerify(KDSocket* socket, KDint mode);
KD_API KDint KD_APIENTRY kdSSLCheckPrivateKey(KDSocket* socket, const KDchar* certfile,
                                              const KDchar* keyfile);
/* The host name the peer's certificate must match, also sent as the server name; 0 or -1. */
KD_API KDint KD_APIENTRY kdSSLSetHostName(KDSocket* socket, const KDchar* hostname);
/* Client handshake on the connected socket (blocking): 0 on success, -1 otherwise. */
KD_API KDint KD_APIENTRY kdSSLConnect(KDSocket* socket);
/* Server handshake (blocking): 0 on success, -1 otherwise. */
KD_API KDint KD_APIENTRY kdSSLAccept(KDSocket* socket);
/* OpenSSL's write / read result; -1 when the socket has no channel. */
KD_API KDint KD_APIENTRY kdSSLSend(KDSocket* socket, const void* buf, KDint len);
KD_API KDint KD_APIENTRY kdSSLRecv(KDSocket* socket, void* buf, KDint len);

#ifdef __cplusplus
}
#endif

#endif /* VELK_KD_KDSSL_H */
