// One HTTP connection object of the service clients: set its headers, time-out and proxy, open a
// URL with a method, then send a request body and stream the answer body into a sink. Open and
// request may be repeated; each open starts a fresh transfer, and a request may be sent again on
// the same opening (the service clients resend once after a proxy's 407). Transfers on one thread
// share its open connections (CurlSupport.h): where the server keeps a connection open, the next
// request to it goes over the same one, whichever connection object sends it.
//
// The status of the final answer is returned whatever it is (error statuses included, with their
// bodies), so the caller judges it. Bodies go with GET as well as with POST. Failures of the local
// steps and of the network are negative codes, never a status. https peers are verified (see
// CurlSupport.h); a failed verification is a TLS error, never a fall-back to plain text.
//
// Not thread-safe: an object belongs to the thread that uses it.
#pragma once

#include "platform/httpkit/CurlSupport.h"
#include "platform/httpkit/InputStream.h"
#include "platform/httpkit/OutputStream.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace httpkit {

class HttpConnection
{
public:
    enum Method : int32_t { kGet = 0, kPost = 1, kPut = 2, kHead = 3, kDelete = 4 };

    // Results of Open.
    enum OpenResult : int32_t {
        kOpened = 0,
        kOpenEmptyUrl = -1,
        kOpenNoHandle = -2,  // the transfer handle could not be made
        kOpenBadUrl = -3,    // the URL does not name a web server
        kOpenProxyOptions = -4,
        kOpenProxyCredentials = -5,
        kOpenBadMethod = -6,
        kOpenRequestOptions = -7,  // headers, time-out or callbacks refused
        kOpenTlsOptions = -8,
    };

    // Negative results of Request.
    enum RequestError : int32_t {
        kNotOpen = -1,
        kConnectFailed = -2,  // server or proxy unreachable, name not resolved
        kTimedOut = -3,
        kSendFailed = -4,
        kReceiveFailed = -5,  // connection lost, nothing or a broken answer received
        kTlsFailed = -6,      // handshake failed or the peer could not be verified
        kSinkRefused = -7,
        kAborted = -8,         // the abort flag was set
        kAnswerTooLarge = -9,  // the answer passed the bound of the sink it went to
    };

    explicit HttpConnection(const std::string& userAgent);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Keeps the header for every later request; a second value for the same name (without regard
    // to case) replaces the first.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Longest time of one whole exchange in milliseconds; 0 or less means no limit.
    void SetTimeout(int32_t milliseconds);
    // Mode 0 direct (the default), 1 the HTTP proxy server:port with optional credentials, 2 the
    // system's proxy configuration; see CurlSupport.h.
    void SetProxy(int32_t mode, const std::string& server, int32_t port, const std::string& user,
                  const std::string& password);
    // CA file trusted for https peers by this connection; empty uses the process-wide default.
    void SetCaFile(const std::string& path);
    // With `after` set, the proxy credentials are not offered with the first request of an opening
    // but only when the proxy has answered 407 to it, on the next request (the resend) -- the way a
    // client learns that its proxy wants them. Without it (the default) they go with every request.
    void SetProxyCredentialsAfterChallenge(bool after) { m_credentialsAfterChallenge = after; }
    // A flag another thread may set to end the exchange in progress (and every later one) at once;
    // the request then fails with kAborted. Null (the default) means no such flag.
    void SetAbortFlag(const std::atomic<bool>* flag) { m_abort = flag; }
    // Told of the sent body chunks, the answer heads and the answer bytes of every later request;
    // null (the default) for none. Not owned.
    void SetListener(TransferListener* listener) { m_listener = listener; }

    // Prepares a transfer of the URL with the method (a Method value); 0 or an OpenResult.
    int32_t Open(const std::string& url, int32_t method);
    // Sends `length` bytes of body (none for 0; HEAD never sends one) and appends the final answer's
    // body to `out`. Returns the HTTP status, or a RequestError.
    int32_t Request(const char* body, size_t length, OutputStream& out);
    int32_t Request(const std::string& body, OutputStream& out)
    {
        return Request(body.data(), body.size(), out);
    }
    // The same with a body read from `body` while it is sent (rewound first, so it may be sent
    // again); a source that fails to read ends the request with kSendFailed.
    int32_t Request(InputStream& body, OutputStream& out);

    // libcurl's description of the last failure (no secrets: no headers, bodies or credentials).
    const std::string& LastError() const { return m_lastError; }
    const ProxyConfig& Proxy() const { return m_proxy; }
    int32_t Timeout() const { return m_timeoutMs; }
    const std::string& UserAgent() const { return m_userAgent; }

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* data, size_t size, size_t count, void* self);
    static int OnSeek(void* self, int64_t offset, int origin);
    static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t uploaded);
    void Close();
    int32_t Begin();
    int32_t Perform(const char* body, size_t length, InputStream* source, OutputStream& out);

    std::string m_userAgent;
    std::vector<std::pair<std::string, std::string>> m_headers;
    int32_t m_timeoutMs = 0;
    ProxyConfig m_proxy;
    std::string m_caFile;
    const std::atomic<bool>* m_abort = nullptr;
    TransferListener* m_listener = nullptr;
    bool m_credentialsAfterChallenge = false;

    CURL* m_curl = nullptr;
    curl_slist* m_headerList = nullptr;
    std::string m_url;
    int32_t m_method = kGet;
    char m_errorBuffer[256] = {};
    std::string m_lastError;

    // State of one exchange.
    OutputStream* m_sink = nullptr;
    int32_t m_blockStatus = 0;
    bool m_blockHasLength = false;
    std::string m_blockLength;  // Content-Length of the answer head being read
    size_t m_blockBodyBytes = 0;
    int64_t m_uploaded = 0;  // body bytes reported as sent in this exchange
    InputStream* m_source = nullptr;
    bool m_sourceFailed = false;
    int32_t m_lastResult = 0;  // result of the last request of this opening
    bool m_credentialsOffered = false;
    bool m_sinkFailed = false;
};

}  // namespace httpkit
