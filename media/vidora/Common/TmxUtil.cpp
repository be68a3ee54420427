/*
 * Works on plain byte arrays, C strings and CPUID registers, keeping no state between calls and
 * allocating nothing. The byte search relies on the ascending order the sort produces, so an
 * unsorted array has to be sorted first. The number parsers stop at the first non-digit and clamp
 * instead of wrapping; they skip no leading spaces, so " 5" gives 0.
 */
#include "media/vidora/Common/TmxUtil.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

void TmxSortBytes(uint8_t* bytes, int length)
{
    if (!bytes || length < 2)
        return;
    // A pass carries the largest remaining byte to `end`, so the next one can stop one place
    // earlier. 3, 1, 2 becomes 1, 2, 3 in the first pass; the second swaps nothing and ends the
    // sort.
    for (int end = length - 1; end > 0; --end) {
        bool swapped = false;
        for (int i = 0; i < end; ++i) {
            if (bytes[i] > bytes[i + 1]) {
                const uint8_t t = bytes[i];
                bytes[i] = bytes[i + 1];
                bytes[i + 1] = t;
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

int TmxBytesContain(const uint8_t* bytes, int count, uint8_t value)
{
    int low = 0;
    // A count of 0 makes `high` -1, so the loop is not entered and the answer is 0.
    int high = count - 1;
    while (bytes && low <= high) {
        const int mid = low + (high - low) / 2;
        if (bytes[mid] == value)
            return 1;
        if (bytes[mid] < value)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return 0;
}

uint32_t TmxCpuFeatures()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return 0;
    const unsigned maxLeaf = a;
    char vendor[13];
    // CPUID leaf 0 spreads the vendor name over EBX, EDX, ECX in that order, hence b, d, c.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = 0;
    uint32_t flags = 0;
    if (maxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        if (d & (1u << 23))
            flags |= kTmxCpuMmx;
        if (d & (1u << 25))
            flags |= kTmxCpuMmxExt | kTmxCpuSse;
        if (d & (1u << 26))
            flags |= kTmxCpuSse2;
        if (c & (1u << 0))
            flags |= kTmxCpuSse3;
        if (c & (1u << 9))
            flags |= kTmxCpuSsse3;
        if (c & (1u << 19))
            flags |= kTmxCpuSse41;
        if (c & (1u << 20))
            flags |= kTmxCpuSse42;
        const unsigned familyBits = (a >> 8) & 0xF;
        unsigned family = familyBits;
        if (familyBits == 15)
            family += (a >> 20) & 0xFF;
        // The extended model supplies the upper four bits: a model field of 0xC with an extended
        // model of 1 gives 0x1C, the 28 tested below.
        unsigned model = (a >> 4) & 0xF;
        if (familyBits == 6 || familyBits == 15)
            model |= ((a >> 16) & 0xF) << 4;
        if (std::strcmp(vendor, "GenuineIntel") == 0 && family == 6 && model == 28)
            flags |= kTmxCpuAtom;
    }
    __cpuid(0x80000000, a, b, c, d);
    // Leaf 0x80000000 answers the highest extended leaf, so 0x80000001 is read only where it
    // exists.
    if (a > 0x80000000) {
        __cpuid(0x80000001, a, b, c, d);
        if (d & (1u << 23))
            flags |= kTmxCpuMmx;
        if (d & (1u << 22))
            flags |= kTmxCpuMmxExt;
        if (d & (1u << 31))
            flags |= kTmx3DNow;
        if (d & (1u << 30))
            flags |= kTmx3DNowExt;
    }
    return flags;
#else
    return 0;
#endif
}

int32_t TmxAtoi(const char* text)
{
    if (!text)
        return 0;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    // The magnitude is capped just above the range, so it never overflows.
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // The cap is one above the largest int32_t because its negative is still in range:
        // "-2147483648" converts exactly, while "2147483648" ends as 2147483647.
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return value > 2147483647LL ? 2147483647 : static_cast<int32_t>(value);
}

uint32_t TmxAtou(const char* text)
{
    if (!text)
        return 0;
    if (*text == '+')
        ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = static_cast<unsigned>(*text - '0');
        // Tested before multiplying, as a wrapped value could not be recognised afterwards.
        // 0x19999999 is 429496729; times 10 plus 5 is 4294967295, the largest uint32_t, so a last
        // digit of 6 or more would wrap.
        if (value > 0x19999999u || (value == 0x19999999u && digit >= 6))
            return 0xFFFFFFFFu;
        value = value * 10 + digit;
    }
    return value;
}

uint64_t TmxAtou64(const char* text)
{
    if (!text)
        return 0;
    if (*text == '+')
        ++text;
    // The largest uint64_t divided by 10; the same digit test applies, since that maximum also
    // ends in 5.
    constexpr uint64_t kLimit = 0x1999999999999999ull;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = static_cast<unsigned>(*text - '0');
        if (value > kLimit || (value == kLimit && digit >= 6))
            return ~0ull;
        value = value * 10 + digit;
    }
    return value;
}

char* TmxStrLower(char* text)
{
    for (char* p = text; p && *p; ++p) {
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    }
    return text;
}

char* TmxStrLowerCopy(char* destination, const char* text, int size)
{
    if (!text || size < 1 || !destination)
        return destination;
    int i = 0;
    // Stops one short of `size` to leave room for the terminator: "ABCD" with size 4 becomes
    // "abc".
    for (; i < size - 1 && text[i]; ++i) {
        const char c = text[i];
        destination[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    destination[i] = 0;
    return destination;
}

char* TmxUrlForLog(char* out, size_t size, const char* url)
{
    if (!out || size == 0)
        return out;
    size_t n = 0;
    if (url) {
        const size_t end = std::strcspn(url, "?#");
        // The smaller of the part before '?' or '#' and the room left beside the terminator:
        // "a/b?c" with size 3 gives "a/".
        n = end < size - 1 ? end : size - 1;
        std::memcpy(out, url, n);
    }
    out[n] = 0;
    return out;
}
