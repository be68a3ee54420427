#include "client/core/rcs/RcsHttpSession.h"

#include "client/core/rcs/RcsHttpLog.h"
#include "client/core/rcs/RcsHttpPool.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "platform/httpkit/CurlSupport.h"

#include <curl/curl.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Rcs {

namespace {

using httpkit::AsciiLower;
using httpkit::StatusOfLine;

bool LocalFileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

httpkit::ProxyConfig KitProxy(const RProxySetting& proxy)
{
    httpkit::ProxyConfig config;
    config.mode = (proxy.type == 1 || proxy.type == 2) ? proxy.type : 0;
    config.host = proxy.host;
    config.port = proxy.port;
    config.auth = httpkit::HttpAuthentication(proxy.user, proxy.password);
    return config;
}

// Content-Length of the header lines, the header name matched without regard to case; 0 without.
uint32_t ContentLengthOf(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || AsciiLower(line.substr(0, colon)) != "content-length")
            continue;
        size_t i = colon + 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        return static_cast<uint32_t>(std::strtoul(line.c_str() + i, nullptr, 10));
    }
    return 0;
}

}  // namespace

RHttpSession::RHttpSession(const std::string& userAgent) : m_userAgent(userAgent) {}

RHttpSession::~RHttpSession()
{
    Close();
}

void RHttpSession::AddHeader(const std::string& name, const std::string& value)
{
    m_headers += name + value + "\r\n";
}

void RHttpSession::SetFinishedCallback(RDownloadFinishedProc proc, void* context)
{
    m_finished = proc;
    m_context = context;
}

const char* RHttpSession::MethodVerb(int32_t method)
{
    switch (method) {
        case kHttpGet:
            return "GET";
        case kHttpPost:
            return "POST";
        case kHttpPut:
            return "PUT";
        case kHttpHead:
            return "HEAD";
        case kHttpDelete:
            return "DELETE";
        default:
            return "";
    }
}

void RHttpSession::Close()
{
    httpkit::ReleaseTransfer(m_curl, m_headerList);
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

bool RHttpSession::OpenSession()
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::OpenSession");
    Close();
    m_curl = httpkit::OpenTransfer();
    if (!m_curl) {
        RCS_HTTP_ERROR("Error on InternetOpenA: %lu", 0ul);
        return false;
    }
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Downloads from one server one after another on a pool thread share its open connection.
    httpkit::ShareThreadConnections(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, m_userAgent.c_str());
    if (!httpkit::ApplyProxy(m_curl, KitProxy(m_proxy))) {
        RCS_HTTP_ERROR("Error on InternetSetOptionA: %lu", 0ul);
        Close();
        return false;
    }
    return true;
}

bool RHttpSession::OpenConnect(const RUrlCracked& parts)
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::OpenConnect");
    if (!m_curl)
        return false;
    // Only web addresses are fetched; https peers are verified and never redirected to plain text.
    const std::string url = parts.GetUrl();
    if (curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str()) != CURLE_OK ||
        !httpkit::ApplyWebProtocols(m_curl, url) || !httpkit::ApplyTls(m_curl, m_caFile)) {
        RCS_HTTP_ERROR("Error on InternetConnectA: %lu", 0ul);
        Close();
        return false;
    }
    if (!httpkit::ApplyProxyCredentials(m_curl, KitProxy(m_proxy), httpkit::kProxyAuthAny)) {
        RCS_HTTP_ERROR("Error on InternetSetOptionA for username: %lu", 0ul);
        Close();
        return false;
    }
    return true;
}

bool RHttpSession::OpenRequest(const RUrlCracked&)
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::OpenRequest");
    if (!m_curl)
        return false;
    const std::string verb = MethodVerb(m_method);
    if (verb == "HEAD") {
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    } else if (verb != "GET" && !verb.empty()) {
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, 10L);
    if (m_timeoutMs != 0) {
        // A receive that stalls for the time-out ends the exchange.
        const long seconds = std::max(1L, (static_cast<long>(m_timeoutMs) + 999) / 1000);
        if (curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L) != CURLE_OK ||
            curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, seconds) != CURLE_OK ||
            curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeoutMs)) != CURLE_OK) {
            RCS_HTTP_ERROR("Error on InternetSetOptionA for Timeout: %lu", 0ul);
            Close();
            return false;
        }
    }
    // Accepted types "*/*" unless a header line says otherwise, then the extra header lines.
    m_headerList = curl_slist_append(m_headerList, "Accept: */*");
    size_t start = 0;
    while (start < m_headers.size()) {
        size_t end = m_headers.find("\r\n", start);
        if (end == std::string::npos)
            end = m_headers.size();
        const std::string line = m_headers.substr(start, end - start);
        if (!line.empty()) {
            m_headerList = httpkit::AppendHeader(m_headerList, line);
            if (!m_headerList) {
                RCS_HTTP_ERROR("Error on HttpAddRequestHeadersA: %lu", 0ul);
                Close();
                return false;
            }
        }
        start = end + 2;
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headerList);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &RHttpSession::OnHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &RHttpSession::OnBody);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    if (m_abort) {
        // Also called while the name is resolved and the connection set up, so a stop is seen
        // before any answer arrives.
        curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &RHttpSession::OnProgress);
        curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    }
    return true;
}

