#include "platform/talkbase/ProxyInfo.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace talk_base {

namespace {

std::string LowerAscii(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const char* Env(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value && *value ? value : nullptr;
}

}  // namespace

bool ParseProxy(const std::string& text, ProxyInfo* proxy)
{
    std::string rest = text;
    ProxyType type = PROXY_HTTPS;
    int defaultPort = 80;
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string name = LowerAscii(rest.substr(0, scheme));
        if (name == "socks5" || name == "socks5h" || name == "socks") {
            type = PROXY_SOCKS5;
            defaultPort = 1080;
        } else if (name != "http" && name != "https") {
            return false;
        }
        rest = rest.substr(scheme + 3);
    }
    const size_t slash = rest.find('/');
    if (slash != std::string::npos)
        rest = rest.substr(0, slash);
    std::string user, pass;
    const size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        const std::string credentials = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const size_t colon = credentials.find(':');
        user = PercentDecode(credentials.substr(0, colon));
        if (colon != std::string::npos)
            pass = PercentDecode(credentials.substr(colon + 1));
    }
    std::string host = rest;
    int port = defaultPort;
    const size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        host = rest.substr(0, colon);
        const std::string digits = rest.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::atoi(digits.c_str());
        if (port <= 0 || port > 65535)
            return false;
    }
    if (host.empty())
        return false;
    proxy->type = type;
    proxy->address = SocketAddress(host, port);
    proxy->username = user;
    proxy->password = CryptString(InsecureCryptStringImpl(pass));
    return true;
}

bool ProxyListMatch(const std::string& host, const std::string& list)
{
    const std::string target = LowerAscii(host);
    std::string normalized = list;
    for (char& ch : normalized) {
        if (ch == ',')
            ch = ' ';
    }
    std::istringstream entries(normalized);
    std::string entry;
    while (entries >> entry) {
        entry = LowerAscii(entry);
        if (entry == "*")
            return true;
        const size_t colon = entry.rfind(':');
        if (colon != std::string::npos && entry.find(':') == colon)
            entry = entry.substr(0, colon);  // a port in the entry is not compared
        if (!entry.empty() && entry[0] == '.')
            entry = entry.substr(1);
        if (target == entry)
            return true;
        if (target.size() > entry.size() &&
            target.compare(target.size() - entry.size(), entry.size(), entry) == 0 &&
            target[target.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

bool GetProxySettingsForUrl(const char* agent, const char* url, ProxyInfo* proxy, bool longOperation)
{
    (void)agent;
    (void)longOperation;
    *proxy = ProxyInfo();
    const std::string text = url ? url : "";
    const size_t scheme = text.find("://");
    const std::string protocol = scheme == std::string::npos ? "http" : LowerAscii(text.substr(0, scheme));
    std::string host = scheme == std::string::npos ? text : text.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.rfind('@') != std::string::npos)
        host = host.substr(host.rfind('@') + 1);
    host = host.substr(0, host.find(':'));

    if (const char* bypass = Env("no_proxy", "NO_PROXY")) {
        proxy->bypass_list = bypass;
        if (ProxyListMatch(host, bypass))
            return false;
    }
    const char* setting =
        protocol == "https" ? Env("https_proxy", "HTTPS_PROXY") : Env("http_proxy", "HTTP_PROXY");
    if (!setting)
        setting = Env("all_proxy", "ALL_PROXY");
    if (!setting)
        return false;
    const std::string bypassList = proxy->bypass_list;
    if (!ParseProxy(setting, proxy))
        return false;
    proxy->bypass_list = bypassList;
    return true;
}

}  // namespace talk_base
