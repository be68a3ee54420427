#include "runtime/VelkKit/vkx.h"

#include "runtime/VelkKit/FStrBuilder.h"
#include "runtime/VelkRuntime/KD/kd.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

template <typename C>
C Lower(C ch)
{
    return ch >= C('A') && ch <= C('Z') ? C(ch + ('a' - 'A')) : ch;
}

template <typename C>
C Upper(C ch)
{
    return ch >= C('a') && ch <= C('z') ? C(ch - ('a' - 'A')) : ch;
}

template <typename C>
size_t Length(const C* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Compares as unsigned units after `map`.
template <typename C, typename U, typename Map>
int Compare(const C* a, const C* b, Map map)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        U x = U(map(*a)), y = U(map(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

template <typename C, typename Map>
int CopyMapped(C* dst, int size, const C* src, Map map)
{
    if (!src)
        return 0;
    const int need = int(Length(src)) + 1;
    if (!dst || size < need)
        return need;
    for (int i = 0; i < need; ++i)
        dst[i] = map(src[i]);
    return need;
}

template <typename C>
C* Find(const C* text, const C* pattern)
{
    if (!text || !pattern || !*pattern)
        return nullptr;
    const size_t n = Length(pattern);
    for (const C* p = text; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] == pattern[i])
            ++i;
        if (i == n)
            return const_cast<C*>(p);
    }
    return nullptr;
}

template <typename C>
C Same(C ch)
{
    return ch;
}

int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

template <typename C>
int PutText(C* dst, int size, const std::basic_string<C>& text, int need)
{
    if (dst && size >= need) {
        std::copy(text.begin(), text.end(), dst);
        dst[text.size()] = 0;
    }
    return need;
}

std::string CurrentDirectory()
{
    std::string dir(4096, '\0');
    while (!getcwd(&dir[0], dir.size())) {
        if (dir.size() > (1u << 20))
            return std::string();
        dir.resize(dir.size() * 2);
    }
    dir.resize(std::strlen(dir.c_str()));
    return dir;
}

std::atomic<VKX_TRACE_OUT_CALLBACK> g_trace{nullptr};
std::atomic<LogOne**> g_log{nullptr};

}  // namespace

namespace VelkKit {
namespace detail {

int Base64Decode(unsigned char* dst, int size, const char* text, int& needed)
{
    needed = 0;
    if (!text || !*text)
        return 0;
    const int len = int(std::strlen(text));
    if (len < 3) {
        needed = 1;
    } else {
        needed = (len / 4) * 3;
        if (text[len - 1] != '=')
            needed += 1;
        if (text[len - 2] == '=')
            needed -= 1;
    }
    if (needed < 1)
        needed = 1;
    if (!dst || size < needed)
        return -1;
    const int room = needed - 1;  // bytes that may be written before the terminator
    int written = 0;
    unsigned bits = 0;
    int nbits = 0;
    for (const char* p = text; *p && *p != '='; ++p) {
        int v = Base64Value(static_cast<unsigned char>(*p));
        if (v < 0)
            continue;
        bits = (bits << 6) | unsigned(v);
        nbits += 6;
        if (nbits >= 8) {
            nbits -= 8;
            if (written < room)
                dst[written++] = static_cast<unsigned char>((bits >> nbits) & 0xFF);
        }
    }
    dst[written] = 0;
    return written;
}

}  // namespace detail
}  // namespace VelkKit