int RHttpSession::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t)
{
    const RHttpSession* session = static_cast<const RHttpSession*>(self);
    return session->m_abort && session->m_abort->load() ? 1 : 0;
}

size_t RHttpSession::OnHeader(char* data, size_t size, size_t count, void* self)
{
    RHttpSession* session = static_cast<RHttpSession*>(self);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new answer block (after a redirect, a 100 or an authentication round).
        session->m_lines.clear();
        session->m_blockStatus = StatusOfLine(line);
    }
    if (line.empty()) {
        session->HeaderBlockComplete();
        return size * count;
    }
    session->m_lines.push_back(line);
    return size * count;
}

void RHttpSession::HeaderBlockComplete()
{
    const int32_t status = m_blockStatus;
    const bool interim = status < 200 || (status >= 300 && status < 400) || status == 401 || status == 407;
    if (m_mode == Mode::Probe) {
        m_probeAnswered = !interim;
        return;
    }
    if ((status == 200 || status == 201) && !m_sinkPath.empty() && !m_file) {
        m_file = std::make_unique<std::ofstream>(m_sinkPath, std::ios::binary | std::ios::trunc);
        m_fileOpened = m_file->is_open();
        if (!m_fileOpened) {
            m_file.reset();
            m_fileFailed = true;
        }
    }
}

size_t RHttpSession::OnBody(char* data, size_t size, size_t count, void* self)
{
    RHttpSession* session = static_cast<RHttpSession*>(self);
    const size_t bytes = size * count;
    if (session->m_mode == Mode::Probe)
        return session->m_probeAnswered ? 0 : bytes;  // the status is known: stop reading
    if (session->m_fileFailed)
        return 0;
    if (!session->m_file)
        return bytes;  // body of an answer that is not saved (error page, authentication round)
    session->m_file->write(data, static_cast<std::streamsize>(bytes));
    if (!*session->m_file) {
        session->m_fileFailed = true;
        return 0;
    }
    session->m_bytesReceived += static_cast<uint32_t>(bytes);
    return bytes;
}

bool RHttpSession::SendRequest()
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::SendRequest");
    if (!m_curl)
        return false;
    m_lines.clear();
    m_blockStatus = 0;
    m_probeAnswered = false;
    m_fileFailed = false;
    const CURLcode rc = curl_easy_perform(m_curl);
    httpkit::EndThreadCryptoState();
    // A probe stops reading on purpose once the final status is known.
    const bool stoppedOnPurpose = rc == CURLE_WRITE_ERROR && m_mode == Mode::Probe && m_probeAnswered;
    if (rc != CURLE_OK && !stoppedOnPurpose) {
        if (!(m_mode == Mode::Download && m_fileFailed))
            RCS_HTTP_ERROR("Error on HttpSendRequestA: %lu", static_cast<unsigned long>(rc));
        if (m_file)
            m_file->close();
        m_file.reset();
        if (m_curl) {
            curl_easy_cleanup(m_curl);
            m_curl = nullptr;
        }
        return false;
    }
    return true;
}

int32_t RHttpSession::QueryHeaderInfo(std::vector<std::string>& lines)
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::QueryHeaderInfo");
    lines = m_lines;
    if (lines.empty()) {
        RCS_HTTP_ERROR("Error on HttpQueryInfoA: %lu", 0ul);
        return 0;
    }
    return StatusOfLine(lines.front());
}

bool RHttpSession::DownloadingFile(const std::string& localPath)
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::DownloadingFile");
    if (m_fileFailed || !m_file || localPath != m_sinkPath) {
        RCS_HTTP_ERROR("Error on open file: %lu", 0ul);
        m_file.reset();
        return false;
    }
    m_file->close();
    const bool written = !m_file->fail();
    m_file.reset();
    return written && m_bytesReceived >= m_contentLength;
}

void RHttpSession::DiscardPartialFile()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_sinkPath.empty())
        ::unlink(m_sinkPath.c_str());
}

