/*
 * Supplies the streaming client with text primitives that accept null input, number readers, a
 * small scanner, and hex and Base64 decoders for configuration data. The skip functions cut a
 * buffer in place by writing terminators into it, so a caller can walk a message by line and token
 * without copying. The number readers report through `end` where they stopped, and StrScan relies
 * on that: an end that has not moved means a failed conversion. Copies and decoded blocks belong
 * to the caller, who hands them back through StreamerRelease.
 */
#include "media/vidora/Protocol/Rtsp/streamer_common.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxCodecTable.h"

#include <time.h>

#include <cstdarg>
#include <cstring>

namespace {

// The terminator counts as a line end, which stops the skip loops on a last line without CR or LF.
bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int Base64Value(char c)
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

}  // namespace

void StreamerRelease(void* block)
{
    AmrClose(block);
}

// A missing cursor or end counts as no room. With 4 bytes of room, "abcd" stores "abc" and a NUL
// and returns true. The cursor is left on that terminator, so the next append overwrites it.
bool StrAppendBounded(char** cursor, char* end, const char* text)
{
    if (!cursor || !*cursor || !end)
        return true;
    char* p = *cursor;
    if (text) {
        while (*text && end - p > 1)
            *p++ = *text++;
    }
    // A cursor already at `end` has no byte left for a terminator, so nothing is written.
    if (p < end)
        *p = '\0';
    *cursor = p;
    return text && *text;
}

char* StrSkipLine(char* p, bool cut)
{
    if (!p)
        return nullptr;
    while (!IsLineEnd(*p))
        ++p;
    if (*p == '\0')
        return p;
    if (cut)
        *p++ = '\0';
    // A run of line ends is taken as one: in "a\r\n\r\nb" the result points at "b", so a blank
    // line is not reported as an empty one.
    while (*p == '\r' || *p == '\n')
        ++p;
    return p;
}

char* StrSkipToken(char* p, const char* delimiters, bool cut)
{
    if (!p)
        return nullptr;
    if (!delimiters)
        delimiters = "";
    while (!IsLineEnd(*p) && !std::strchr(delimiters, *p))
        ++p;
    // A line end is neither cut nor passed, even when `cut` is set, so a search that finds no
    // delimiter stays on its line.
    if (*p == '\0' || IsLineEnd(*p))
        return p;
    if (cut)
        *p++ = '\0';
    // strchr also finds the NUL that ends the delimiter set; without the test of *p this loop
    // would run past the end of the text.
    while (*p && std::strchr(delimiters, *p))
        ++p;
    return p;
}

int StrNCaseCmp(const char* a, const char* b, size_t n)
{
    // Two nulls are equal and a null sorts before a text; StrCmp and StrNCmp keep the same order.
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    for (size_t i = 0; i < n; ++i) {
        const char x = Fold(a[i]);
        const char y = Fold(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) - static_cast<unsigned char>(y);
        if (x == '\0')
            return 0;
    }
    return 0;
}

int StrCmp(const char* a, const char* b)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return std::strcmp(a, b);
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return std::strncmp(a, b, n);
}

