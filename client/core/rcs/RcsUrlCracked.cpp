#include "client/core/rcs/RcsUrlCracked.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>

namespace Rcs {

namespace {

const size_t kMaxPart = 255;

// Reads one part of a parsed URL; `decode` turns %XX sequences into bytes. Missing parts are empty.
bool ReadPart(CURLU* url, CURLUPart part, bool decode, std::string* out)
{
    char* text = nullptr;
    CURLUcode rc = curl_url_get(url, part, &text, decode ? CURLU_URLDECODE : 0);
    out->clear();
    if (rc == CURLUE_OK && text) {
        *out = text;
        curl_free(text);
    }
    return out->size() <= kMaxPart;
}

int32_t SchemeNumber(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "http")
        return kSchemeHttp;
    if (lower == "https")
        return kSchemeHttps;
    if (lower == "ftp")
        return kSchemeFtp;
    if (lower == "file")
        return kSchemeFile;
    return kSchemeUnknown;
}

}  // namespace

RUrlCracked::RUrlCracked(const std::string& url) : m_url(url) {}

bool RUrlCracked::ParseUrl()
{
    CURLU* url = curl_url();
    if (!url)
        return false;
    bool ok = curl_url_set(url, CURLUPART_URL, m_url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    std::string scheme, host, port, path, query, user, password;
    if (ok) {
        ok = ReadPart(url, CURLUPART_SCHEME, false, &scheme) && ReadPart(url, CURLUPART_HOST, true, &host) &&
             ReadPart(url, CURLUPART_PATH, true, &path) && ReadPart(url, CURLUPART_QUERY, true, &query) &&
             ReadPart(url, CURLUPART_USER, true, &user) && ReadPart(url, CURLUPART_PASSWORD, true, &password);
    }
    if (ok) {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_PORT, &text, CURLU_DEFAULT_PORT) == CURLUE_OK && text) {
            port = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(url);
    if (!ok)
        return false;
    // The path and its extra information (the query) go together to the request line.
    std::string full = path;
    if (!query.empty())
        full += "?" + query;
    if (full.size() > kMaxPart)
        return false;
    m_schemeName = scheme;
    m_scheme = SchemeNumber(scheme);
    m_host = host;
    m_port = port.empty() ? 0 : std::atoi(port.c_str());
    m_path = full;
    m_user = user;
    m_password = password;
    return true;
}

void RUrlCracked::UrlEncode(std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0f];
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += ch;
        }
    }
    text.swap(out);
}

}  // namespace Rcs
