// Splits a URL into its parts (scheme, host, port, user, password, path with query) and escapes
// text for URLs.
#pragma once

#include <cstdint>
#include <string>

namespace Rcs {

// Scheme numbers as the download sessions report them.
enum RUrlScheme : int32_t {
    kSchemeUnknown = -1,
    kSchemeDefault = 0,
    kSchemeFtp = 1,
    kSchemeHttp = 3,
    kSchemeHttps = 4,
    kSchemeFile = 5,
};

class RUrlCracked
{
public:
    explicit RUrlCracked(const std::string& url = std::string());

    // Parses the URL given to the constructor. Escape sequences in the parts are decoded; the path
    // is the URL path followed by its query. False for text that is no absolute URL, or when a
    // part is longer than 255 characters.
    bool ParseUrl();

    // Escapes the text in place: bytes of 0x80 and above become "%XX" (upper-case hex), a blank
    // becomes "%20", every other byte stays.
    static void UrlEncode(std::string& text);

    const std::string& GetUrl() const { return m_url; }
    int32_t GetSchemeNumber() const { return m_scheme; }
    int32_t GetPort() const { return m_port; }
    const std::string& GetSchemeName() const { return m_schemeName; }
    const std::string& GetHost() const { return m_host; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetUserName() const { return m_user; }
    const std::string& GetPassword() const { return m_password; }

private:
    std::string m_url;
    int32_t m_scheme = kSchemeUnknown;
    int32_t m_port = 0;
    std::string m_schemeName;
    std::string m_host;
    std::string m_path;
    std::string m_user;
    std::string m_password;
};

}  // namespace Rcs
