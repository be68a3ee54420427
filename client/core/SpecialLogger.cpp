/*
 * Writes printf-style text to an append-only file through plain open, write and close calls.
 * WriteFormat and WriteLine both end in WriteV, which opens the file on first need, lets a
 * SafeFormatter fill the shared g_buffer and hands the bytes to WriteAll. The descriptor m_fd is
 * the one sign of an open file: -1 means closed, and the next write then tries to open the path
 * again. SetPath must therefore come before the first write, since an empty path cannot be opened.
 * Failures to open or write are not reported to the caller of a write.
 */
#include "client/core/SpecialLogger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eLum {
namespace {

char g_buffer[10240];

// A printf subset that is safe inside a signal handler: no locale, no allocation, no lock, only
// the caller's buffer. Conversions d i u x X o p s c and %%, flags "-0+ #", a width and a
// precision (digits or *), lengths hh h l ll z j t. Anything else is copied as it stands.
class SafeFormatter
{
public:
    // Keeps the caller's buffer without owning it. Run appends from m_length and never sets it
    // back to 0, so each text needs a new formatter.
    SafeFormatter(char* out, size_t capacity) : m_out(out), m_capacity(capacity) {}

    // Walks the format once, copying plain characters and taking one argument for each conversion
    // and each "*". The result is the number of characters stored, without the ending zero; unlike
    // snprintf it does not tell how long an uncut text would have been.
    size_t Run(const char* format, va_list args)
    {
        va_list ap;
        // Works on a copy, so that the caller's argument list is not moved on and stays the
        // caller's to end.
        va_copy(ap, args);
        for (const char* p = format; *p; ++p) {
            if (*p != '%') {
                Put(*p);
                continue;
            }
            // Remembers the percent sign, so that an unknown conversion can be copied whole, flags
            // and width included.
            const char* start = p++;
            bool left = false, zero = false, plus = false, space = false, alt = false;
            // Flags may come in any order and repeat. A zero is a flag only here, before the
            // width: "%05d" gives the zero flag and width 5, while "%10d" gives width 10.
            for (;; ++p) {
                if (*p == '-')
                    left = true;
                else if (*p == '0')
                    zero = true;
                else if (*p == '+')
                    plus = true;
                else if (*p == ' ')
                    space = true;
                else if (*p == '#')
                    alt = true;
                else
                    break;
            }
            int width = 0;
            if (*p == '*') {
                width = va_arg(ap, int);
                if (width < 0) {
                    left = true;
                    width = -width;
                }
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    width = width * 10 + (*p++ - '0');
            }
            // -1 stands for no precision, which differs from 0: "%.d" and "%.0d" both give 0. A
            // negative value from "*" stays negative and so counts as not given.
            int precision = -1;
            if (*p == '.') {
                ++p;
                precision = 0;
                if (*p == '*') {
                    precision = va_arg(ap, int);
                    ++p;
                } else {
                    while (*p >= '0' && *p <= '9')
                        precision = precision * 10 + (*p++ - '0');
                }
            }
            int length = 0;  // -2 hh, -1 h, 0 int, 1 long, 2 long long, 3 size_t/intmax/ptrdiff
            if (*p == 'h') {
                length = -1;
                if (*++p == 'h') {
                    length = -2;
                    ++p;
                }
            } else if (*p == 'l') {
                length = 1;
                if (*++p == 'l') {
                    length = 2;
                    ++p;
                }
            } else if (*p == 'z' || *p == 'j' || *p == 't') {
                length = 3;
                ++p;
            }
            const char conversion = *p;
            switch (conversion) {
                case 'd':
                case 'i': {
                    long long value;
                    // An argument must be fetched with the type it was passed as, or the ones
                    // after it are misread. char and short arrive promoted to int, so h and hh
                    // read an int and narrow it afterwards: "%hhd" of 300 prints 44.
                    if (length >= 2)
                        value = va_arg(ap, long long);
                    else if (length == 1)
                        value = va_arg(ap, long);
                    else
                        value = va_arg(ap, int);
                    if (length == -1)
                        value = static_cast<short>(value);
                    else if (length == -2)
                        value = static_cast<signed char>(value);
                    const bool negative = value < 0;
                    // Negates in unsigned arithmetic, because the lowest long long has no positive
                    // counterpart and negating it as signed would overflow.
                    const unsigned long long magnitude = negative
                                                             ? 0ull - static_cast<unsigned long long>(value)
                                                             : static_cast<unsigned long long>(value);
                    // The sign travels as a prefix, so that Number can put zero padding behind it.
                    // A plus flag wins over a space flag.
                    const char* sign = negative ? "-" : plus ? "+" : space ? " " : "";
                    Number(magnitude, 10, false, sign, width, precision, left, zero);
                    break;
                }
                case 'u':
                case 'x':
                case 'X':
                case 'o': {
                    unsigned long long value;
                    if (length >= 2)
                        value = va_arg(ap, unsigned long long);
                    else if (length == 1)
                        value = va_arg(ap, unsigned long);
                    else
                        value = va_arg(ap, unsigned int);
                    // Narrowing drops the bits that promotion added: "%hhx" of -1 prints ff, not
                    // ffffffff.
                    if (length == -1)
                        value = static_cast<unsigned short>(value);
                    else if (length == -2)
                        value = static_cast<unsigned char>(value);
                    const unsigned base = conversion == 'o' ? 8 : conversion == 'u' ? 10 : 16;
                    const char* prefix = "";
                    // As in printf, a zero value gets no 0x. The octal prefix is passed for zero
                    // too, and Number drops it when the digits already start with 0.
                    if (alt && value != 0 && base == 16)
                        prefix = conversion == 'X' ? "0X" : "0x";
                    else if (alt && base == 8)
                        prefix = "0";
                    Number(value, base, conversion == 'X', prefix, width, precision, left, zero);
                    break;
                }
                case 'p': {
                    const void* pointer = va_arg(ap, void*);
                    if (!pointer)
                        Text("(nil)", -1, width, left);
                    else
                        Number(reinterpret_cast<uintptr_t>(pointer), 16, false, "0x", width, -1, left, false);
                    break;
                }
                case 's': {
                    // A null text prints as "(null)" and is cut by the precision like any other
                    // text.
                    const char* text = va_arg(ap, const char*);
                    Text(text ? text : "(null)", precision, width, left);
                    break;
                }
                // Put is called directly, so that a zero character is stored and counted too; Text
                // would stop at it.
                case 'c': {
                    const char c[2] = {static_cast<char>(va_arg(ap, int)), 0};
                    if (!left)
                        Pad(' ', width - 1);
                    Put(c[0]);
                    if (left)
                        Pad(' ', width - 1);
                    break;
                }
                case '%':
                    Put('%');
                    break;
                default:
                    // Not a conversion of this subset: copy it and go on after it.
                    for (const char* q = start; q <= p && *q; ++q)
                        Put(*q);
                    // The format ended inside a conversion, so p stands on its ending zero.
                    // Stepping back lets the loop's own step land there again and stop, instead of
                    // reading past the end: "100%" comes out as "100%".
                    if (!*p)
                        --p;
                    break;
            }
        }
        va_end(ap);
        // Put leaves m_length at most at m_capacity - 1, so the ending zero has room.
        if (m_capacity > 0)
            m_out[m_length] = '\0';
        return m_length;
    }

private:
    void Put(char c)
    {
        // Keeps one byte free for the ending zero and silently drops what does not fit: 10,240
        // bytes hold 10,239 characters.
        if (m_length + 1 < m_capacity)
            m_out[m_length++] = c;
    }

