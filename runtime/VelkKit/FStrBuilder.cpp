/*
 * Maps case, converts between text encodings, splits, trims and searches strings, and makes random
 * texts and time stamps. The encoding conversions meet at wide code points: UTF-8 and UTF-16 are
 * coded by hand, while the locale code page goes through iconv with UTF-8 as the step between.
 * Malformed UTF-8 and unpaired surrogates turn into U+FFFD, whereas an iconv failure empties the
 * whole text. No object state is kept; the random methods draw from the process-wide sequence of
 * rand().
 */
#include "runtime/VelkKit/FStrBuilder.h"

#include "runtime/VelkKit/vkx.h"

#include <iconv.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace VelkKit {

namespace {

const char kBlanks[] = " \t\r\n";
// Contains all of kBlanks, so by default a blank also separates tokens in SplitStr.
const char kDelimiters[] = " \t\r\n,;";
const char* kLocaleCodec = "GB18030";

// Works on its own copy, one byte at a time, so the length stays the same; FindStrNoCase relies on
// that.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(vkxToLower(c));
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(vkxToUpper(c));
    return text;
}

std::wstring LowerW(std::wstring text)
{
    for (wchar_t& c : text)
        c = vkxToLowerW(c);
    return text;
}

std::wstring UpperW(std::wstring text)
{
    for (wchar_t& c : text)
        c = vkxToUpperW(c);
    return text;
}

// The lead byte carries the length mark and the top bits, each further byte six more: U+20AC gives
// E2 82 AC. The range is not checked here; EncodeUtf8 replaces surrogates and values above
// 0x10FFFF beforehand.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Code points of a UTF-8 text; each invalid byte becomes U+FFFD.
std::wstring DecodeUtf8(const std::string& in)
{
    // Smallest code point allowed for each number of continuation bytes; a smaller value is an
    // overlong form and is rejected, such as C0 80 for zero.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            out += wchar_t(c);
            ++i;
            continue;
        }
        // The lead byte's high bits give the number of continuation bytes; 0 marks a byte that
        // cannot start a sequence, such as a stray 0x82.
        const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        uint32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // The last continuation byte must lie inside the text, so a sequence cut off at the end is
        // invalid and nothing is read past it.
        bool ok = extra > 0 && i + size_t(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += wchar_t(0xFFFD);
            // Only one byte is skipped, so decoding picks up again at the next possible lead byte:
            // "E2 41" gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out += wchar_t(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(const std::wstring& in)
{
    std::string out;
    for (wchar_t w : in) {
        uint32_t cp = uint32_t(w);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

// Zero-terminated UTF-16LE bytes to code points (surrogate pairs joined).
std::wstring DecodeUtf16Bytes(const std::string& bytes)
{
    std::wstring out;
    // Needs two bytes per unit, so a single odd byte at the end is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            uint32_t low = uint8_t(bytes[i + 2]) | uint32_t(uint8_t(bytes[i + 3])) << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                out += wchar_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Together with the loop's own step this passes all four bytes of the pair.
                i += 2;
                continue;
            }
        }
        out += wchar_t(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
}

std::string EncodeUtf16Bytes(const std::wstring& wide)
{
    std::string out;
    auto put = [&out](uint32_t unit) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    };
    for (wchar_t w : wide) {
        uint32_t cp = uint32_t(w);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // The reverse of the joining in DecodeUtf16Bytes: 0x1F600 leaves 0xF600, which splits
            // into D83D and DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp > 0xFFFF ? 0xFFFD : cp);
        }
    }
    // The zero unit is written even for an empty text, so the result is at least two bytes long.
    put(0);
    return out;
}

// Converts with iconv; an empty text when any byte cannot be converted.
bool Iconv(const char* to, const char* from, const std::string& in, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    // The descriptor must reach iconv_close on every path below, which is why errors leave the
    // loop with break and do not return.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    std::string buffer(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &buffer[0];
    size_t dstLeft = buffer.size();
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                // iconv has already moved src and dst past what it converted, so the loop resumes
                // there. The offset is taken before the resize because growing may move the buffer
                // and leave dst dangling.
                const size_t used = size_t(dst - buffer.data());
                buffer.resize(buffer.size() * 2);
                dst = &buffer[used];
                dstLeft = buffer.size() - used;
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (ok)
        out.assign(buffer.data(), size_t(dst - buffer.data()));
    return ok;
}

