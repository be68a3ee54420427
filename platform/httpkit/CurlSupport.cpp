#include "platform/httpkit/CurlSupport.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <utility>

namespace httpkit {

namespace {

std::mutex g_caLock;
std::string g_caFile;

}  // namespace

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void EndThreadCryptoState()
{
    OPENSSL_thread_stop();
}

namespace {

class ThreadPool;
// The thread's pool while it lives: set by its constructor, cleared by its destructor. A handle
// released when there is none (before the thread's first transfer, or while the thread's objects
// are destroyed at its end) is freed, never parked.
thread_local ThreadPool* t_pool = nullptr;

// The thread's pool; at the thread's end it closes its connections (libcurl keeps a pool that a
// transfer handle still uses, which then outlives the thread).
class ThreadPool
{
public:
    ThreadPool()
    {
        m_share = curl_share_init();
        if (m_share &&
            (curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK ||
             curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK ||
             curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK)) {
            curl_share_cleanup(m_share);
            m_share = nullptr;
        }
        t_pool = this;
    }
    ~ThreadPool()
    {
        t_pool = nullptr;
        if (m_spare)
            curl_easy_cleanup(m_spare);
        if (m_share)
            curl_share_cleanup(m_share);
    }
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    CURLSH* Share() const { return m_share; }
    // A finished transfer's handle, reset, kept for the thread's next one: a new handle costs a
    // transfer of its own set-up (its internal loop and wake-up sockets).
    CURL* TakeSpare() { return std::exchange(m_spare, nullptr); }
    bool Park(CURL* curl)
    {
        if (m_spare)
            return false;
        curl_easy_reset(curl);
        m_spare = curl;
        return true;
    }

private:
    CURLSH* m_share = nullptr;
    CURL* m_spare = nullptr;
};

ThreadPool& ThisThreadsPool()
{
    thread_local ThreadPool pool;
    return pool;
}

}  // namespace

namespace {
std::atomic<long long> g_opened{0};
}

void CountOpenedConnections(CURL* curl)
{
    long opened = 0;
    if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK && opened > 0)
        g_opened.fetch_add(opened, std::memory_order_relaxed);
}

long long ConnectionsOpened()
{
    return g_opened.load(std::memory_order_relaxed);
}

bool ShareThreadConnections(CURL* curl)
{
    GlobalInit();
    ThreadPool& pool = ThisThreadsPool();
    return pool.Share() && curl_easy_setopt(curl, CURLOPT_SHARE, pool.Share()) == CURLE_OK;
}

CURL* OpenTransfer()
{
    GlobalInit();
    CURL* spare = ThisThreadsPool().TakeSpare();
    return spare ? spare : curl_easy_init();
}

void SetDefaultCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_caLock);
    g_caFile = path;
}

std::string DefaultCaFile()
{
    std::lock_guard<std::mutex> lock(g_caLock);
    return g_caFile;
}

bool ApplyProxy(CURL* curl, const ProxyConfig& proxy)
{
    if (!curl)
        return false;
    CURLcode rc = CURLE_OK;
    if (proxy.mode == kProxyHttp) {
        char text[300];
        std::snprintf(text, sizeof(text), "http://%s:%d", proxy.host.c_str(), proxy.port);
        rc = curl_easy_setopt(curl, CURLOPT_PROXY, text);
    } else if (proxy.mode != kProxySystem) {
        // An empty proxy text switches off the proxy environment variables as well.
        rc = curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    // The system mode leaves the proxy unset, so libcurl reads the proxy variables.
    return rc == CURLE_OK;
}

bool ApplyProxyCredentials(CURL* curl, const ProxyConfig& proxy, int32_t schemes)
{
    if (!curl)
        return false;
    if (proxy.mode != kProxyHttp || proxy.auth.IsEmpty())
        return true;
    const std::string user = proxy.auth.User().substr(0, 259);
    const std::string password = proxy.auth.Password().substr(0, 259);
    if (curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str()) != CURLE_OK)
        return false;
    if (curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str()) != CURLE_OK)
        return false;
    const unsigned long mask = schemes == kProxyAuthAny ? CURLAUTH_ANY : CURLAUTH_BASIC;
    return curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(mask)) == CURLE_OK;
}

bool ApplyWebProtocols(CURL* curl, const std::string& url)
{
    if (!curl)
        return false;
    // Only web addresses are fetched; a secure start is never redirected to plain text.
    return curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(url) ? "https" : "http,https") ==
               CURLE_OK;
}

bool ApplyTls(CURL* curl, const std::string& caFile)
{
    if (!curl)
        return false;
    if (curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK)
        return false;
    const std::string ca = caFile.empty() ? DefaultCaFile() : caFile;
    if (!ca.empty() && curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str()) != CURLE_OK)
        return false;
    return true;
}

void ReleaseTransfer(CURL*& curl, curl_slist*& headers)
{
    if (headers) {
        curl_slist_free_all(headers);
        headers = nullptr;
    }
    if (curl) {
        if (!t_pool || !t_pool->Park(curl))
            curl_easy_cleanup(curl);
        curl = nullptr;
    }
}

curl_slist* AppendHeader(curl_slist* list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown)
        curl_slist_free_all(list);
    return grown;
}

int32_t StatusOfLine(const std::string& line)
{
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || line.size() < blank + 4)
        return 0;
    int32_t status = 0;
    for (size_t i = blank + 1; i < blank + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i])))
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

std::string AsciiLower(const std::string& text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool IsHttpsUrl(const std::string& url)
{
    return AsciiLower(url.substr(0, 8)) == "https://";
}

}  // namespace httpkit