    void Pad(char c, int count)
    {
        // A count of zero or less writes nothing, so callers pass width minus length without
        // checking it.
        for (int i = 0; i < count; ++i)
            Put(c);
    }

    void Text(const char* text, int precision, int width, bool left)
    {
        int length = 0;
        while (text[length] && (precision < 0 || length < precision))
            ++length;
        if (!left)
            Pad(' ', width - length);
        for (int i = 0; i < length; ++i)
            Put(text[i]);
        if (left)
            Pad(' ', width - length);
    }

    void Number(unsigned long long value, unsigned base, bool upper, const char* prefix, int width,
                int precision, bool left, bool zero)
    {
        // 32 places are enough: the longest case, a 64-bit value in octal, has 22 digits.
        char digits[32];
        int count = 0;
        const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        while (value != 0) {
            // Digits are gathered from the lowest up and written out backwards at the end.
            digits[count++] = set[value % base];
            value /= base;
        }
        // "%.0d" of 0 prints no digit, as printf does; "%#o" keeps its leading zero.
        if (count == 0 && precision != 0)
            digits[count++] = '0';
        int prefixLength = 0;
        while (prefix[prefixLength])
            ++prefixLength;
        if (base == 8 && prefixLength == 1 && count > 0 && digits[count - 1] == '0')
            prefixLength = 0;
        // The precision is a minimum number of digits, filled with zeros that count towards the
        // width. "%8.3d" of -5 has a prefix of 1, 2 zeros and 1 digit, so body is 4 and 4 spaces
        // go in front: "    -005".
        const int zeros = precision > count ? precision - count : 0;
        const int body = prefixLength + zeros + count;
        // As in printf, the zero flag gives way to left alignment and to a precision.
        const bool padZero = zero && !left && precision < 0;
        if (!left && !padZero)
            Pad(' ', width - body);
        for (int i = 0; i < prefixLength; ++i)
            Put(prefix[i]);
        // Zero padding comes after the prefix, so "%06d" of -42 gives -00042 and not 000-42.
        if (padZero)
            Pad('0', width - body);
        Pad('0', zeros);
        while (count > 0)
            Put(digits[--count]);
        if (left)
            Pad(' ', width - body);
    }

