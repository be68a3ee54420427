// Memory, byte strings, number and text conversions, the random source, dynamic loading and the
// assertion handler. None of these needs the runtime to be initialised.
#include <dlfcn.h>
#include <errno.h>
#include <sys/random.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/VelkRuntime/KD/kd.h"

namespace {

// Writes `text` of `length` characters into `buffer` when it fits with its terminator in
// min(buflen, cap); the length, or -1.
KDssize PutNumberText(KDchar* buffer, KDsize buflen, KDsize cap, const char* text, int length)
{
    if (buflen == 0 || !buffer || length < 0)
        return -1;
    const KDsize room = buflen > cap ? cap : buflen;
    if (static_cast<KDsize>(length) + 1 > room)
        return -1;
    std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
    return length;
}

bool MatchWord(const char* s, const char* word)
{
    for (; *word; ++s, ++word) {
        if (std::tolower(static_cast<unsigned char>(*s)) != *word)
            return false;
    }
    return true;
}

char g_dlerror[1024];
std::mutex g_randMutex;
bool g_randSeeded = false;

}  // namespace

extern "C" {

void* kdMalloc(KDsize size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        kdSetError(KD_ENOMEM);
    return p;
}

void* kdCalloc(KDsize count, KDsize size)
{
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (!p)
        kdSetError(KD_ENOMEM);
    return p;
}

void* kdRealloc(void* ptr, KDsize size)
{
    void* p = std::realloc(ptr, size ? size : 1);
    if (!p)
        kdSetError(KD_ENOMEM);
    return p;
}

void kdFree(void* ptr)
{
    std::free(ptr);
}

void* kdMallocDebug(KDsize size, const KDchar*, KDint)
{
    return kdMalloc(size);
}

void* kdCallocDebug(KDsize count, KDsize size, const KDchar*, KDint)
{
    return kdCalloc(count, size);
}

void* kdReallocDebug(void* ptr, KDsize size, const KDchar*, KDint)
{
    return kdRealloc(ptr, size);
}

void* kdMemchr(const void* src, KDint byte, KDsize len)
{
    return const_cast<void*>(std::memchr(src, byte & 0xFF, len));
}

KDint kdMemcmp(const void* src1, const void* src2, KDsize len)
{
    return std::memcmp(src1, src2, len);
}

void* kdMemcpy(void* buf, const void* src, KDsize len)
{
    return std::memcpy(buf, src, len);
}

void* kdMemmove(void* buf, const void* src, KDsize len)
{
    return std::memmove(buf, src, len);
}

void* kdMemset(void* buf, KDint byte, KDsize len)
{
    return std::memset(buf, byte & 0xFF, len);
}

KDchar* kdStrchr(const KDchar* str, KDint ch)
{
    return const_cast<KDchar*>(std::strchr(str, static_cast<char>(ch & 0xFF)));
}

KDint kdStrcmp(const KDchar* str1, const KDchar* str2)
{
    return std::strcmp(str1, str2);
}

KDint kdStrncmp(const KDchar* str1, const KDchar* str2, KDsize maxlen)
{
    return std::strncmp(str1, str2, maxlen);
}

KDsize kdStrlen(const KDchar* str)
{
    return std::strlen(str);
}

KDsize kdStrnlen(const KDchar* str, KDsize maxlen)
{
    return strnlen(str, maxlen);
}

KDint kdStrcasecmp(const KDchar* str1, const KDchar* str2)
{
    return strcasecmp(str1, str2);
}

KDint kdStrncasecmp(const KDchar* str1, const KDchar* str2, KDsize maxlen)
{
    return strncasecmp(str1, str2, maxlen);
}

KDchar* kdStrstr(const KDchar* haystack, const KDchar* needle)
{
    return const_cast<KDchar*>(std::strstr(haystack, needle));
}

KDchar* kdStrcpy(KDchar* dst, const KDchar* src)
{
    return std::strcpy(dst, src);
}

KDchar* kdStrncpy(KDchar* dst, const KDchar* src, KDsize count)
{
    return std::strncpy(dst, src, count);
}

KDchar* kdStrcat(KDchar* dst, const KDchar* src)
{
    return std::strcat(dst, src);
}

KDchar* kdStrncat(KDchar* dst, const KDchar* src, KDsize count)
{
    return std::strncat(dst, src, count);
}

KDchar* kdStrdup(const KDchar* str)
{
    if (!str)
        return nullptr;
    const size_t len = std::strlen(str);
    auto* copy = static_cast<KDchar*>(kdMalloc(len + 1));
    if (copy)
        std::memcpy(copy, str, len + 1);
    return copy;
}

KDchar* kdStrdupDebug(const KDchar* str, const KDchar*, KDint)
{
    return kdStrdup(str);
}

KDchar* kdStrndup(const KDchar* str, KDsize maxlen)
{
    if (!str)
        return nullptr;
    const size_t len = strnlen(str, maxlen);
    auto* copy = static_cast<KDchar*>(kdMalloc(len + 1));
    if (copy) {
        std::memcpy(copy, str, len);
        copy[len] = '\0';
    }
    return copy;
}

KDchar* kdStrndupDebug(const KDchar* str, KDsize maxlen, const KDchar*, KDint)
{
    return kdStrndup(str, maxlen);
}

KDint kdStrcpy_s(KDchar* buf, KDsize buflen, const KDchar* src)
{
    if (!buf || !src || buflen == 0)
        return -1;
    const size_t len = strnlen(src, buflen);
    if (len >= buflen) {
        buf[0] = '\0';
        return -1;
    }
    std::memcpy(buf, src, len + 1);
    return 0;
}

KDint kdStrncpy_s(KDchar* buf, KDsize buflen, const KDchar* src, KDsize srclen)
{
    if (!buf || !src || buflen == 0 || srclen == 0)
        return -1;
    const size_t len = strnlen(src, srclen);
    if (len >= buflen) {
        buf[0] = '\0';
        return -1;
    }
    std::memcpy(buf, src, len);
    buf[len] = '\0';
    return 0;
}

KDint kdStrncat_s(KDchar* buf, KDsize buflen, const KDchar* src, KDsize srcmaxlen)
{
    if (!buf || buflen == 0)
        return -1;
    const size_t have = strnlen(buf, buflen);
    const size_t add = src ? strnlen(src, srcmaxlen) : 0;
    if (!src || have >= buflen || have + add >= buflen) {
        buf[0] = '\0';
        return -1;
    }
    std::memcpy(buf + have, src, add);
    buf[have + add] = '\0';
    return 0;
}

KDint kdStrtol(const KDchar* s, KDchar** endptr, KDint base)
{
    errno = 0;
    long long value = std::strtoll(s, endptr, base);
    if (value > INT32_MAX)
        value = INT32_MAX;
    else if (value < INT32_MIN)
        value = INT32_MIN;
    if (value == INT32_MAX || value == INT32_MIN)
        kdSetError(KD_ERANGE);
    return static_cast<KDint>(value);
}

KDuint kdStrtoul(const KDchar* s, KDchar** endptr, KDint base)
{
    const char* p = s;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    errno = 0;
    const unsigned long long raw = std::strtoull(s, endptr, base);
    const bool overflow = errno == ERANGE;
    // strtoull negates a "-" text; the magnitude decides whether the 32-bit value overflows.
    const unsigned long long magnitude = negative ? 0ULL - raw : raw;
    KDuint value;
    if (overflow || magnitude > 0xFFFFFFFFULL)
        value = 0xFFFFFFFFu;
    else
        value = negative ? 0u - static_cast<KDuint>(magnitude) : static_cast<KDuint>(magnitude);
    if (value == 0xFFFFFFFFu)
        kdSetError(KD_ERANGE);
    return value;
}

KDfloat32 kdStrtof(const KDchar* s, KDchar** endptr)
{
    const char* p = s;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    const char* word = p;
    bool negative = false;
    if (*word == '+' || *word == '-') {
        negative = *word == '-';
        ++word;
    }
    float value;
    const char* end = nullptr;
    if (MatchWord(word, "infinity")) {
        value = negative ? -HUGE_VALF : HUGE_VALF;
        end = word + 8;
    } else if (MatchWord(word, "inf")) {
        value = negative ? -HUGE_VALF : HUGE_VALF;
        end = word + 3;
    } else if (MatchWord(word, "nan")) {
        value = negative ? -std::nanf("") : std::nanf("");
        end = word + 3;
    } else {
        char* dend = nullptr;
        value = static_cast<float>(std::strtod(s, &dend));
        end = dend;
    }
    if (endptr)
        *endptr = const_cast<KDchar*>(end);
    const int cls = std::fpclassify(value);
    if (cls == FP_INFINITE || cls == FP_NAN || cls == FP_SUBNORMAL)
        kdSetError(KD_ERANGE);
    return value;
}

KDssize kdLtostr(KDchar* buffer, KDsize buflen, KDint number)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", number);
    return PutNumberText(buffer, buflen, 12, text, length);
}

