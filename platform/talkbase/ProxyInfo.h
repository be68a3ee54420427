// Proxy settings and their detection. The system's proxy configuration on this platform is the
// environment of the process: http_proxy, https_proxy, all_proxy and no_proxy (either case).
#pragma once

#include "platform/talkbase/CryptString.h"
#include "platform/talkbase/SocketAddress.h"

#include <string>

namespace talk_base {

enum ProxyType { PROXY_NONE, PROXY_HTTPS, PROXY_SOCKS5, PROXY_UNKNOWN };

struct ProxyInfo
{
    ProxyType type = PROXY_NONE;
    SocketAddress address;
    std::string autoconfig_url;
    bool autodetect = false;
    std::string bypass_list;
    std::string username;
    CryptString password;
};

// Parses a proxy text such as "http://user:pass@host:8080", "socks5://host:1080" or "host:3128"
// (HTTP when no scheme is given; port 80 for HTTP and 1080 for SOCKS5 when none is given).
// The user name and password may be percent-encoded. False for text that names no host.
bool ParseProxy(const std::string& text, ProxyInfo* proxy);

// True when host matches an entry of a no_proxy list ("*", a host name, or ".domain" / "domain"
// matching the domain and its subdomains; entries separated by commas or blanks).
bool ProxyListMatch(const std::string& host, const std::string& list);

// Fills *proxy for the URL from the environment: the scheme's variable (https_proxy for https,
// http_proxy otherwise), else all_proxy; none when no_proxy names the URL's host. True when a
// proxy was found.
bool GetProxySettingsForUrl(const char* agent, const char* url, ProxyInfo* proxy, bool longOperation = false);

}  // namespace talk_base