bool StrStarts(const char* text, const char* prefix)
{
    return text && prefix && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StrStartsCase(const char* text, const char* prefix)
{
    return text && prefix && StrNCaseCmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* StrFind(const char* text, const char* needle)
{
    return text && needle ? std::strstr(text, needle) : nullptr;
}

const char* StrFindChar(const char* text, char c)
{
    return text ? std::strchr(text, c) : nullptr;
}

size_t StrLength(const char* text)
{
    return text ? std::strlen(text) : 0;
}

char* StrDupN(const char* text, size_t n)
{
    if (!text)
        return nullptr;
    size_t length = 0;
    // The limit is tested before the byte is read, so `text` may be an unterminated slice of n
    // bytes.
    while (length < n && text[length])
        ++length;
    char* copy = static_cast<char*>(TmxMalloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* StrDup(const char* text)
{
    return StrDupN(text, StrLength(text));
}

// A null `text` clears the target. The copy is made before the old string goes, so `text` may
// point into *target, and a failed allocation leaves the old value in place.
bool StrReplace(char** target, const char* text)
{
    if (!target)
        return false;
    char* copy = StrDup(text);
    if (text && !copy)
        return false;
    StreamerRelease(*target);
    *target = copy;
    return true;
}

uint32_t StrReadMs(const char* p, const char** end)
{
    uint64_t value = 0;
    if (p) {
        while (*p >= '0' && *p <= '9') {
            // Digits past the limit are read but not added, so `end` still lands behind the number
            // and the multiplication by 1000 below fits 64 bits.
            if (value < 0xFFFFFFFFull)
                value = value * 10 + static_cast<uint64_t>(*p - '0');
            ++p;
        }
        value *= 1000;
        if (*p == '.') {
            ++p;
            // "12.5" is 12000 plus 5 * 100, so 12500. In "1.2345" the scale has reached 0 at the
            // last digit, which is passed over, giving 1234.
            uint64_t scale = 100;
            while (*p >= '0' && *p <= '9') {
                if (scale > 0) {
                    value += static_cast<uint64_t>(*p - '0') * scale;
                    scale /= 10;
                }
                ++p;
            }
        }
    }
    if (end)
        *end = p;
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// Clamps to 2147483647 on either side of zero, so the negation fits. A lone sign is consumed and
// reads as 0; StrScan therefore looks for a digit before it calls this.
int32_t StrReadSigned(const char* p, const char** end)
{
    int64_t value = 0;
    bool negative = false;
    if (p) {
        if (*p == '-' || *p == '+')
            negative = *p++ == '-';
        while (*p >= '0' && *p <= '9') {
            if (value <= 0x7FFFFFFF)
                value = value * 10 + (*p - '0');
            ++p;
        }
    }
    if (end)
        *end = p;
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int32_t>(negative ? -value : value);
}

uint32_t StrReadUnsigned(const char* p, const char** end)
{
    uint64_t value = 0;
    if (p) {
        // A minus is not accepted: "-5" reads as 0 with `end` still on the minus.
        if (*p == '+')
            ++p;
        while (*p >= '0' && *p <= '9') {
            if (value <= 0xFFFFFFFFull)
                value = value * 10 + static_cast<uint64_t>(*p - '0');
            ++p;
        }
    }
    if (end)
        *end = p;
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

uint32_t StrReadHex(const char* p, const char** end)
{
    uint64_t value = 0;
    if (p) {
        // The prefix is skipped only before a hex digit: "0x1F" gives 31, while "0xZ" gives 0 and
        // stops at the x.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0)
            p += 2;
        for (int digit; (digit = HexValue(*p)) >= 0; ++p) {
            if (value <= 0xFFFFFFFFull)
                value = value * 16 + static_cast<uint64_t>(digit);
        }
    }
    if (end)
        *end = p;
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// "8000-8001" scanned with "%hu-%hu" returns 2. Literals, spaces included, must match exactly, and
// text left behind the format is ignored. Outputs from the failed conversion onwards are not
// written, so the count must be checked before they are used.
int StrScan(const char* text, const char* format, ...)
{
    if (!text || !format)
        return 0;
    va_list args;
    va_start(args, format);
    int made = 0;
    const char* p = text;
    while (*format) {
        if (*format != '%') {
            if (*p != *format)
                break;
            ++p;
            ++format;
            continue;
        }
        ++format;
        bool half = false;
        if (*format == 'h') {
            half = true;
            ++format;
        }
        const char conversion = *format++;
        const char* end = p;
        // %hu goes through the signed reader and keeps the low 16 bits: 70000 stores 4464 and "-1"
        // stores 65535.
        if (conversion == 'd' || (conversion == 'u' && half)) {
            const bool sign = *p == '-' || *p == '+';
            if (!((p[sign ? 1 : 0] >= '0' && p[sign ? 1 : 0] <= '9')))
                break;
            const int32_t value = StrReadSigned(p, &end);
            if (half && conversion == 'd')
                *va_arg(args, int16_t*) = static_cast<int16_t>(value);
            else if (half)
                *va_arg(args, uint16_t*) = static_cast<uint16_t>(value);
            else
                *va_arg(args, int32_t*) = value;
        } else if (conversion == 'u' || conversion == 'f') {
            const uint32_t value = conversion == 'u' ? StrReadUnsigned(p, &end) : StrReadMs(p, &end);
            if (end == p || (conversion == 'u' && *p == '+' && end == p + 1))
                break;
            *va_arg(args, uint32_t*) = value;
        } else if (conversion == 'x') {
            const uint32_t value = StrReadHex(p, &end);
            if (end == p)
                break;
            if (half)
                *va_arg(args, uint16_t*) = static_cast<uint16_t>(value);
            else
                *va_arg(args, uint32_t*) = value;
        } else {
            break;
        }
        if (end == p)
            break;
        p = end;
        ++made;
    }
    va_end(args);
    return made;
}

// The monotonic clock does not jump when the wall clock is set. The 32-bit result wraps after
// about 49.7 days, so measure intervals by unsigned subtraction, not by comparing two readings.
uint32_t StreamerClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint8_t* StreamerHexDecode(const char* text, size_t textLength, int32_t* length)
{
    if (length)
        *length = 0;
    if (!text || textLength == 0)
        return nullptr;
    // Rounds up for an odd digit count: "ABC" gives the two bytes AB and C0.
    const size_t bytes = (textLength + 1) / 2;
    auto* out = static_cast<uint8_t*>(TmxMallocPadded(bytes));
    if (!out)
        return nullptr;
    for (size_t i = 0; i < bytes; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = 2 * i + 1 < textLength ? HexValue(text[2 * i + 1]) : 0;
        out[i] = static_cast<uint8_t>((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
    }
    if (length)
        *length = static_cast<int32_t>(bytes);
    return out;
}

size_t StreamerBase64Bound(size_t textLength)
{
    // The extra 3 covers an incomplete last group: 6 characters give a bound of 6 and decode to 4
    // bytes.
    return textLength / 4 * 3 + 3;
}

size_t StreamerBase64Decode(const char* text, size_t textLength, uint8_t* out, size_t capacity)
{
    if (!text || !out)
        return 0;
    uint32_t bits = 0;
    int count = 0;
    size_t written = 0;
    for (size_t i = 0; i < textLength && text[i]; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0)
            continue;
        // At most 12 bits are pending, so older ones can fall off the top. For "TWFu", T (19) and
        // W (22) make 1238; shifted right by 4 that is 77, the letter M.
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // Bytes beyond the capacity are dropped while the scan goes on, so the result counts
            // what was stored, not what the text holds.
            if (written < capacity)
                out[written++] = static_cast<uint8_t>(bits >> count);
        }
    }
    return written;
}