    char* m_out;
    size_t m_capacity;
    size_t m_length = 0;
};

// One write call may take only part of the data, so the rest is sent in further calls. An error or
// a zero result ends the loop and leaves the remainder unwritten.
void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace

SpecialLogger::~SpecialLogger()
{
    Close();
}

void SpecialLogger::SetPath(const char* path)
{
    if (m_fd >= 0 && m_path[0])
        Close();
    // A null path is stored as an empty one, which Open refuses. The new file is not opened here
    // but by Open or the next write.
    std::snprintf(m_path, sizeof(m_path), "%s", path ? path : "");
}

bool SpecialLogger::Open()
{
    Close();
    if (!m_path[0])
        return false;
    // Appending keeps what the file already holds. Programs started by this process do not inherit
    // the descriptor, and a newly created file can be read and written by its owner only.
    m_fd = ::open(m_path, O_WRONLY | O_CREAT | O_APPEND | O_DSYNC | O_CLOEXEC, 0600);
    return m_fd >= 0;
}

void SpecialLogger::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Resetting the descriptor makes a second Close harmless, so Open and the destructor call
        // it without asking, and a number the system may give to another file is not closed by
        // mistake.
        m_fd = -1;
    }
}

void SpecialLogger::WriteV(const char* format, va_list args, bool newLine)
{
    if (m_fd < 0 && !Open())
        return;
    // Formatted without the C library's printf, which may lock or allocate: this runs in the
    // crash handler too.
    const size_t length = SafeFormatter(g_buffer, sizeof(g_buffer)).Run(format, args);
    WriteAll(m_fd, g_buffer, length);
    // The line end is written on its own and not through the buffer, so a line cut to fit still
    // gets it.
    if (newLine)
        WriteAll(m_fd, "\r\n", 2);
}

void SpecialLogger::WriteFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, false);
    va_end(args);
}

void SpecialLogger::WriteLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, true);
    va_end(args);
}

}  // namespace eLum
