// Bounded string copies, number conversions, formatted output, broken-down time and lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/VelkRuntime/KD/kd.h"

namespace {

// Hides a format from the compiler's printf checks, for formats that are odd on purpose.
__attribute__((noinline)) const char* Odd(const char* format)
{
    return format;
}

TEST(VelkStrings, BoundedCopies)
{
    // Four bytes hold three characters and the terminator. "abc" fits exactly; "abcd" would need
    // five, and the result is then an empty string, not a shortened one.
    char buf[4];
    EXPECT_EQ(0, kdStrcpy_s(buf, sizeof buf, "abc"));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(-1, kdStrcpy_s(buf, sizeof buf, "abcd"));
    EXPECT_STREQ("", buf);
    // The overflow above emptied the buffer, so it gets known text again. A zero size or a null
    // source is refused before anything is written, unlike an overflow, which clears the target.
    std::strcpy(buf, "xy");
    EXPECT_EQ(-1, kdStrcpy_s(buf, 0, "a"));
    EXPECT_EQ(-1, kdStrcpy_s(buf, sizeof buf, nullptr));
    EXPECT_STREQ("xy", buf);  // untouched

    // The count limits how much of the source is taken: 3 of 6 characters plus the terminator fill
    // the buffer. A count of 0 is refused and leaves the old text, while a count of 4 needs five
    // bytes and clears it.
    EXPECT_EQ(0, kdStrncpy_s(buf, sizeof buf, "abcdef", 3));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(-1, kdStrncpy_s(buf, sizeof buf, "abcdef", 0));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(-1, kdStrncpy_s(buf, sizeof buf, "abcdef", 4));
    EXPECT_STREQ("", buf);

    // 2 old characters, 3 new ones and the terminator use all 6 bytes. One more character does not
    // fit, and the failure wipes the text that was already there too.
    char cat[6] = "ab";
    EXPECT_EQ(0, kdStrncat_s(cat, sizeof cat, "cdefg", 3));
    EXPECT_STREQ("abcde", cat);
    EXPECT_EQ(-1, kdStrncat_s(cat, sizeof cat, "x", 1));
    EXPECT_STREQ("", cat);
}

// Results are clamped to 32 bits. KD_ERANGE is also set when the text is exactly a limit, such as
// 2147483647, so the code alone does not prove an overflow. The consumed length includes leading
// blanks: 2 blanks and "-42" make 5. A clamped number is still consumed to its last digit, and
// text without digits consumes nothing.
TEST(VelkStrings, StrtolAndStrtoulRangeRules)
{
    struct Case
    {
        const char* text;
        KDint value;
        bool range;
        size_t consumed;
    };
    const Case cases[] = {
        {"  -42xyz", -42, false, 5},
        {"2147483647", INT32_MAX, true, 10},
        {"2147483648", INT32_MAX, true, 10},
        {"-2147483648", INT32_MIN, true, 11},
        {"-99999999999", INT32_MIN, true, 12},
        {"abc", 0, false, 0},
        {"+17", 17, false, 3},
    };
    for (const Case& c : cases) {
        // Clearing the code for each row keeps a KD_ERANGE from the row before from showing up in
        // a row that expects none.
        kdSetError(0);
        char* end = nullptr;
        EXPECT_EQ(c.value, kdStrtol(c.text, &end, 10)) << c.text;
        EXPECT_EQ(c.range, kdGetError() == KD_ERANGE) << c.text;
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.text)) << c.text;
    }
    kdSetError(0);
    EXPECT_EQ(0xFFFFFFFFu, kdStrtoul("4294967295", nullptr, 10));
    EXPECT_EQ(KD_ERANGE, kdGetError());
    kdSetError(0);
    EXPECT_EQ(0xFFFFFFFFu, kdStrtoul("99999999999", nullptr, 10));
    EXPECT_EQ(KD_ERANGE, kdGetError());
    kdSetError(0);
    // A minus sign wraps modulo 2^32 and is not a range error: 4294967296 - 2 is 0xFFFFFFFE.
    EXPECT_EQ(0xFFFFFFFEu, kdStrtoul("-2", nullptr, 10));
    EXPECT_EQ(0u, static_cast<unsigned>(kdGetError()));
    EXPECT_EQ(0xffu, kdStrtoul("ff", nullptr, 16));
}

