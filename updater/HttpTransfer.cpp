#include "updater/HttpTransfer.h"

#include "platform/httpkit/CurlSupport.h"

#include <curl/curl.h>

#include <algorithm>

namespace {

struct Handle
{
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    Handle() : curl(curl_easy_init()) {}
    ~Handle() { httpkit::ReleaseTransfer(curl, headers); }
};

bool Prepare(Handle& handle, const std::string& url, const std::string& caFile, std::string& error)
{
    httpkit::GlobalInit();
    if (!handle.curl) {
        error = "no transfer handle";
        return false;
    }
    httpkit::ProxyConfig proxy;
    proxy.mode = httpkit::kProxySystem;
    if (!httpkit::ApplyWebProtocols(handle.curl, url) || !httpkit::ApplyTls(handle.curl, caFile) ||
        !httpkit::ApplyProxy(handle.curl, proxy)) {
        error = "transfer set-up refused";
        return false;
    }
    curl_easy_setopt(handle.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle.curl, CURLOPT_MAXREDIRS, 5L);
    return true;
}

int Perform(Handle& handle, std::string& error)
{
    const CURLcode code = curl_easy_perform(handle.curl);
    if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        return -static_cast<int>(code);
    }
    long status = 0;
    curl_easy_getinfo(handle.curl, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

struct Bounded
{
    std::string* out;
    size_t max;
};

size_t WriteBounded(char* data, size_t size, size_t count, void* user)
{
    Bounded* bounded = static_cast<Bounded*>(user);
    const size_t n = size * count;
    if (bounded->out->size() + n > bounded->max)
        return 0;
    bounded->out->append(data, n);
    return n;
}

// Hands what arrived to the sink a block of at most kBlockBytes at a time, as reads of that size
// would take it.
size_t WriteSink(char* data, size_t size, size_t count, void* user)
{
    const auto* sink = static_cast<const std::function<bool(const char*, size_t)>*>(user);
    const size_t n = size * count;
    for (size_t done = 0; done < n;) {
        const size_t block = std::min(n - done, static_cast<size_t>(HttpTransfer::kBlockBytes));
        if (!(*sink)(data + done, block))
            return 0;
        done += block;
    }
    return n;
}

void StallLimit(CURL* curl, int seconds)
{
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(seconds));
}

}  // namespace

HttpTransfer::HttpTransfer(std::string caFile) : m_caFile(std::move(caFile)) {}

int HttpTransfer::Post(const std::string& url, const std::string& body, int timeoutSeconds, size_t maxBytes,
                       std::string* answer)
{
    Handle handle;
    if (!Prepare(handle, url, m_caFile, m_error))
        return 0;
    answer->clear();
    Bounded bounded{answer, maxBytes};
    handle.headers = httpkit::AppendHeader(nullptr, "Content-Type: text/xml");
    curl_easy_setopt(handle.curl, CURLOPT_HTTPHEADER, handle.headers);
    curl_easy_setopt(handle.curl, CURLOPT_POST, 1L);
    curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle.curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, WriteBounded);
    curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, &bounded);
    return Perform(handle, m_error);
}

int HttpTransfer::Head(const std::string& url, int64_t* length)
{
    *length = -1;
    Handle handle;
    if (!Prepare(handle, url, m_caFile, m_error))
        return 0;
    curl_easy_setopt(handle.curl, CURLOPT_NOBODY, 1L);
    StallLimit(handle.curl, m_stallSeconds);
    const int status = Perform(handle, m_error);
    curl_off_t announced = -1;
    if (status > 0 &&
        curl_easy_getinfo(handle.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK)
        *length = announced;
    return status;
}

int HttpTransfer::Get(const std::string& url, const std::function<bool(const char*, size_t)>& sink)
{
    Handle handle;
    if (!Prepare(handle, url, m_caFile, m_error))
        return 0;
    StallLimit(handle.curl, m_stallSeconds);
    // The socket is read in larger pieces (fewer receive calls); the sink still gets blocks.
    curl_easy_setopt(handle.curl, CURLOPT_BUFFERSIZE, kReceiveBytes);
    curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, WriteSink);
    curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, &sink);
    // Only a complete 200 answer is worth writing.
    curl_easy_setopt(handle.curl, CURLOPT_FAILONERROR, 1L);
    return Perform(handle, m_error);
}
