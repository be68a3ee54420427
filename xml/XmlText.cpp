// Escaping and decoding of XML text.
#include "xml/XmlText.h"

#include <cstdlib>
#include <cstring>

namespace mirelxml {

namespace {

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Length of the reference starting at text[0] == '&' (through its ';'), or 0 when the bytes do
// not form one: a letter, '#', '_' or ':', then letters, digits, '_', ':', '-' or '.', then ';'.
size_t ReferenceLength(const char* text, size_t len)
{
    size_t i = 1;
    if (i >= len) {
        return 0;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(IsAsciiLetter(c) || c == '#' || c == '_' || c == ':')) {
        return 0;
    }
    for (++i; i < len; ++i) {
        c = static_cast<unsigned char>(text[i]);
        if (c == ';') {
            return i + 1;
        }
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == ':' || c == '-' || c == '.')) {
            return 0;
        }
    }
    return 0;
}

void AppendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the character reference at text[0] == '&', text[1] == '#'. Returns the bytes consumed
// (through the ';') and appends the character, or returns 0 when it is not decoded: no ';' within
// 7 characters after "&#", value 0 (also no digits), a negative value, a surrogate (U+D800 to
// U+DFFF, which has no UTF-8 form) or one above U+10FFFF.
size_t DecodeCharRef(std::string& out, const char* text, size_t len)
{
    size_t semi = 0;
    for (size_t i = 2; i < len && i <= 9; ++i) {
        if (text[i] == ';') {
            semi = i;
            break;
        }
    }
    if (semi == 0) {
        return 0;
    }
    char buf[10];
    int base = 10;
    size_t from = 2;
    if (text[2] == 'x') {
        base = 16;
        from = 3;
    }
    const size_t n = semi - from;
    std::memcpy(buf, text + from, n);
    buf[n] = '\0';
    const long value = std::strtol(buf, nullptr, base);
    if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    AppendUtf8(out, static_cast<unsigned long>(value));
    return semi + 1;
}

}  // namespace

namespace {

// Bytes that escaping replaces: 1 always, 2 only with the quotes flag.
struct EscapeClasses
{
    unsigned char of[256] = {};
    constexpr EscapeClasses()
    {
        of[static_cast<unsigned char>('<')] = 1;
        of[static_cast<unsigned char>('>')] = 1;
        of[static_cast<unsigned char>('&')] = 1;
        of[static_cast<unsigned char>('\'')] = 2;
        of[static_cast<unsigned char>('"')] = 2;
    }
};

constexpr EscapeClasses kEscapeClasses{};

}  // namespace

size_t PlainLength(const char* text, size_t len, int flags)
{
    const unsigned char mask = (flags & 0x100) != 0 ? 3 : 1;
    size_t i = 0;
    while (i < len && !(kEscapeClasses.of[static_cast<unsigned char>(text[i])] & mask)) {
        ++i;
    }
    return i;
}

void AppendEscaped(std::string& out, const char* text, size_t len, int flags)
{
    const bool keepRefs = (flags & 0x8) != 0;
    size_t i = 0;
    while (i < len) {
        // Runs of bytes that need no escape are copied at once.
        const size_t run = i + PlainLength(text + i, len - i, flags);
        if (run > i) {
            out.append(text + i, run - i);
            i = run;
            if (i == len) {
                break;
            }
        }
        const char c = text[i];
        switch (c) {
            case '<':
                out.append("&lt;", 4);
                break;
            case '>':
                out.append("&gt;", 4);
                break;
            case '&':
                if (keepRefs) {
                    const size_t ref = ReferenceLength(text + i, len - i);
                    if (ref != 0) {
                        out.append(text + i, ref);
                        i += ref;
                        continue;
                    }
                }
                out.append("&amp;", 5);
                break;
            case '\'':
                out.append("&apos;", 6);
                break;
            default:  // the double quote
                out.append("&quot;", 6);
                break;
        }
        ++i;
    }
}

std::string EscapeText(const char* text, size_t len, int flags)
{
    std::string out;
    out.reserve(len + len / 10 + 7);
    AppendEscaped(out, text, len, flags);
    return out;
}

void AppendUnescaped(std::string& out, const char* text, size_t len)
{
    size_t i = 0;
    while (i < len) {
        const char* amp = static_cast<const char*>(std::memchr(text + i, '&', len - i));
        if (amp == nullptr) {
            out.append(text + i, len - i);
            return;
        }
        const size_t at = static_cast<size_t>(amp - text);
        out.append(text + i, at - i);
        i = at;
        const size_t rest = len - i;
        const char* p = text + i;
        size_t used = 0;
        if (rest > 1 && p[1] == '#') {
            used = DecodeCharRef(out, p, rest);
        } else if (rest >= 4 && std::memcmp(p, "&lt;", 4) == 0) {
            out += '<';
            used = 4;
        } else if (rest >= 4 && std::memcmp(p, "&gt;", 4) == 0) {
            out += '>';
            used = 4;
        } else if (rest >= 5 && std::memcmp(p, "&amp;", 5) == 0) {
            out += '&';
            used = 5;
        } else if (rest >= 6 && std::memcmp(p, "&apos;", 6) == 0) {
            out += '\'';
            used = 6;
        } else if (rest >= 6 && std::memcmp(p, "&quot;", 6) == 0) {
            out += '"';
            used = 6;
        }
        if (used == 0) {
            out += '&';
            used = 1;
        }
        i += used;
    }
}

std::string UnescapeText(const char* text, size_t len)
{
    std::string out;
    out.reserve(len);
    AppendUnescaped(out, text, len);
    return out;
}

void AppendCData(std::string& out, const char* text, size_t len)
{
    out.append("<![CDATA[", 9);
    size_t i = 0;
    while (i < len) {
        if (i + 3 <= len && text[i] == ']' && text[i + 1] == ']' && text[i + 2] == '>') {
            out.append("]]]]><![CDATA[>", 15);
            i += 3;
        } else {
            out += text[i];
            ++i;
        }
    }
    out.append("]]>", 3);
}

std::string WrapCData(const char* text, size_t len)
{
    std::string out;
    out.reserve(len + 12);
    AppendCData(out, text, len);
    return out;
}

}  // namespace mirelxml
