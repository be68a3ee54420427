#include "platform/httpkit/HttpConnection.h"

#include <curl/curl.h>

#include <string>

namespace httpkit {

namespace {

int32_t RequestErrorOf(CURLcode rc)
{
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY:
            return HttpConnection::kConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpConnection::kTimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return HttpConnection::kTlsFailed;
        case CURLE_WRITE_ERROR:
            return HttpConnection::kSinkRefused;
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_WEIRD_SERVER_REPLY:
            return HttpConnection::kReceiveFailed;
        default:
            return HttpConnection::kSendFailed;
    }
}

}  // namespace

HttpConnection::HttpConnection(const std::string& userAgent) : m_userAgent(userAgent) {}

HttpConnection::~HttpConnection()
{
    Close();
}

void HttpConnection::Close()
{
    ReleaseTransfer(m_curl, m_headerList);
}

void HttpConnection::SetRequestHeader(const std::string& name, const std::string& value)
{
    const std::string key = AsciiLower(name);
    for (auto& header : m_headers) {
        if (AsciiLower(header.first) == key) {
            header.second = value;
            return;
        }
    }
    m_headers.emplace_back(name, value);
}

void HttpConnection::SetTimeout(int32_t milliseconds)
{
    m_timeoutMs = milliseconds;
}

void HttpConnection::SetProxy(int32_t mode, const std::string& server, int32_t port, const std::string& user,
                              const std::string& password)
{
    m_proxy.mode = (mode == kProxyHttp || mode == kProxySystem) ? mode : kProxyDirect;
    m_proxy.host = server;
    m_proxy.port = port;
    m_proxy.auth = HttpAuthentication(user, password);
}

void HttpConnection::SetCaFile(const std::string& path)
{
    m_caFile = path;
}

int32_t HttpConnection::Open(const std::string& url, int32_t method)
{
    Close();
    m_lastError.clear();
    if (url.empty())
        return kOpenEmptyUrl;
    m_curl = OpenTransfer();
    if (!m_curl)
        return kOpenNoHandle;
    // The next request to the same server goes over the connection this one leaves open.
    ShareThreadConnections(m_curl);
    m_url = url;
    m_errorBuffer[0] = '\0';
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);

    // The URL must name a web server; a host-less or foreign-scheme text fails here, not later.
    CURLU* parsed = curl_url();
    const bool parsedOk = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    const bool web = parsedOk && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                     (AsciiLower(scheme) == "http" || AsciiLower(scheme) == "https");
    curl_free(scheme);
    curl_url_cleanup(parsed);
    if (!web || curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        !ApplyWebProtocols(m_curl, url)) {
        Close();
        return kOpenBadUrl;
    }
    if (!ApplyProxy(m_curl, m_proxy)) {
        Close();
        return kOpenProxyOptions;
    }
    m_lastResult = 0;
    m_credentialsOffered = !m_credentialsAfterChallenge;
    if (!m_credentialsAfterChallenge && !ApplyProxyCredentials(m_curl, m_proxy, kProxyAuthBasic)) {
        Close();
        return kOpenProxyCredentials;
    }
    if (method < kGet || method > kDelete) {
        Close();
        return kOpenBadMethod;
    }
    m_method = method;

    bool ok = curl_easy_setopt(m_curl, CURLOPT_USERAGENT, m_userAgent.c_str()) == CURLE_OK &&
              curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) ==
                  CURLE_OK &&
              curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, 10L) == CURLE_OK;
    if (ok && m_timeoutMs > 0) {
        ok = curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs)) == CURLE_OK &&
             curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeoutMs)) == CURLE_OK;
    }
    // No "Expect: 100-continue" round: every body goes at once.
    m_headerList = AppendHeader(m_headerList, "Expect:");
    for (const auto& header : m_headers) {
        if (!m_headerList)
            break;
        m_headerList = AppendHeader(m_headerList, header.first + ": " + header.second);
    }
    ok = ok && m_headerList && curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headerList) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &HttpConnection::OnHeader) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &HttpConnection::OnBody) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &HttpConnection::OnProgress) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &HttpConnection::OnRead) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_READDATA, this) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_SEEKFUNCTION, &HttpConnection::OnSeek) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_SEEKDATA, this) == CURLE_OK &&
         curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (!ok) {
        Close();
        return kOpenRequestOptions;
    }
    if (!ApplyTls(m_curl, m_caFile)) {
        Close();
        return kOpenTlsOptions;
    }
    return kOpened;
}

size_t HttpConnection::OnHeader(char* data, size_t size, size_t count, void* self)
{
    HttpConnection* connection = static_cast<HttpConnection*>(self);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.size() >= 5 && line.compare(0, 5, "HTTP/") == 0) {
        connection->m_blockStatus = StatusOfLine(line);
        connection->m_blockHasLength = false;
        connection->m_blockLength.clear();
        connection->m_blockBodyBytes = 0;
    } else if (line.empty()) {
        if (connection->m_listener && connection->m_blockStatus >= 200)
            connection->m_listener->OnAnswerHead(connection->m_blockStatus, connection->m_blockHasLength
                                                                                ? &connection->m_blockLength
                                                                                : nullptr);
    } else {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && AsciiLower(line.substr(0, colon)) == "content-length") {
            size_t start = colon + 1;
            while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
                ++start;
            size_t end = line.size();
            while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t'))
                --end;
            connection->m_blockHasLength = true;
            connection->m_blockLength = line.substr(start, end - start);
        }
    }
    return bytes;
}