KDssize kdUltostr(KDchar* buffer, KDsize buflen, KDuint number, KDint base)
{
    char text[16];
    const char* format = base == 8 ? "%o" : base == 16 ? "%x" : "%u";
    const int length = std::snprintf(text, sizeof text, format, number);
    return PutNumberText(buffer, buflen, 12, text, length);
}

KDssize kdFtostr(KDchar* buffer, KDsize buflen, KDfloat32 number)
{
    char text[40];
    int length;
    if (std::isnan(number))
        length = std::snprintf(text, sizeof text, "%snan", std::signbit(number) ? "-" : "");
    else if (std::isinf(number))
        length = std::snprintf(text, sizeof text, "%sinf", number < 0 ? "-" : "");
    else
        length = std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
    return PutNumberText(buffer, buflen, 16, text, length);
}

KDint kdAbs(KDint i)
{
    return i < 0 ? -i : i;
}

KDfloat32 __kdNaN(void)
{
    const KDuint32 bits = 0x7F800001u;
    KDfloat32 f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

KDfloat32 __kdInfinity(void)
{
    const KDuint32 bits = 0x7F800000u;
    KDfloat32 f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

const KDchar* kdGetLocale(void)
{
    return nullptr;
}

KDint kdCryptoRandom(KDuint8* buf, KDsize buflen)
{
    KDsize done = 0;
    while (done < buflen) {
        const ssize_t got = getrandom(buf + done, buflen - done, 0);
        if (got > 0) {
            done += static_cast<KDsize>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (done < buflen) {
        // The system source is unusable: fall back to the C library's generator.
        std::lock_guard<std::mutex> lock(g_randMutex);
        if (!g_randSeeded) {
            std::srand(static_cast<unsigned>(kdTime(nullptr) + static_cast<KDtime>(kdGetTimeUST())));
            g_randSeeded = true;
        }
        for (; done < buflen; ++done)
            buf[done] = static_cast<KDuint8>(std::rand() & 0xFF);
    }
    return 0;
}

void* kdDlopen(const KDchar* filename)
{
    return dlopen(filename, RTLD_NOW | RTLD_LOCAL);
}

void* kdDlsym(void* handle, const KDchar* symbol)
{
    return handle ? dlsym(handle, symbol) : nullptr;
}

KDint kdDlclose(void* handle)
{
    return handle && dlclose(handle) == 0 ? 0 : -1;
}

const KDchar* kdDlerror(void)
{
    const char* message = dlerror();
    if (!message || std::strlen(message) >= sizeof g_dlerror)
        g_dlerror[0] = '\0';
    else
        std::strcpy(g_dlerror, message);
    return g_dlerror;
}

void kdHandleAssertion(const KDchar* condition, const KDchar* filename, KDint linenumber)
{
    char text[2048];
    std::snprintf(text, sizeof text, "ASSERT: \"%s\" File: \"%s\" Line: %d", condition ? condition : "",
                  filename ? filename : "", linenumber);
    std::fprintf(stderr, "%s\n", text);
    kdExit(-1);
}

}  // extern "C"
