/*
 * Checks the small helpers for text, bytes and logging, mostly at their limits: numbers that do
 * not fit their type, buffers that are too short, null pointers and empty ranges.
 */
#include "media/vidora/Common/TmxUtil.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TmxUtil, DecimalParsing)
{
    // Parsing takes one optional sign and stops at the first character that is not a digit. Spaces
    // are not skipped, so " 5" gives 0. Values out of range stick to the nearest limit, and the 32
    // digits at the end make sure that a longer run does not wrap around.
    const struct
    {
        const char* text;
        int32_t value;
    } signedCases[] = {
        {"0", 0},
        {"12a", 12},
        {"+12a", 12},
        {"-42", -42},
        {" 5", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"9999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"99999999999999999999999999999999", 2147483647},
    };
    for (const auto& c : signedCases)
        EXPECT_EQ(TmxAtoi(c.text), c.value) << c.text;
    EXPECT_EQ(TmxAtoi(nullptr), 0);

    // The unsigned form accepts a plus but no minus, so "-7" ends before its first digit and gives
    // 0.
    const struct
    {
        const char* text;
        uint32_t value;
    } unsignedCases[] = {
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu},
        {"429496729", 429496729u},
        {"+7x", 7u},
        {"-7", 0u},
        {"99999999999", 0xFFFFFFFFu},
    };
    for (const auto& c : unsignedCases)
        EXPECT_EQ(TmxAtou(c.text), c.value) << c.text;
    EXPECT_EQ(TmxAtou(nullptr), 0u);
    EXPECT_EQ(TmxAtou64("18446744073709551615"), ~0ull);
    // One more than 64 bits can hold, so the result stays at the maximum.
    EXPECT_EQ(TmxAtou64("18446744073709551616"), ~0ull);
    EXPECT_EQ(TmxAtou64("1844674407370955161"), 1844674407370955161ull);
}

TEST(TmxUtil, LowerCasing)
{
    // An array and not a literal, because the text is changed in place.
    char text[] = "RTSP/1.0 Content-LENGTH";
    EXPECT_STREQ(TmxStrLower(text), "rtsp/1.0 content-length");
    EXPECT_EQ(TmxStrLower(nullptr), nullptr);

    char out[8];
    std::memset(out, 'x', sizeof(out));
    // The size includes the terminator: 8 leaves room for seven letters.
    TmxStrLowerCopy(out, "ABCDEFGHIJ", 8);
    EXPECT_STREQ(out, "abcdefg");
    std::memset(out, 'x', sizeof(out));
    TmxStrLowerCopy(out, "ABC", 1);
    EXPECT_EQ(out[0], 0);  // size 1: only the terminator
    EXPECT_EQ(out[1], 'x');
    std::memset(out, 'x', sizeof(out));
    // With size 0 or a null source not even a terminator is written.
    TmxStrLowerCopy(out, "ABC", 0);
    TmxStrLowerCopy(out, nullptr, 8);
    EXPECT_EQ(out[0], 'x');
}

TEST(TmxUtil, ByteSortAndSearch)
{
    uint8_t bytes[] = {200, 3, 77, 3, 0, 255};
    TmxSortBytes(bytes, 6);
    const uint8_t sorted[] = {0, 3, 3, 77, 200, 255};
    EXPECT_EQ(std::memcmp(bytes, sorted, 6), 0);
    for (uint8_t v : sorted)
        EXPECT_EQ(TmxBytesContain(bytes, 6, v), 1) << int(v);
    // 4 would lie between 3 and 77, so the search has to fail inside the range and not at its
    // ends.
    EXPECT_EQ(TmxBytesContain(bytes, 6, 4), 0);
    // The first three bytes are 0, 3 and 3.
    EXPECT_EQ(TmxBytesContain(bytes, 3, 77), 0);  // only the first count bytes
    EXPECT_EQ(TmxBytesContain(bytes, 0, 0), 0);
    EXPECT_EQ(TmxBytesContain(bytes, -1, 0), 0);
}

TEST(TmxUtil, UrlsAreLoggedWithoutTheirQuery)
{
    char out[64];
    // The text is cut at the first ? or #, which keeps tokens in the query out of the log.
    EXPECT_STREQ(TmxUrlForLog(out, sizeof(out), "http://10.0.0.1:8080/v/a.mp4?token=secret&u=1"),
                 "http://10.0.0.1:8080/v/a.mp4");
    EXPECT_STREQ(TmxUrlForLog(out, sizeof(out), "rtsp://10.0.0.1/live#k=1"), "rtsp://10.0.0.1/live");
    EXPECT_STREQ(TmxUrlForLog(out, sizeof(out), "file:///tmp/a.mp4"), "file:///tmp/a.mp4");
    EXPECT_STREQ(TmxUrlForLog(out, 8, "http://example/?q"), "http://");
    EXPECT_STREQ(TmxUrlForLog(out, sizeof(out), nullptr), "");
}

#if defined(__x86_64__)
TEST(TmxUtil, CpuFeaturesOfAnX86_64)
{
    // Every x86-64 processor has SSE and SSE2.
    const uint32_t flags = TmxCpuFeatures();
    EXPECT_TRUE(flags & kTmxCpuSse2);
    EXPECT_TRUE(flags & kTmxCpuSse);
    EXPECT_TRUE(flags & kTmxCpuMmx);
}
#endif
