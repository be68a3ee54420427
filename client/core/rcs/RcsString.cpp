#include "client/core/rcs/RcsString.h"

#include "platform/win/CodePage.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <locale.h>

namespace Rcs {

namespace {

const char kNarrowBlanks[] = {'\t', '\n', '\v', '\f', '\r', ' '};
const wchar_t kWideBlanks[] = {L'\t', L'\n', L'\v', L'\f', L'\r', L' ', wchar_t(0xFEFF)};

template <typename S>
S Upper(S text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<typename S::value_type>(c - 'a' + 'A');
    return text;
}

template <typename S>
S Lower(S text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<typename S::value_type>(c - 'A' + 'a');
    return text;
}

template <typename C>
bool InSet(C c, const C* set, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (set[i] == c)
            return true;
    return false;
}

template <typename S, typename C>
S Left(const S& text, const C* set, size_t count)
{
    size_t n = 0;
    while (n < text.size() && InSet(text[n], set, count))
        ++n;
    return text.substr(n);
}

template <typename S, typename C>
S Right(const S& text, const C* set, size_t count)
{
    size_t n = text.size();
    while (n > 0 && InSet(text[n - 1], set, count))
        --n;
    return text.substr(0, n);
}

template <typename S>
S Replace(const S& text, const S& search, const S& replacement)
{
    if (search.empty())
        return text;
    S out = text;
    size_t pos = out.find(search);
    while (pos != S::npos) {
        out.replace(pos, search.size(), replacement);
        pos = out.find(search, pos + replacement.size());
    }
    return out;
}

template <typename S>
int32_t SplitText(const S& text, const S& separator, std::vector<S>& pieces)
{
    pieces.clear();
    if (text.empty())
        return 0;
    if (separator.empty()) {
        pieces.push_back(text);
        return 1;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t hit = text.find(separator, pos);
        if (hit == S::npos) {
            pieces.push_back(text.substr(pos));
            break;
        }
        pieces.push_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    return static_cast<int32_t>(pieces.size());
}

template <typename S>
bool Digits(const S& text)
{
    if (text.empty())
        return false;
    for (auto c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

template <typename S>
int32_t ParseInt(const S& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;  // saturate; keeps the sum bounded
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int32_t>(n);
}

// The "C" locale, so that numbers always use "." whatever the process locale.
locale_t CLocale()
{
    static locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

std::string ToUpper(const std::string& text)
{
    return Upper(text);
}
std::wstring ToUpper(const std::wstring& text)
{
    return Upper(text);
}
std::string ToLower(const std::string& text)
{
    return Lower(text);
}
std::wstring ToLower(const std::wstring& text)
{
    return Lower(text);
}

std::string& MakeUpper(std::string& text)
{
    return text = Upper(text);
}
std::wstring& MakeUpper(std::wstring& text)
{
    return text = Upper(text);
}
std::string& MakeLower(std::string& text)
{
    return text = Lower(text);
}
std::wstring& MakeLower(std::wstring& text)
{
    return text = Lower(text);
}

bool IsEqual(const std::string& a, const std::string& b, bool ignoreCase)
{
    return ignoreCase ? Upper(a) == Upper(b) : a == b;
}

bool IsEqual(const std::wstring& a, const std::wstring& b, bool ignoreCase)
{
    return ignoreCase ? Upper(a) == Upper(b) : a == b;
}

std::string TrimLeft(const std::string& text, const char* set, size_t count)
{
    return set ? Left(text, set, count) : Left(text, kNarrowBlanks, sizeof kNarrowBlanks);
}

std::wstring TrimLeft(const std::wstring& text, const wchar_t* set, size_t count)
{
    return set ? Left(text, set, count) : Left(text, kWideBlanks, sizeof kWideBlanks / sizeof kWideBlanks[0]);
}

std::string TrimRight(const std::string& text, const char* set, size_t count)
{
    return set ? Right(text, set, count) : Right(text, kNarrowBlanks, sizeof kNarrowBlanks);
}

std::wstring TrimRight(const std::wstring& text, const wchar_t* set, size_t count)
{
    return set ? Right(text, set, count)
               : Right(text, kWideBlanks, sizeof kWideBlanks / sizeof kWideBlanks[0]);
}

std::string Trim(const std::string& text, const char* set, size_t count)
{
    return TrimRight(TrimLeft(text, set, count), set, count);
}

std::wstring Trim(const std::wstring& text, const wchar_t* set, size_t count)
{
    return TrimRight(TrimLeft(text, set, count), set, count);
}

std::string TrimLeftOf(const std::string& text, const std::string& chars)
{
    return Left(text, chars.data(), chars.size());
}

std::wstring TrimLeftOf(const std::wstring& text, const std::wstring& chars)
{
    return Left(text, chars.data(), chars.size());
}

std::string TrimRightOf(const std::string& text, const std::string& chars)
{
    return Right(text, chars.data(), chars.size());
}

std::wstring TrimRightOf(const std::wstring& text, const std::wstring& chars)
{
    return Right(text, chars.data(), chars.size());
}

std::string TrimOf(const std::string& text, const std::string& chars)
{
    return TrimRightOf(TrimLeftOf(text, chars), chars);
}

std::wstring TrimOf(const std::wstring& text, const std::wstring& chars)
{
    return TrimRightOf(TrimLeftOf(text, chars), chars);
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement)
{
    return Replace(text, search, replacement);
}

std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    return Replace(text, search, replacement);
}

int32_t Split(const std::string& text, const std::string& separator, std::vector<std::string>& pieces)
{
    return SplitText(text, separator, pieces);
}

int32_t Split(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& pieces)
{
    return SplitText(text, separator, pieces);
}

bool IsDigits(const std::string& text)
{
    return Digits(text);
}
bool IsDigits(const std::wstring& text)
{
    return Digits(text);
}

int32_t StrToInt(const std::string& text)
{
    return ParseInt(text);
}
int32_t StrToInt(const std::wstring& text)
{
    return ParseInt(text);
}
int32_t StrToLong(const std::string& text)
{
    return StrToInt(text);
}
int32_t StrToLong(const std::wstring& text)
{
    return StrToInt(text);
}

double StrToDouble(const std::string& text)
{
    return ::strtod_l(text.c_str(), nullptr, CLocale());
}

double StrToDouble(const std::wstring& text)
{
    return StrToDouble(win::WideToMultiByte(text));
}

std::string IntToStr(int32_t value)
{
    char buffer[kSafeFormatSize];
    SafeFormat(buffer, "%d", value);
    return buffer;
}

std::string LongToStr(int32_t value)
{
    return IntToStr(value);
}

std::string DoubleToStr(double value)
{
    char buffer[kSafeFormatSize];
    const locale_t previous = ::uselocale(CLocale());
    SafeFormat(buffer, "%f", value);
    ::uselocale(previous);
    return TrimRightOf(buffer, "0");
}

int32_t FormatBoundedV(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    if (!format)
        return 0;
    if (std::vsnprintf(buffer, size, format, args) < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int32_t>(std::strlen(buffer));
}

int32_t FormatBoundedV(wchar_t* buffer, size_t size, const wchar_t* format, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = L'\0';
    if (!format)
        return 0;
    std::vswprintf(buffer, size, format, args);  // a cut leaves what fitted
    buffer[size - 1] = L'\0';
    return static_cast<int32_t>(std::wcslen(buffer));
}

int32_t SafeFormat(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t n = FormatBoundedV(buffer, kSafeFormatSize, format, args);
    va_end(args);
    return n;
}

int32_t SafeFormat(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t n = FormatBoundedV(buffer, kSafeFormatSize, format, args);
    va_end(args);
    return n;
}

std::wstring StrToWStr(const std::string& text)
{
    return win::MultiByteToWide(text);
}
std::string WStrToStr(const std::wstring& text)
{
    return win::WideToMultiByte(text);
}
std::wstring Utf8ToWStr(const std::string& text)
{
    return win::MultiByteToWide(text);
}
std::string WStrToUtf8(const std::wstring& text)
{
    return win::WideToMultiByte(text);
}
std::string StrToStr(const std::string& text)
{
    return text;
}
std::wstring WStrToWStr(const std::wstring& text)
{
    return text;
}

}  // namespace Rcs