extern "C" {

int vkxIsEmptyOrNullString(const char* text)
{
    return !text || !*text ? 1 : 0;
}

int vkxIsEmptyOrNullStringW(const wchar_t* text)
{
    return !text || !*text ? 1 : 0;
}

int vkxStrlen(const char* text)
{
    return text ? int(Length(text)) : 0;
}

int vkxStrlenW(const wchar_t* text)
{
    return text ? int(Length(text)) : 0;
}

int vkxStrcmp(const char* a, const char* b)
{
    return Compare<char, unsigned char>(a, b, Same<char>);
}

int vkxStrcmpW(const wchar_t* a, const wchar_t* b)
{
    return Compare<wchar_t, uint32_t>(a, b, Same<wchar_t>);
}

int vkxStricmp(const char* a, const char* b)
{
    return Compare<char, unsigned char>(a, b, Lower<char>);
}

int vkxStricmpW(const wchar_t* a, const wchar_t* b)
{
    return Compare<wchar_t, uint32_t>(a, b, Lower<wchar_t>);
}

int vkxStrcpy(char* dst, int size, const char* src)
{
    return CopyMapped(dst, size, src, Same<char>);
}

int vkxStrcpyW(wchar_t* dst, int size, const wchar_t* src)
{
    return CopyMapped(dst, size, src, Same<wchar_t>);
}

char* vkxStrrchr(const char* text, int ch)
{
    return text ? const_cast<char*>(std::strrchr(text, ch)) : nullptr;
}

int vkxToLower(int ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch;
}

int vkxToUpper(int ch)
{
    return ch >= 'a' && ch <= 'z' ? ch - ('a' - 'A') : ch;
}

wchar_t vkxToLowerW(wchar_t ch)
{
    return Lower(ch);
}

wchar_t vkxToUpperW(wchar_t ch)
{
    return Upper(ch);
}

char* vkxToLowerStr(char* text)
{
    for (char* p = text; p && *p; ++p)
        *p = Lower(*p);
    return text;
}

char* vkxToUpperStr(char* text)
{
    for (char* p = text; p && *p; ++p)
        *p = Upper(*p);
    return text;
}

wchar_t* vkxToLowerStrW(wchar_t* text)
{
    for (wchar_t* p = text; p && *p; ++p)
        *p = Lower(*p);
    return text;
}

wchar_t* vkxToUpperStrW(wchar_t* text)
{
    for (wchar_t* p = text; p && *p; ++p)
        *p = Upper(*p);
    return text;
}

int vkxGetLowerStr(char* dst, int size, const char* src)
{
    return CopyMapped(dst, size, src, Lower<char>);
}

int vkxGetUpperStr(char* dst, int size, const char* src)
{
    return CopyMapped(dst, size, src, Upper<char>);
}

int vkxGetLowerStrW(wchar_t* dst, int size, const wchar_t* src)
{
    return CopyMapped(dst, size, src, Lower<wchar_t>);
}

int vkxGetUpperStrW(wchar_t* dst, int size, const wchar_t* src)
{
    return CopyMapped(dst, size, src, Upper<wchar_t>);
}

char* vkxStrstr(const char* text, const char* pattern)
{
    return Find(text, pattern);
}

wchar_t* vkxStrstrW(const wchar_t* text, const wchar_t* pattern)
{
    return Find(text, pattern);
}

int vkxUtf8ToUnicodeW(wchar_t* dst, int size, const char* utf8)
{
    if (!utf8)
        return 0;
    const std::wstring wide = VelkKit::FStrBuilder::Utf8ToUnicodeW(utf8);
    return PutText(dst, size, wide, int(wide.size()) + 1);
}

int vkxBase64Encode(char* dst, int size, const void* bytes, int count)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!bytes || count <= 0)
        return 0;
    const int need = (count + 2) / 3 * 4 + 1;
    if (!dst || size < need)
        return need;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    char* out = dst;
    for (int i = 0; i < count; i += 3) {
        const int left = count - i;
        const unsigned v = unsigned(in[i]) << 16 | (left > 1 ? unsigned(in[i + 1]) << 8 : 0) |
                           (left > 2 ? unsigned(in[i + 2]) : 0);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = left > 2 ? kAlphabet[v & 63] : '=';
    }
    *out = 0;
    return need;
}

int vkxBase64Decode(void* dst, int size, const char* text)
{
    int needed = 0;
    VelkKit::detail::Base64Decode(static_cast<unsigned char*>(dst), size, text, needed);
    return needed;
}

int vkxCreateGuid(char* dst, int size, const char* separator, int braces)
{
    const int seplen = separator ? (*separator ? int(std::strlen(separator)) : 1) : 0;
    const int need = 32 + 4 * seplen + (braces ? 2 : 0) + 1;
    if (!dst || size < need)
        return need;
    unsigned char g[16];
    kdCryptoRandom(g, sizeof g);
    g[6] = static_cast<unsigned char>((g[6] & 0x0F) | 0x40);  // version 4 (random)
    g[8] = static_cast<unsigned char>((g[8] & 0x3F) | 0x80);  // variant 1
    const unsigned data1 = unsigned(g[0]) << 24 | unsigned(g[1]) << 16 | unsigned(g[2]) << 8 | g[3];
    char groups[5][16];
    std::snprintf(groups[0], sizeof groups[0], "%08X", data1);
    std::snprintf(groups[1], sizeof groups[1], "%04X", unsigned(g[4]) << 8 | g[5]);
    std::snprintf(groups[2], sizeof groups[2], "%04X", unsigned(g[6]) << 8 | g[7]);
    std::snprintf(groups[3], sizeof groups[3], "%02X%02X", g[8], g[9]);
    std::snprintf(groups[4], sizeof groups[4], "%02X%02X%02X%02X%02X%02X", g[10], g[11], g[12], g[13], g[14],
                  g[15]);
    std::memset(dst, 0, size_t(need));
    std::string text = braces ? "{" : "";
    for (int i = 0; i < 5; ++i) {
        if (i && separator)
            text += separator;
        text += groups[i];
    }
    if (braces)
        text += "}";
    std::memcpy(dst, text.c_str(), text.size() + 1 <= size_t(need) ? text.size() + 1 : size_t(need));
    return need;
}

int vkxGetCurrentDirectory(char* dst, int size)
{
    const std::string dir = CurrentDirectory() + "/";
    return PutText(dst, size, dir, int(dir.size()) + 1);
}

int vkxGetCurrentDirectoryW(wchar_t* dst, int size)
{
    const std::wstring dir = VelkKit::FStrBuilder::Utf8ToUnicodeW(CurrentDirectory());
    return PutText(dst, size, dir, int(dir.size()) + 2);
}

int vkxGetTimeStamp(char* dst, int size)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(kdTime(nullptr) - 315936000LL));
    return PutText(dst, size, std::string(text), int(std::strlen(text)) + 1);
}

VKX_TRACE_OUT_CALLBACK vkxSetTraceOutCallBack(VKX_TRACE_OUT_CALLBACK callback)
{
    g_trace = callback;
    return callback;
}

LogOne** vkxSetLogOneHandle(LogOne** handle)
{
    g_log = handle;
    return handle;
}

}  // extern "C"