TEST(VelkStrings, StrtofWordsAndRanges)
{
    const char* text = "  -Infinity!";
    char* end = nullptr;
    kdSetError(0);
    // The words are matched in any letter case, and the longest one wins: the whole of "-Infinity"
    // is taken, not just "-Inf", so the end pointer stops at "!". An infinity that is spelled out
    // sets KD_ERANGE just like one caused by overflow.
    const float v = kdStrtof(text, &end);
    EXPECT_TRUE(std::isinf(v) && v < 0);
    EXPECT_EQ(KD_ERANGE, kdGetError());
    EXPECT_STREQ("!", end);

    kdSetError(0);
    EXPECT_TRUE(std::isinf(kdStrtof("INFx", &end)));
    EXPECT_STREQ("x", end);
    EXPECT_TRUE(std::isnan(kdStrtof("nan", &end)));
    kdSetError(0);
    EXPECT_FLOAT_EQ(2.5f, kdStrtof(" 2.5e0z", &end));
    EXPECT_STREQ("z", end);
    EXPECT_EQ(0, kdGetError());
    kdSetError(0);
    // The smallest normal float is about 1.18e-38, so 1e-40 loses precision and is reported,
    // although it is not zero.
    kdStrtof("1e-40", nullptr);  // a denormal float
    EXPECT_EQ(KD_ERANGE, kdGetError());
    kdSetError(0);
    EXPECT_TRUE(std::isinf(kdStrtof("1e60", nullptr)));  // too big for a float
    EXPECT_EQ(KD_ERANGE, kdGetError());
}

TEST(VelkStrings, NumberToText)
{
    char buf[32];
    // The size must include the terminator, while the returned length leaves it out: "123" needs 4
    // bytes and returns 3.
    EXPECT_EQ(-1, kdLtostr(buf, 3, 123));
    EXPECT_EQ(3, kdLtostr(buf, 4, 123));
    EXPECT_STREQ("123", buf);
    // The magnitude 2147483648 has no positive counterpart in 32 signed bits, so this value breaks
    // a conversion that simply negates. The sign and ten digits make 11.
    EXPECT_EQ(11, kdLtostr(buf, sizeof buf, INT32_MIN));
    EXPECT_EQ(-1, kdLtostr(buf, 0, 1));
    EXPECT_EQ(2, kdUltostr(buf, sizeof buf, 255, 16));
    EXPECT_STREQ("ff", buf);
    EXPECT_EQ(2, kdUltostr(buf, sizeof buf, 8, 8));
    EXPECT_STREQ("10", buf);
    // An unsupported base falls back to decimal and does not fail; real base 7 would give "513".
    EXPECT_EQ(3, kdUltostr(buf, sizeof buf, 255, 7));
    EXPECT_STREQ("255", buf);
    EXPECT_EQ(4, kdFtostr(buf, sizeof buf, -KD_INFINITY));
    EXPECT_STREQ("-inf", buf);
    EXPECT_EQ(3, kdFtostr(buf, sizeof buf, KD_NAN));
    EXPECT_STREQ("nan", buf);
    EXPECT_EQ(3, kdFtostr(buf, sizeof buf, 0.5f));
    EXPECT_STREQ("0.5", buf);
    EXPECT_EQ(-1, kdFtostr(buf, 3, 0.5f));
}

TEST(VelkStrings, NaNAndInfinityBitPatterns)
{
    // The bits are compared because a NaN never equals anything, itself included. Both values have
    // all exponent bits set; the lowest mantissa bit alone makes the first one a NaN, where
    // infinity has a zero mantissa.
    float nan = __kdNaN();
    float inf = __kdInfinity();
    uint32_t bits;
    std::memcpy(&bits, &nan, 4);
    EXPECT_EQ(0x7F800001u, bits);
    std::memcpy(&bits, &inf, 4);
    EXPECT_EQ(0x7F800000u, bits);
}

