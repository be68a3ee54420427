// The formatter behind kdSnprintfKHR and its siblings. It reads the format itself and hands each
// directive, with its resolved width and precision, to the C library for exactly one argument, so
// the argument types follow this runtime's rules ("h" 16-bit, "ll" 64-bit, "<KD_NULL>" for a null
// string, "nan"/"inf" for every floating conversion). The result is the length of the complete
// output, as C99 vsnprintf returns it; the buffer gets at most size - 1 characters and a
// terminator, and nothing past it is touched.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/VelkRuntime/KD/kd.h"

namespace {

class Output
{
public:
    Output(char* buf, size_t size) : m_buf(buf), m_size(size) {}

    void Put(const char* text, size_t length)
    {
        if (m_buf && m_size > 0 && m_count < m_size - 1) {
            const size_t room = m_size - 1 - m_count;
            std::memcpy(m_buf + m_count, text, length < room ? length : room);
        }
        m_count += length;
    }

    void PutChar(char c) { Put(&c, 1); }

    // Formats one directive with the C library straight into the remaining room when it fits,
    // through a temporary buffer otherwise.
    template <typename T>
    void Format(const std::string& directive, T value)
    {
        char local[128];
        const int n = std::snprintf(local, sizeof local, directive.c_str(), value);
        if (n < 0)
            return;
        if (static_cast<size_t>(n) < sizeof local) {
            Put(local, static_cast<size_t>(n));
            return;
        }
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(&big[0], big.size(), directive.c_str(), value);
        Put(big.data(), static_cast<size_t>(n));
    }

    size_t Count() const { return m_count; }

    void Terminate()
    {
        if (m_buf && m_size > 0)
            m_buf[m_count < m_size - 1 ? m_count : m_size - 1] = '\0';
    }

private:
    char* m_buf;
    size_t m_size;
    size_t m_count = 0;
};

bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

KDint FormatInto(char* buf, size_t size, const char* format, va_list ap)
{
    Output out(buf, size);
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out.PutChar(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.PutChar('%');
            p += 2;
            continue;
        }
        // A directive: flags, width, precision, length, conversion.
        ++p;
        std::string flags;
        while (IsFlag(*p))
            flags += *p++;
        std::string width;
        if (*p == '*') {
            int w = va_arg(ap, int);
            if (w < 0) {
                flags += '-';
                w = -w;
            }
            width = std::to_string(w);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                width += *p++;
        }
        std::string precision;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                const int prec = va_arg(ap, int);
                if (prec >= 0)
                    precision = "." + std::to_string(prec);
                ++p;
            } else {
                precision = ".";
                while (*p >= '0' && *p <= '9')
                    precision += *p++;
            }
        }
        int length = 0;  // 0 none, 1 "h", 2 "l", 3 "ll"
        if (*p == 'h') {
            length = 1;
            ++p;
        } else if (*p == 'l') {
            length = 2;
            ++p;
            if (*p == 'l') {
                length = 3;
                ++p;
            }
        }
        const char conversion = *p;
        if (!conversion)
            break;
        const std::string head = "%" + flags + width + precision;
        switch (conversion) {
            case 'd':
            case 'i':
                if (length == 1)
                    out.Format(head + "hd", static_cast<short>(va_arg(ap, int)));
                else if (length == 3)
                    out.Format(head + "lld", va_arg(ap, long long));
                else if (length == 2)
                    out.Format(head + "ld", va_arg(ap, long));
                else
                    out.Format(head + "d", va_arg(ap, int));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                if (length == 1)
                    out.Format(head + "h" + conversion, static_cast<unsigned short>(va_arg(ap, unsigned)));
                else if (length == 3)
                    out.Format(head + "ll" + conversion, va_arg(ap, unsigned long long));
                else if (length == 2)
                    out.Format(head + "l" + conversion, va_arg(ap, unsigned long));
                else
                    out.Format(head + conversion, va_arg(ap, unsigned));
                break;
            case 'c':
                out.Format(head + "c", va_arg(ap, int));
                break;
            case 'p':
                out.Format(head + "p", va_arg(ap, void*));
                break;
            case 's': {
                const char* s = va_arg(ap, const char*);
                out.Format(head + "s", s ? s : "<KD_NULL>");
                break;
            }
            case 'n': {
                int* where = va_arg(ap, int*);
                if (where)
                    *where = static_cast<int>(out.Count());
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G': {
                const double value = va_arg(ap, double);
                if (std::isnan(value) || std::isinf(value)) {
                    std::string text = std::signbit(value) ? "-" : "";
                    text += std::isnan(value) ? "nan" : "inf";
                    std::string textFlags;
                    for (char f : flags) {
                        if (f == '-')
                            textFlags += f;
                    }
                    out.Format("%" + textFlags + width + "s", text.c_str());
                } else {
                    out.Format(head + conversion, value);
                }
                break;
            }
            default:
                // Not a conversion: the directive prints nothing and the character is ordinary text.
                out.PutChar(conversion);
                break;
        }
        ++p;
    }
    out.Terminate();
    return static_cast<KDint>(out.Count());
}

}  // namespace

extern "C" {

KDint kdVsnprintfKHR(KDchar* buf, KDsize bufsize, const KDchar* format, KDVaListKHR ap)
{
    if (!format)
        return -1;
    return FormatInto(buf, bufsize, format, ap);
}

KDint kdSnprintfKHR(KDchar* buf, KDsize bufsize, const KDchar* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const KDint n = kdVsnprintfKHR(buf, bufsize, format, ap);
    va_end(ap);
    return n;
}

KDint kdVsprintfKHR(KDchar* buf, const KDchar* format, KDVaListKHR ap)
{
    if (!format)
        return -1;
    return FormatInto(buf, static_cast<size_t>(-1) / 2, format, ap);
}

KDint kdSprintfKHR(KDchar* buf, const KDchar* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const KDint n = kdVsprintfKHR(buf, format, ap);
    va_end(ap);
    return n;
}

KDint kdVprintfKHR(const KDchar* format, KDVaListKHR ap)
{
    if (!format)
        return -1;
    va_list measure;
    va_copy(measure, ap);
    const KDint n = FormatInto(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0)
        return n;
    auto* text = static_cast<char*>(kdMalloc(static_cast<size_t>(n) + 1));
    if (!text)
        return -1;
    FormatInto(text, static_cast<size_t>(n) + 1, format, ap);
    std::fwrite(text, 1, static_cast<size_t>(n), stdout);
    std::fflush(stdout);
    kdFree(text);
    return n;
}

KDint kdPrintfKHR(const KDchar* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const KDint n = kdVprintfKHR(format, ap);
    va_end(ap);
    return n;
}

KDint kdColorPrintfKHR(KDint, KDint, const KDchar* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const KDint n = kdVprintfKHR(format, ap);
    va_end(ap);
    return n;
}

KDint kdLogMessagefKHR(const KDchar* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const KDint n = format ? FormatInto(nullptr, 0, format, ap) : -1;
    va_end(ap);
    return n;
}

KDint kdSscanfKHR(const KDchar*, const KDchar*, ...)
{
    return -1;
}

KDint kdVsscanfKHR(const KDchar*, const KDchar*, KDVaListKHR)
{
    return -1;
}

}  // extern "C"