bool RHttpSession::StartDownload()
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::StartDownload");
    // Each download counts its own bytes.
    m_contentLength = 0;
    m_bytesReceived = 0;
    m_mode = Mode::Download;
    m_sinkPath.clear();
    m_fileOpened = false;
    bool ok = false;
    RUrlCracked parts(m_url);
    if (parts.ParseUrl() && OpenSession() && OpenConnect(parts) && OpenRequest(parts)) {
        m_sinkPath = m_localPath;
        if (SendRequest()) {
            std::vector<std::string> lines;
            const int32_t status = QueryHeaderInfo(lines);
            if (status == 200 || status == 201) {
                m_contentLength = ContentLengthOf(lines);
                ok = DownloadingFile(m_localPath);
            }
        }
    } else if (!m_url.empty()) {
        RCS_HTTP_ERROR("Error on InternetCrackUrlA: %lu", 0ul);
    }
    if (!ok && m_fileOpened)
        DiscardPartialFile();  // an incomplete body is not left behind as if it were the file
    m_sinkPath.clear();
    if (m_finished) {
        RDownloadResult result;
        result.success = ok;
        result.url = m_url;
        result.localPath = m_localPath;
        RDownloadFinishedProc finished = m_finished;
        void* context = m_context;
        finished(context, &result);  // may delete this session
    }
    return ok;
}

bool RHttpSession::DownloadFile(const std::string& url, const std::string& localPath, bool overwrite)
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::DownloadFile");
    if (url.empty() || localPath.empty())
        return false;
    m_url = url;
    m_localPath = localPath;
    if (!overwrite && LocalFileExists(localPath))
        return true;
    if (m_pool)
        return RunHttpJob(m_pool, &RHttpSession::ThreadDownload, this);
    return StartDownload();
}

unsigned RHttpSession::ThreadDownload(void* session)
{
    static_cast<RHttpSession*>(session)->StartDownload();
    return 0;
}

bool RHttpSession::QueryUrlFileExists(const std::string& url)
{
    RCS_FUNC_TRACE("Rcs::RHttpSession::QueryUrlFileExists");
    if (url.empty()) {
        RCS_HTTP_ERROR("%s", "The URL is empty!");
        return false;
    }
    RUrlCracked parts(url);
    if (!parts.ParseUrl()) {
        RCS_HTTP_ERROR("%s", "URL parse failed!");
        return false;
    }
    m_mode = Mode::Probe;
    m_sinkPath.clear();
    if (!OpenSession() || !OpenConnect(parts) || !OpenRequest(parts) || !SendRequest())
        return false;
    std::vector<std::string> lines;
    const int32_t status = QueryHeaderInfo(lines);
    // A status that could not be read says nothing about the URL.
    return status > 0 && status < 400;
}

RHttpClient::RHttpClient() = default;

RHttpClient::~RHttpClient()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sessions.clear();
}

RHttpSession* RHttpClient::CreateSession(const std::string& userAgent)
{
    RCS_FUNC_TRACE("Rcs::RHttpClient::CreateSession");
    auto session = std::make_unique<RHttpSession>(userAgent);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_proxy.type == 1 || m_proxy.type == 2)
        session->SetProxy(m_proxy);
    m_sessions.push_back(std::move(session));
    return m_sessions.back().get();
}

bool RHttpClient::CloseSession(RHttpSession* session)
{
    RCS_FUNC_TRACE("Rcs::RHttpClient::CloseSession");
    std::unique_ptr<RHttpSession> doomed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->get() == session) {
                doomed = std::move(*it);
                m_sessions.erase(it);
                break;
            }
        }
    }
    return true;
}

void RHttpClient::SetProxy(const RProxySetting& proxy)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_proxy = proxy;
}

RProxySetting RHttpClient::GetProxy() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_proxy;
}

size_t RHttpClient::SessionCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_sessions.size();
}

void RHttpClient::DownloadFinished(void* client, RDownloadResult* result)
{
    RCS_FUNC_TRACE("Rcs::RHttpClient::DownloadFinished");
    RHttpClient* self = static_cast<RHttpClient*>(client);
    if (!self || !result)
        return;
    std::unique_ptr<RHttpSession> doomed;
    std::lock_guard<std::recursive_mutex> lock(self->m_mutex);
    for (auto it = self->m_sessions.begin(); it != self->m_sessions.end(); ++it) {
        if ((*it)->GetUrl() == result->url && (*it)->GetLocalPath() == result->localPath) {
            doomed = std::move(*it);
            self->m_sessions.erase(it);
            break;
        }
    }
}

RHttpClient& RHttpClient::Instance()
{
    static RHttpClient client;
    return client;
}

}  // namespace Rcs
