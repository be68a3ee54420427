#include "media/common/MediaSettings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>

namespace mediacommon {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string libraryFolder(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

bool IniFile::load(const std::string& path)
{
    m_values.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            const size_t end = line.find(']');
            section = lower(trim(line.substr(1, end == std::string::npos ? std::string::npos : end - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = lower(trim(line.substr(0, eq)));
        // The first occurrence of a key counts, as with the profile functions.
        m_values.emplace(section + "\n" + key, trim(line.substr(eq + 1)));
    }
    return true;
}

std::string IniFile::value(const std::string& section, const std::string& key, const std::string& fallback,
                           size_t maxChars) const
{
    const auto it = m_values.find(lower(section) + "\n" + lower(key));
    const std::string& v = it == m_values.end() ? fallback : it->second;
    return v.substr(0, maxChars);
}

int32_t IniFile::number(const std::string& section, const std::string& key, const std::string& fallback,
                        size_t maxChars) const
{
    return decimal(value(section, key, fallback, maxChars));
}

int32_t decimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace mediacommon