size_t HttpConnection::OnRead(char* data, size_t size, size_t count, void* self)
{
    HttpConnection* connection = static_cast<HttpConnection*>(self);
    if (!connection->m_source)
        return 0;
    const int64_t got = connection->m_source->Read(data, size * count);
    if (got < 0) {
        connection->m_sourceFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(got);
}

int HttpConnection::OnSeek(void* self, int64_t offset, int origin)
{
    HttpConnection* connection = static_cast<HttpConnection*>(self);
    // libcurl only goes back to the start (a body sent again on a redirect or an authentication).
    if (!connection->m_source || offset != 0 || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    connection->m_uploaded = 0;
    return connection->m_source->Rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// Progress callback: a set abort flag ends the transfer; body bytes sent since the last call go to
// the listener as one chunk.
int HttpConnection::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t uploaded)
{
    HttpConnection* connection = static_cast<HttpConnection*>(self);
    if (connection->m_abort && connection->m_abort->load())
        return 1;
    if (uploaded > connection->m_uploaded) {
        const int64_t chunk = uploaded - connection->m_uploaded;
        connection->m_uploaded = uploaded;
        if (connection->m_listener)
            connection->m_listener->OnBodySent(static_cast<size_t>(chunk));
    }
    return 0;
}

size_t HttpConnection::OnBody(char* data, size_t size, size_t count, void* self)
{
    HttpConnection* connection = static_cast<HttpConnection*>(self);
    const size_t bytes = size * count;
    // Interim answers carry no body of the exchange.
    if (connection->m_blockStatus < 200)
        return bytes;
    if (!connection->m_sink || !connection->m_sink->Write(data, bytes)) {
        connection->m_sinkFailed = true;
        return 0;
    }
    connection->m_blockBodyBytes += bytes;
    if (connection->m_listener)
        connection->m_listener->OnAnswerBytes(connection->m_blockBodyBytes);
    return bytes;
}

int32_t HttpConnection::Begin()
{
    if (!m_curl)
        return kNotOpen;
    if (m_abort && m_abort->load())
        return kAborted;
    if (!m_credentialsOffered && m_lastResult == 407) {
        m_credentialsOffered = true;
        if (!ApplyProxyCredentials(m_curl, m_proxy, kProxyAuthBasic))
            return kSendFailed;
    }
    return 0;
}

int32_t HttpConnection::Request(const char* body, size_t length, OutputStream& out)
{
    const int32_t begun = Begin();
    if (begun != 0)
        return begun;
    m_lastResult = Perform(body, length, nullptr, out);
    return m_lastResult;
}

int32_t HttpConnection::Request(InputStream& body, OutputStream& out)
{
    const int32_t begun = Begin();
    if (begun != 0)
        return begun;
    if (!body.Rewind())
        return kSendFailed;
    m_lastResult = Perform(nullptr, static_cast<size_t>(body.Size()), &body, out);
    return m_lastResult;
}

int32_t HttpConnection::Perform(const char* body, size_t length, InputStream* source, OutputStream& out)
{
    static const char kNoBody[] = "";
    // The verb libcurl would not pick by itself from the options below.
    const char* verb = nullptr;
    if (m_method == kPut)
        verb = "PUT";
    else if (m_method == kDelete)
        verb = "DELETE";
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, m_method == kHead ? 1L : 0L);
    if (m_method == kHead) {
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    } else if (m_method == kPost || m_method == kPut || length > 0) {
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        // Without fields libcurl reads the body through the read callback, from the source.
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, source ? nullptr : (length > 0 ? body : kNoBody));
        // A body with GET keeps the GET verb.
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, m_method == kGet ? "GET" : verb);
    } else {
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, verb);
    }
    m_sink = &out;
    m_source = source;
    m_blockStatus = 0;
    m_blockBodyBytes = 0;
    m_uploaded = 0;
    m_sinkFailed = false;
    m_sourceFailed = false;
    m_errorBuffer[0] = '\0';
    const CURLcode rc = curl_easy_perform(m_curl);
    EndThreadCryptoState();
    CountOpenedConnections(m_curl);
    m_sink = nullptr;
    m_source = nullptr;
    if (rc != CURLE_OK) {
        m_lastError = m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(rc);
        if (m_sourceFailed)
            return kSendFailed;
        if (m_sinkFailed && out.Overflowed()) {
            m_lastError = "the answer is larger than " + std::to_string(out.Limit()) + " bytes: refused";
            return kAnswerTooLarge;
        }
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            return kAborted;
        // A proxy that refused the tunnel of an https request answered with a status of its own.
        long connectCode = 0;
        curl_easy_getinfo(m_curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode == 407)
            return 407;
        // A refusal whose head arrived before the peer reset the connection (a proxy that answers
        // 407 and closes without reading the body) is still that refusal.
        if (m_blockStatus >= 400)
            return m_blockStatus;
        return m_sinkFailed ? kSinkRefused : RequestErrorOf(rc);
    }
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0) {
        m_lastError = "no status in the answer";
        return kReceiveFailed;
    }
    return static_cast<int32_t>(status);
}

}  // namespace httpkit