std::wstring FromLocale(const std::string& locale)
{
    std::string utf8;
    // UTF-8 as the middle form keeps wchar_t, whose layout depends on the platform, away from
    // iconv.
    if (!Iconv("UTF-8", kLocaleCodec, locale, utf8))
        return std::wstring();
    return DecodeUtf8(utf8);
}

std::string ToLocale(const std::wstring& wide)
{
    std::string out;
    if (!Iconv(kLocaleCodec, "UTF-8", EncodeUtf8(wide), out))
        return std::string();
    return out;
}

long ToLong(const char* text)
{
    // Leading white space is skipped and reading stops at the first other character: "12abc" gives
    // 12 and "abc" gives 0.
    return std::strtol(text, nullptr, 10);
}

char RandomLetter()
{
    const bool upper = FStrBuilder::GetRandom(2) == 1;
    // GetRandom(26) is 0 to 25, so the sum stays between the first and last letter of the chosen
    // case.
    return char((upper ? 'A' : 'a') + FStrBuilder::GetRandom(26));
}

}  // namespace

std::string FStrBuilder::GetLowerString(const char* text)
{
    // The test comes first because a std::string must not be built from a null pointer.
    return text ? Lower(text) : std::string();
}

std::string FStrBuilder::GetLowerString(const std::string& text)
{
    return Lower(text);
}

std::wstring FStrBuilder::GetLowerString(const wchar_t* text)
{
    return text ? LowerW(text) : std::wstring();
}

std::wstring FStrBuilder::GetLowerString(const std::wstring& text)
{
    return LowerW(text);
}

std::string FStrBuilder::GetUpperString(const char* text)
{
    return text ? Upper(text) : std::string();
}

std::string FStrBuilder::GetUpperString(const std::string& text)
{
    return Upper(text);
}

std::wstring FStrBuilder::GetUpperString(const wchar_t* text)
{
    return text ? UpperW(text) : std::wstring();
}

std::wstring FStrBuilder::GetUpperString(const std::wstring& text)
{
    return UpperW(text);
}

std::wstring FStrBuilder::Utf8ToUnicodeW(const std::string& utf8)
{
    return DecodeUtf8(utf8);
}

std::string FStrBuilder::UnicodeToUtf8(const std::wstring& wide)
{
    return EncodeUtf8(wide);
}

std::string FStrBuilder::UnicodeToUtf8(const std::string& utf16)
{
    return EncodeUtf8(DecodeUtf16Bytes(utf16));
}

std::wstring FStrBuilder::LocaleToUnicodeW(const std::string& locale)
{
    return FromLocale(locale);
}

std::string FStrBuilder::UnicodeToLocale(const std::wstring& wide)
{
    return ToLocale(wide);
}

std::string FStrBuilder::UnicodeToLocale(const std::string& utf16)
{
    return ToLocale(DecodeUtf16Bytes(utf16));
}

std::string FStrBuilder::LocaleToUtf8(const std::string& locale)
{
    return EncodeUtf8(FromLocale(locale));
}

std::string FStrBuilder::Utf8ToLocale(const std::string& utf8)
{
    // Decoding first replaces invalid bytes with U+FFFD, so iconv is handed well-formed UTF-8.
    return ToLocale(DecodeUtf8(utf8));
}

std::string FStrBuilder::Utf8ToUnicodeA(const std::string& utf8)
{
    return EncodeUtf16Bytes(DecodeUtf8(utf8));
}

std::string FStrBuilder::LocaleToUnicodeA(const std::string& locale)
{
    // An empty or unconvertible text gives just the terminator, so the result's size is 2, not 0.
    return EncodeUtf16Bytes(FromLocale(locale));
}

std::string FStrBuilder::IntToStr(int value)
{
    return std::to_string(value);
}

int FStrBuilder::StrToInt(int& value, const std::string& text)
{
    if (text.empty())
        return 0;
    // The return value tells only that the text was not empty: "abc" sets 0 and still returns 1.
    value = int(ToLong(text.c_str()));
    return 1;
}