TEST(VelkFormat, Directives)
{
    struct Case
    {
        std::string expected;
        int length;
        std::string got;
    };
    char buf[128];
    std::vector<Case> cases;
    // The formatting call is an argument, so it has finished before this body runs and buf holds
    // its output. The row keeps its own copy, because the next call overwrites buf.
    auto add = [&](const std::string& expected, int n) { cases.push_back({expected, n, buf}); };
    add("%d", kdSnprintfKHR(buf, sizeof buf, "%%d"));
    add("<KD_NULL>|", kdSnprintfKHR(buf, sizeof buf, Odd("%s|"), static_cast<const char*>(nullptr)));
    add("123456789012 7", kdSnprintfKHR(buf, sizeof buf, "%lld %d", 123456789012LL, 7));
    // The h modifier cuts the argument to 16 bits: 65535 reads as -1 when signed and stays 65535
    // when unsigned.
    add("-1 65535", kdSnprintfKHR(buf, sizeof buf, "%hd %hu", 65535, 65535));
    // The star takes its width from the arguments, so 4 pads -5 to "  -5". In %5.2s the precision
    // first cuts "abc" to "ab", then the width pads it to five characters.
    add("[  -5|0x1f|   ab]", kdSnprintfKHR(buf, sizeof buf, "[%*d|%#x|%5.2s]", 4, -5, 31, "abc"));
    // %G gives lower-case "inf" here, where the C library would print "INF".
    add("nan -inf inf", kdSnprintfKHR(buf, sizeof buf, "%f %e %G", NAN, -INFINITY, INFINITY));
    add("1.50 c", kdSnprintfKHR(buf, sizeof buf, "%.2f %c", 1.5, 'c'));
    add("ay", kdSnprintfKHR(buf, sizeof buf, Odd("a%5y")));  // not a conversion: no argument, "y" kept
    int count = -1;
    // %n stores the number of characters produced so far, 2 after "ab", and adds nothing to the
    // output or the length.
    add("abc", kdSnprintfKHR(buf, sizeof buf, "ab%nc", &count));
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.got);
        EXPECT_EQ(static_cast<int>(c.expected.size()), c.length) << c.expected;
    }
    EXPECT_EQ(2, count);
}

TEST(VelkFormat, TruncatesLikeC99AndTouchesNothingBeyond)
{
    // The filler shows any write past the given size. The full text is 5 + 9 + 3 + 3 = 20
    // characters, and that is returned, though only 7 and the terminator fit in 8 bytes.
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // 20 characters; the cut falls inside the %d directive.
    EXPECT_EQ(20, kdSnprintfKHR(buf, 8, "abcde%dxyz%d", 123456789, 100));
    EXPECT_STREQ("abcde12", buf);
    for (size_t i = 8; i < sizeof buf; ++i)
        EXPECT_EQ('#', buf[i]);
    // With size 0 the null buffer is not written, so a caller can measure the text first.
    EXPECT_EQ(5, kdSnprintfKHR(nullptr, 0, "%05d", 7));
    EXPECT_EQ(3, kdLogMessagefKHR("%s", "abc"));
    EXPECT_EQ(-1, kdSscanfKHR("1", "%d", &buf));
}

TEST(VelkTime, GmtimeAcrossLeapYears)
{
    // The fields follow the C struct tm: years count from 1900, months and days of the year from
    // 0, weekdays from Sunday as 0. For 2000-02-29 that gives year 100, month 1 and day of the
    // year 31 + 28 = 59.
    struct Case
    {
        KDtime t;
        int year, mon, mday, yday, wday;
    };
    const Case cases[] = {
        {951782400, 100, 1, 29, 59, 2},     // 2000-02-29 (2000 is a leap year)
        {951868800, 100, 2, 1, 60, 3},      // 2000-03-01
        {4107542400, 200, 2, 1, 59, 1},     // 2100-03-01 (2100 is not)
        {0, 70, 0, 1, 0, 4},                // 1970-01-01, a Thursday
        {1704067199, 123, 11, 31, 364, 0},  // 2023-12-31 23:59:59
    };
    for (const Case& c : cases) {
        KDTm tm{};
        ASSERT_EQ(&tm, kdGmtime_r(&c.t, &tm));
        EXPECT_EQ(c.year, tm.tm_year) << c.t;
        EXPECT_EQ(c.mon, tm.tm_mon) << c.t;
        EXPECT_EQ(c.mday, tm.tm_mday) << c.t;
        EXPECT_EQ(c.yday, tm.tm_yday) << c.t;
        EXPECT_EQ(c.wday, tm.tm_wday) << c.t;
    }
    KDTm tm{};
    KDtime t = 1704067199;
    kdGmtime_r(&t, &tm);
    EXPECT_EQ(23, tm.tm_hour);
    EXPECT_EQ(59, tm.tm_min);
    EXPECT_EQ(59, tm.tm_sec);
    KDtime negative = -1;
    // Times before 1970 are refused with null, as is a null time pointer.
    EXPECT_EQ(nullptr, kdGmtime_r(&negative, &tm));
    EXPECT_EQ(nullptr, kdGmtime_r(nullptr, &tm));
}

