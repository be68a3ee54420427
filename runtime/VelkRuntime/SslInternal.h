// The TLS context holder, shared with the suites that inspect what the runtime set on OpenSSL.
#pragma once

#include <openssl/ssl.h>

struct KDSSLContext
{
    SSL_CTX* ctx = nullptr;
};
