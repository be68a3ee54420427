// libcurl plumbing shared by every HTTP client of the program (the connection object here and the
// download sessions of the RCS layer): one-time global set-up, the three proxy modes, the protocols
// a transfer may use, TLS verification with an optional private CA, header lists and status lines.
//
// TLS: https peers are always verified (certificate chain and host name). The CA file set with
// SetDefaultCaFile (or per transfer) is trusted in place of the system's store; an empty name
// keeps the system's store. A transfer that starts on https may not be redirected to plain http.
#pragma once

#include "platform/httpkit/HttpAuthentication.h"

#include <cstdint>
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace httpkit {

// Proxy modes: 0 direct (the proxy environment variables are ignored too), 1 the named HTTP proxy,
// 2 the system's proxy configuration (the proxy environment variables). Other values count as 0.
enum ProxyMode : int32_t { kProxyDirect = 0, kProxyHttp = 1, kProxySystem = 2 };

struct ProxyConfig
{
    int32_t mode = kProxyDirect;
    std::string host;
    int32_t port = 0;
    HttpAuthentication auth;
};

// curl_global_init once per process; safe from any thread.
void GlobalInit();
// Frees the calling thread's OpenSSL state (its error queue and random generators), which the
// global set-up or a TLS transfer made on it. Called after each transfer, so a pooled thread holds
// none while idle: a pool's threads are joined as the program ends, but a thread's own end, where
// OpenSSL would free its state, may then come after OpenSSL has ended at exit, and frees nothing.
void EndThreadCryptoState();

// The process-wide CA file (PEM) trusted for https peers; empty for the system's store.
void SetDefaultCaFile(const std::string& path);
std::string DefaultCaFile();

// Sets the proxy of the transfer for its mode; false when libcurl refuses the option.
bool ApplyProxy(CURL* curl, const ProxyConfig& proxy);
// Proxy authentication schemes offered with the credentials.
enum ProxyAuthSchemes : int32_t {
    kProxyAuthBasic = 0,  // sent with the first request, so each request is one exchange
    kProxyAuthAny = 1,    // libcurl asks the proxy first and picks the best scheme it offers
};
// Sets the proxy credentials (mode 1 with a user name only); false when libcurl refuses them.
bool ApplyProxyCredentials(CURL* curl, const ProxyConfig& proxy, int32_t schemes);
// Restricts the transfer to http and https, and its redirects to https when the URL is https.
bool ApplyWebProtocols(CURL* curl, const std::string& url);
// Peer and host verification on, with `caFile` (or the default CA file when empty) as trust.
bool ApplyTls(CURL* curl, const std::string& caFile);

// Lets the transfer use and leave the calling thread's pool of open connections, TLS sessions and
// name look-ups, so that one request after another to the same server (with the same proxy and
// TLS settings) goes over the connection the one before opened, where the server keeps it open,
// even from a new transfer handle. Each thread has a pool of its own: a connection never serves two
// threads. False when libcurl refuses the pool (the transfer then opens its own connections).
bool ShareThreadConnections(CURL* curl);

// Adds the connections a finished transfer opened to the process's count; ConnectionsOpened() is
// that count since the start (for the measures that tell a kept connection from one per request).
void CountOpenedConnections(CURL* curl);
long long ConnectionsOpened();

// A transfer handle with every option at its default: the calling thread's kept one, or a new one
// (null when libcurl cannot make one).
CURL* OpenTransfer();

// Ends a transfer: frees its header list (may be null) and clears it; its handle (may be null) is
// reset and kept for the calling thread's next OpenTransfer, or freed when one is kept already, and
// cleared.
void ReleaseTransfer(CURL*& curl, curl_slist*& headers);

// Appends "Name: value" lines to the list; null when libcurl could not grow it (the old list is
// freed then).
curl_slist* AppendHeader(curl_slist* list, const std::string& line);

// The status of a status line ("HTTP/1.1 200 OK" gives 200); 0 when it has none.
int32_t StatusOfLine(const std::string& line);

// Lower-case copy of an ASCII text.
std::string AsciiLower(const std::string& text);

// Whether the URL starts with "https://" (without regard to case).
bool IsHttpsUrl(const std::string& url);

}  // namespace httpkit