TEST(VelkTime, WallClockTimes)
{
    KDtime stored = 0;
    const KDtime now = kdTime(&stored);
    EXPECT_EQ(now, stored);
    // UST is in nanoseconds, so it is divided down to seconds. The clock may tick over between the
    // two readings, hence the tolerance of one second.
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(kdGetTimeUST() / 1000000000ULL), 1.0);
    EXPECT_EQ(0u, kdUSTAtEpoch());
}

TEST(VelkLists, OrderIterationAndRemoval)
{
    int a = 1, b = 2, c = 3;
    KDList* list = kdListCreate(1);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(nullptr, kdListPopFront(list));
    kdListPushBack(list, &a);
    kdListPushBack(list, &b);
    kdListPushBack(list, &c);
    // Direction 0 starts at the back and 1 at the front. The node remembers it, so kdListNodeNext
    // needs no direction and this walk gives c, b, a.
    KDListNode* node = kdListNodeFirst(list, 0);
    EXPECT_EQ(&c, kdListNodeValue(node));
    node = kdListNodeNext(node);
    EXPECT_EQ(&b, kdListNodeValue(node));
    node = kdListNodeNext(node);
    EXPECT_EQ(&a, kdListNodeValue(node));
    EXPECT_EQ(nullptr, kdListNodeNext(node));

    // Remove the middle value while walking forward; the walk goes on with the right node.
    node = kdListNodeFirst(list, 1);
    node = kdListNodeNext(node);
    // Removal returns the next node in the walk's direction, which is how the loop below can
    // advance without calling kdListNodeNext.
    node = kdListNodeRemove(node);
    EXPECT_EQ(&c, kdListNodeValue(node));
    EXPECT_EQ(nullptr, kdListNodeNext(node));
    EXPECT_EQ(2, kdListSize(list));

    // Removing node after node from the first empties the list.
    for (node = kdListNodeFirst(list, 1); node;)
        node = kdListNodeRemove(node);
    EXPECT_EQ(0, kdListSize(list));

    // Pushing a and then b at the front leaves b, a, so the back yields a. b stays, c joins it,
    // and the free callback must run for exactly these two.
    kdListMutexPushFront(list, &a);
    kdListMutexPushFront(list, &b);
    EXPECT_EQ(&a, kdListMutexPopBack(list));
    EXPECT_NE(nullptr, kdListMutex(list));
    // Static storage lets the lambda reach the counter without a capture; one with a capture would
    // not convert to a plain function pointer.
    static int freed = 0;
    kdListPushBack(list, &c);
    kdListFree(list, [](void*) { ++freed; });
    EXPECT_EQ(2, freed);
}

TEST(VelkMisc, RandomAndLoading)
{
    KDuint8 bytes[64] = {};
    EXPECT_EQ(0, kdCryptoRandom(bytes, sizeof bytes));
    // A random byte is zero once in 256 times, so requiring all 64 to be non-zero would fail now
    // and then. More than half still catches a buffer that was left unfilled.
    int nonZero = 0;
    for (KDuint8 b : bytes)
        nonZero += b != 0;
    EXPECT_GT(nonZero, 32);
    EXPECT_EQ(nullptr, kdDlopen("libdefinitely-not-here.so"));
    EXPECT_STRNE("", kdDlerror());
    // A null name opens the running program itself, so the lookup works only while the runtime's
    // functions are visible to the dynamic linker.
    void* self = kdDlopen(nullptr);
    EXPECT_NE(nullptr, kdDlsym(self, "kdStrlen"));
    EXPECT_EQ(0, kdDlclose(self));
}

}  // namespace
