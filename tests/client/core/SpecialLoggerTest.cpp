// Crash log writer: its own printf subset (it runs inside the crash handler) gives what the C
// library's printf gives for every conversion the handler and its callers use; lines end in CR LF.
#include "client/core/SpecialLogger.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opened in binary mode so that CR LF arrives unchanged on every platform.
std::string ReadLog(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One conversion test: write sends the text through the logger, expected builds the same text with
// the C library, and name is the format itself, shown when they differ.
struct FormatCase
{
    const char* name;
    std::function<void(eLum::SpecialLogger&)> write;
    std::function<std::string()> expected;
};

// Both closures copy the same format and arguments and run later. For pointer arguments only the
// pointer is copied, so what it points to must live until the case has run.
template <typename... Args>
FormatCase Case(const char* format, Args... args)
{
    return {format,
            [=](eLum::SpecialLogger& logger) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
                logger.WriteFormat(format, args...);
            },
            [=] {
                // snprintf cuts the expected text at 511 characters, so a case has to stay shorter
                // than that.
                char buffer[512];
                std::snprintf(buffer, sizeof(buffer), format, args...);
#pragma GCC diagnostic pop
                return std::string(buffer);
            }};
}

}  // namespace

TEST(SpecialLogger, FormatsLikePrintfWithoutTheCLibrary)
{
    // Gives %p a real, non-null address to print.
    int dummy = 0;
    // Some results to know: %hd of 70000 is 70000 - 65536 = 4464, %hhd of 300 is 300 - 256 = 44,
    // %05d of -42 is -0042 with the sign counted in the width, and %.0d of 0 prints no digits at
    // all.
    const std::vector<FormatCase> cases = {
        Case("plain text, 100%% sure"),
        Case("%d|%i|%d|%d", 0, -7, INT_MAX, INT_MIN),
        Case("%5d|%-5d|%05d|%+d|% d|%.3d|%8.3d", 42, 42, -42, 42, 42, 7, -7),
        Case("%02d:%02d:%02d.%03d", 9, 5, 0, 7),
        Case("%u|%x|%X|%o|%#x|%#o|%08X", 4000000000u, 0xbeefu, 0xbeefu, 8u, 255u, 8u, 11u),
        Case("%ld|%lu|%lld|%llu|%zu", -1234567890123L, 18446744073709551615UL, LLONG_MIN, ULLONG_MAX,
             size_t(99)),
        Case("%hd|%hu|%hhd|%hhu", 70000, 70000, 300, 300),
        Case("%s|%-6s|%6s|%.2s|%c|%3c", "abc", "ab", "ab", "abcdef", 'x', 'y'),
        Case("%p|%p", static_cast<void*>(&dummy), static_cast<void*>(nullptr)),
        Case("%*d|%-*d|%.*s", 6, 1, 4, 2, 3, "abcdef"),
        Case("软件发生异常，异常发生时间：%d-%d-%d %02d:%02d:%02d.%03d", 2026, 12, 17, 5, 6, 7, 8),
        Case("%.0d|%x", 0, 0u),
    };
    for (const FormatCase& c : cases) {
        // The logger appends, so each case needs a folder of its own.
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/Exception.log";
        {
            eLum::SpecialLogger logger;
            logger.SetPath(path.c_str());
            c.write(logger);
        }
        EXPECT_EQ(ReadLog(path), c.expected()) << c.name;
    }
}

TEST(SpecialLogger, LinesEndInCrLfAreAppendedAndLongTextsAreCut)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Exception.log";
    const std::string longText(20000, 'a');
    {
        // Each block destroys its logger before the next one opens the same path, so the first
        // line surviving shows that a new logger adds to the file.
        eLum::SpecialLogger logger;
        logger.SetPath(path.c_str());
        logger.WriteLine("first %d", 1);
    }
    {
        eLum::SpecialLogger logger;
        logger.SetPath(path.c_str());
        logger.WriteLine("%s", longText.c_str());
    }
    // The 20000 characters are cut to 10239, and CR LF is added after the cut, so a shortened line
    // is still properly ended.
    EXPECT_EQ(ReadLog(path), "first 1\r\n" + std::string(10239, 'a') + "\r\n");
    // A writer without a path writes nothing and does not fail.
    eLum::SpecialLogger none;
    none.WriteLine("lost");
    EXPECT_FALSE(none.Open());
}