int FStrBuilder::StrToInt(const std::string& text)
{
    return int(ToLong(text.c_str()));
}

int FStrBuilder::StrToInt(const char* text)
{
    return text ? int(ToLong(text)) : 0;
}

int FStrBuilder::StrToInt(const char* text, int def)
{
    // The default stands in for null alone; an empty text gives 0.
    return text ? int(ToLong(text)) : def;
}

int FStrBuilder::SplitStr(std::vector<std::string>& tokens, const std::string& text, const char* delimiters,
                          const char* blanks)
{
    const char* delims = delimiters ? delimiters : kDelimiters;
    const char* spaces = blanks ? blanks : kBlanks;
    // Cleared before the text is read, so `text` must not be an element of `tokens`.
    tokens.clear();
    if (text.empty())
        return 0;
    size_t start = text.find_first_not_of(spaces);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(delims, start);
        // Blanks before the delimiter are passed here, so with the default sets "a , b" has one
        // separator and gives two tokens.
        size_t next = end == std::string::npos ? std::string::npos : text.find_first_not_of(spaces, end);
        std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t last = token.find_last_not_of(spaces);
        token.erase(last == std::string::npos ? 0 : last + 1);
        tokens.push_back(token);
        if (next == std::string::npos)
            break;
        // At most one delimiter is consumed per round, so "a,,b" gives "a", an empty token and
        // "b".
        if (std::strchr(delims, text[next]))
            ++next;
        start = text.find_first_not_of(spaces, next);
        // Reached when nothing but blanks follows a delimiter: "a, b," gives "a", "b" and an empty
        // token. Trailing blanks alone end the loop at the break above and add none.
        if (start == std::string::npos)
            tokens.push_back(std::string());
    }
    return int(tokens.size());
}

std::vector<std::string> FStrBuilder::SplitStr(const std::string& text, const char* delimiters,
                                               const char* blanks)
{
    std::vector<std::string> tokens;
    SplitStr(tokens, text, delimiters, blanks);
    return tokens;
}

std::string FStrBuilder::TrimStr(const std::string& text, const char* left, const char* right)
{
    const char* l = left ? left : kBlanks;
    const char* r = right ? right : kBlanks;
    const size_t begin = text.find_first_not_of(l);
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.size();
    while (end > begin && text[end - 1] == '\0')
        --end;
    // strchr also finds the terminator of its set, so without the second test a zero character
    // inside the text would count as one to trim.
    while (end > begin && std::strchr(r, text[end - 1]) && text[end - 1] != '\0')
        --end;
    return text.substr(begin, end - begin);
}

std::string FStrBuilder::DeleteSpaces(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0')
            out += c;
    return out;
}

