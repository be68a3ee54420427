/*
 * Turns a media URL into the source object that can read it, and supplies the default behaviour of
 * TmxProtocol for sources that lack a feature. TmxProtocolCreate checks the URL and compares its
 * lowercased scheme; file sources are built directly, while http and rtsp URLs go through Network
 * to the registered factory. That factory must be set before the first network URL arrives.
 */
#include "media/vidora/Protocol/File/TmxProtocol.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/Protocol/File/TmxFileProtocol.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<TmxNetworkProtocolFactory> g_networkFactory{nullptr};

// Returns an array the caller must delete[], or null if memory runs out. A null text is copied as
// an empty one.
char* CopyText(const char* text)
{
    if (!text)
        text = "";
    const size_t n = std::strlen(text);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

bool EndsWith(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    return n >= m && std::memcmp(text + n - m, suffix, m) == 0;
}

TmxProtocol* Network(int kind, const char* url, TmxNotify* owner)
{
    // Loaded once, so the pointer tested is also the one called, even if another thread replaces
    // the factory in between.
    const TmxNetworkProtocolFactory factory = g_networkFactory.load();
    if (!factory) {
        char shown[1024];
        TMX_LOG_ERROR("Protocol not available %s", TmxUrlForLog(shown, sizeof shown, url));
        return nullptr;
    }
    return factory(kind, url, owner);
}

}  // namespace

TmxProtocol::TmxProtocol(TmxNotify* owner, const char* url) : m_owner(owner), m_url(CopyText(url)) {}

TmxProtocol::~TmxProtocol()
{
    delete[] m_url;
}

bool TmxProtocol::OpenOverProxy(const char*, int)
{
    return Open();
}

bool TmxProtocol::SetMaxBandwidth(int32_t)
{
    return true;
}

int32_t TmxProtocol::GetRealBandwidth()
{
    return 0;
}

int32_t TmxProtocol::GetCurrentSrcBandwidth()
{
    return 0;
}

bool TmxProtocol::GetProgramDateTime(int32_t* first, int32_t* second)
{
    if (first)
        *first = 0;
    if (second)
        *second = 0;
    return true;
}

bool TmxProtocol::GetPlayUrl(TmxPlayUrl* out, int32_t)
{
    if (out)
        out->url[0] = out->url[1] = out->url[2] = nullptr;
    return true;
}

void TmxSetNetworkProtocolFactory(TmxNetworkProtocolFactory factory)
{
    g_networkFactory.store(factory);
}

TmxProtocol* TmxProtocolCreate(const char* url, TmxNotify* owner)
{
    char shown[1024];
    const size_t length = url ? std::strlen(url) : 0;
    // A null URL has length 0 and is refused here too. The upper limit lets the text and its
    // terminator fit into lower.
    if (length < 10 || length > 1023) {
        TMX_LOG_ERROR("Protocol Url length error %s", url ? TmxUrlForLog(shown, sizeof shown, url) : "");
        return nullptr;
    }
    const char* slashes = std::strstr(url, "//");
    if (!slashes) {
        TMX_LOG_ERROR("No // in url!");
        return nullptr;
    }
    char lower[1024];
    TmxStrLowerCopy(lower, url, sizeof lower);
    const size_t schemeLength = static_cast<size_t>(slashes - url) + 2;
    const char* after = slashes + 2;
    auto scheme = [&](const char* name) {
        return std::strlen(name) == schemeLength && std::memcmp(lower, name, schemeLength) == 0;
    };
    if (scheme("file://")) {
        if (EndsWith(lower, ".aac"))
            return new (std::nothrow) TmxTwiceFileProtocol(owner, after);
        return new (std::nothrow) TmxFileProtocol(owner, after);
    }
    if (scheme("vfile://")) {
        const char* at = std::strchr(url, '@');
        const int32_t size = TmxAtoi(after);
        if (!at || size <= 0)
            return nullptr;
        return new (std::nothrow) TmxVFileProtocol(owner, at + 1, size);
    }
    // The .m3u8 may stand anywhere in the URL, so one followed by a query still counts as HLS.
    if (scheme("http://"))
        return Network(std::strstr(lower, ".m3u8") ? 1 : 2, url, owner);
    if (scheme("rtsp://"))
        return Network(3, url, owner);
    TMX_LOG_ERROR("Protocol Url head error %s", TmxUrlForLog(shown, sizeof shown, url));
    return nullptr;
}