std::string FStrBuilder::StrReplace(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern matches at every position without moving `pos`, so the loop would never
    // end.
    if (from.empty())
        return text;
    std::string out;
    size_t pos = 0;
    for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, pos)) {
        out.append(text, pos, hit - pos);
        out += to;
        // The search goes on behind the match and never looks at inserted text: replacing "aa" by
        // "b" in "aaa" gives "ba".
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string FStrBuilder::WrapLine(const std::string& text, int width)
{
    if (width <= 0)
        return text + "\r\n";
    std::string out;
    // "abcde" with width 2 gives "ab", "cd" and "e", each with its line break; an empty text gives
    // nothing.
    for (size_t pos = 0; pos < text.size(); pos += size_t(width)) {
        out.append(text, pos, size_t(width));
        out += "\r\n";
    }
    return out;
}

std::string FStrBuilder::TrimBracket(const std::string& text)
{
    const size_t lt = text.find('<');
    const size_t gt = text.find('>');
    // Both brackets are required, even where a ";" would end the part: "Bob <x;y>" gives "x", and
    // a text without ">" gives an empty result.
    if (lt == std::string::npos || gt == std::string::npos)
        return std::string();
    const size_t semi = text.find(';');
    const size_t end = semi != std::string::npos && semi < gt ? semi : gt;
    if (end < lt)
        return text.substr(lt + 1);
    return text.substr(lt + 1, end - lt - 1);
}

int FStrBuilder::FindStr(const std::string& text, const std::string& pattern, int from, int limit)
{
    const size_t pos = text.find(pattern, from < 0 ? 0 : size_t(from));
    if (pos == std::string::npos)
        return -1;
    if (limit == -1)
        return int(pos);
    // Compares the position of the match's last character: "bc" in "abcabc" is at 1 and ends at 2,
    // so limit 2 returns 1 and limit 1 returns -1. Testing the first match is enough, as later
    // ones end further on.
    return long(pos) + long(pattern.size()) - 1 <= long(limit) ? int(pos) : -1;
}

int FStrBuilder::FindStrNoCase(const std::string& text, const std::string& pattern, int from, int limit)
{
    // The position found in the lowered copy also holds in the original, since lowering keeps the
    // length.
    return FindStr(Lower(text), Lower(pattern), from, limit);
}

const char* FStrBuilder::StrGetLine(const char* text, std::string& line, const char* separator)
{
    // Emptied before the text is read, so `text` must not point into `line`.
    line.clear();
    if (!text || !separator)
        return nullptr;
    const char* hit = vkxStrstr(text, separator);
    if (!hit) {
        line = text;
        return nullptr;
    }
    line.assign(text, size_t(hit - text));
    return hit + std::strlen(separator);
}

int FStrBuilder::StrGetLine(const std::string& text, int position, std::string& line,
                            const std::string& separator)
{
    line.clear();
    if (position > int(text.size()))
        return -1;
    const int start = position < 0 ? 0 : position;
    // An empty separator counts as not found, so the rest of the text becomes the line.
    const int hit = separator.empty() ? -1 : FindStr(text, separator, start, -1);
    if (hit < 0) {
        line = text.substr(size_t(start));
        return -1;
    }
    line = text.substr(size_t(start), size_t(hit - start));
    const int behind = hit + int(separator.size());
    // A caller handles the line before testing for -1, as the last line comes with it. For
    // "a\nb\n" the calls give "a" with 2, then "b" with -1; the final separator starts no further
    // empty line.
    return behind >= int(text.size()) ? -1 : behind;
}

std::string FStrBuilder::GetSubStr(const std::string& text, const std::string& begin, const std::string& end)
{
    const size_t b = text.find(begin);
    const size_t e = end.empty() ? text.size() : text.find_last_of(end);
    if (b == std::string::npos || e == std::string::npos || b >= e)
        return std::string();
    // Assumes that `e` is the last character of the closing text: in "<b>hi</b>" with "<b>" and
    // "</b>", 8 - 0 - 3 - 4 + 1 = 2 characters, "hi". With an empty `end` the count is one too
    // large, and substr clips it.
    const long count = long(e) - long(b) - long(begin.size()) - long(end.size()) + 1;
    const size_t from = b + begin.size();
    if (from > text.size())
        return std::string();
    if (count < 0)
        return text.substr(from);
    return text.substr(from, size_t(count));
}

int FStrBuilder::GetRandom(int n)
{
    // The result lies between 0 and n - 1; the test also keeps a zero away from the division.
    return n > 0 ? std::rand() % n : 0;
}

std::string FStrBuilder::GetLtrRandomStr(int length)
{
    std::string out;
    for (int i = 0; i < length; ++i)
        out += RandomLetter();
    return out;
}

std::string FStrBuilder::GetNumRandomStr(int length)
{
    std::string out;
    for (int i = 0; i < length; ++i)
        out += char('0' + GetRandom(10));
    return out;
}

std::string FStrBuilder::GetMixRandomStr(int length)
{
    std::string out;
    // The first draw chooses between digit and letter with about equal chance, so a given digit
    // turns up more often than a given letter.
    for (int i = 0; i < length; ++i)
        out += GetRandom(2) != 0 ? char('0' + GetRandom(10)) : RandomLetter();
    return out;
}

std::string FStrBuilder::GetTimeStamp()
{
    // Unix time 1700000000 becomes "1384064000". The cast to 32 bits wraps larger values, and ten
    // digits at most fit the buffer.
    const int64_t now = int64_t(std::time(nullptr)) - 315936000LL;
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(uint32_t(now)));
    return text;
}

}  // namespace VelkKit
