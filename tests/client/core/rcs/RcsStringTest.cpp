// String utilities: trims, split, replace, case, digits, numbers and conversions, narrow and wide.
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/rcs/RcsString.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::wstring W(const std::string& s)
{
    return Rcs::StrToWStr(s);
}

TEST(RcsString, TrimTable)
{
    struct Case
    {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    const Case cases[] = {
        {" \t\r\nword \r\n\t ", "word \r\n\t ", " \t\r\nword", "word"},
        {"   ", "", "", ""},
        {"\v\fa b\f", "a b\f", "\v\fa b", "a b"},
        {"", "", "", ""},
        {"none", "none", "none", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rcs::TrimLeft(std::string(c.text)), c.left) << c.text;
        EXPECT_EQ(Rcs::TrimRight(std::string(c.text)), c.right) << c.text;
        EXPECT_EQ(Rcs::Trim(std::string(c.text)), c.both) << c.text;
        EXPECT_EQ(Rcs::TrimLeft(W(c.text)), W(c.left)) << c.text;
        EXPECT_EQ(Rcs::TrimRight(W(c.text)), W(c.right)) << c.text;
        EXPECT_EQ(Rcs::Trim(W(c.text)), W(c.both)) << c.text;
    }
    // The byte order mark: removed from wide text, kept in narrow text.
    EXPECT_EQ(Rcs::Trim(std::wstring(L"\uFEFF word ")), L"word");
    EXPECT_EQ(Rcs::Trim(std::string("\xEF\xBB\xBF word ")), "\xEF\xBB\xBF word");
    // Sets given as a pointer with a count, or as a text.
    EXPECT_EQ(Rcs::Trim(std::string("xxaxyx"), "xy", 2), "a");
    EXPECT_EQ(Rcs::Trim(std::string("xxaxyx"), "xy", 1), "axy");
    EXPECT_EQ(Rcs::TrimLeft(std::string(" a"), "", 0), " a");  // an empty set trims nothing
    EXPECT_EQ(Rcs::TrimOf(std::string("--a-b--"), "-"), "a-b");
    EXPECT_EQ(Rcs::TrimLeftOf(std::wstring(L"00120"), L"0"), L"120");
    EXPECT_EQ(Rcs::TrimRightOf(std::string("000"), "0"), "");
}

TEST(RcsString, SplitTable)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,b,", ",", {"a", "b"}},
        {"a", ",", {"a"}},
        {"", ",", {}},
        {"a,b", "", {"a,b"}},
        {",", ",", {""}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces{"stale"};
        EXPECT_EQ(Rcs::Split(c.text, c.separator, pieces), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
        std::vector<std::wstring> wide{L"stale"};
        std::vector<std::wstring> expected;
        for (const std::string& p : c.pieces)
            expected.push_back(W(p));
        EXPECT_EQ(Rcs::Split(W(c.text), W(c.separator), wide), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(wide, expected) << c.text;
    }
}

TEST(RcsString, ReplaceAllScansOnceFromTheLeft)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replacement;
        const char* result;
    };
    const Case cases[] = {
        {"C:\\x\\y\\a.txt", "\\", "/", "C:/x/y/a.txt"},
        {"banana", "a", "aa", "baanaanaa"},  // replacements are not searched again
        {"aaaa", "aa", "b", "bb"},           // no overlaps
        {"abc", "", "x", "abc"},             // empty search: unchanged
        {"abcabc", "abc", "", ""},
        {"none", "x", "y", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rcs::ReplaceAll(std::string(c.text), c.search, c.replacement), c.result) << c.text;
        EXPECT_EQ(Rcs::ReplaceAll(W(c.text), W(c.search), W(c.replacement)), W(c.result)) << c.text;
    }
}

TEST(RcsString, CaseAndComparison)
{
    const std::wstring chinese = L"\u4E2D\u6587\u00E9\u00C9abc";
    EXPECT_EQ(Rcs::ToUpper(chinese), L"\u4E2D\u6587\u00E9\u00C9ABC");
    EXPECT_EQ(Rcs::ToLower(std::string("MiXeD 1")), "mixed 1");
    std::string s = "abC";
    EXPECT_EQ(&Rcs::MakeUpper(s), &s);
    EXPECT_EQ(s, "ABC");
    std::wstring w = L"ABc";
    Rcs::MakeLower(w);
    EXPECT_EQ(w, L"abc");
    EXPECT_TRUE(Rcs::IsEqual(std::string("Hello"), std::string("hELLO"), true));
    EXPECT_FALSE(Rcs::IsEqual(std::string("Hello"), std::string("hELLO")));
    EXPECT_TRUE(Rcs::IsEqual(std::wstring(L"Hello"), std::wstring(L"hELLO"), true));
    EXPECT_FALSE(Rcs::IsEqual(std::wstring(L"\u00E9"), std::wstring(L"\u00C9"), true));
}

TEST(RcsString, DigitsAndNumbers)
{
    struct Case
    {
        const char* text;
        bool digits;
        int32_t value;
    };
    const Case cases[] = {
        {"", false, 0},
        {"0123", true, 123},
        {"12a", false, 12},
        {"  -42x", false, -42},
        {"+7", false, 7},
        {"abc", false, 0},
        {"99999999999", true, INT_MAX},
        {"-99999999999", false, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rcs::IsDigits(std::string(c.text)), c.digits) << c.text;
        EXPECT_EQ(Rcs::IsDigits(W(c.text)), c.digits) << c.text;
        EXPECT_EQ(Rcs::StrToInt(std::string(c.text)), c.value) << c.text;
        EXPECT_EQ(Rcs::StrToLong(W(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(Rcs::IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(Rcs::LongToStr(0), "0");
    EXPECT_EQ(Rcs::DoubleToStr(1.5), "1.5");
    EXPECT_EQ(Rcs::DoubleToStr(2.0), "2.");
    EXPECT_EQ(Rcs::DoubleToStr(0.0), "0.");
    EXPECT_EQ(Rcs::DoubleToStr(-0.25), "-0.25");
    EXPECT_DOUBLE_EQ(Rcs::StrToDouble(std::string(" 2.5e1x")), 25.0);
    EXPECT_DOUBLE_EQ(Rcs::StrToDouble(std::wstring(L"-0.5")), -0.5);
    EXPECT_EQ(Rcs::StrToDouble(std::string("x")), 0.0);

    char buffer[Rcs::kSafeFormatSize];
    EXPECT_EQ(Rcs::SafeFormat(buffer, "%s", std::string(200, 'z').c_str()), 79);
    EXPECT_EQ(std::string(buffer), std::string(79, 'z'));
    wchar_t wide[Rcs::kSafeFormatSize];
    EXPECT_EQ(Rcs::SafeFormat(wide, L"%d-%ls", 5, L"x"), 3);
    EXPECT_EQ(std::wstring(wide), L"5-x");
}

TEST(RcsString, ConversionsRoundTripAndStopAtNul)
{
    const std::string utf8 = "Log/\xE6\x97\xA5\xE5\xBF\x97 caf\xC3\xA9";
    EXPECT_EQ(Rcs::StrToWStr(utf8), L"Log/\u65E5\u5FD7 caf\u00E9");
    // The 8-bit form written and the one read are the same code page, so paths survive a round trip.
    EXPECT_EQ(Rcs::WStrToStr(Rcs::StrToWStr(utf8)), utf8);
    EXPECT_EQ(Rcs::WStrToUtf8(Rcs::Utf8ToWStr(utf8)), utf8);
    EXPECT_EQ(Rcs::StrToWStr(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(Rcs::WStrToStr(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(Rcs::StrToStr("x"), "x");
    EXPECT_EQ(Rcs::WStrToWStr(L"x"), L"x");
}

TEST(RcsLogSlots, SlotsAreReadAtEachUse)
{
    EXPECT_EQ(Rcs::TraceLog(), nullptr);
    RCS_LOG(0, "Nobody", "no slot: %d", 1);  // nothing to write to, nothing fails
    {
        RCS_FUNC_TRACE("Nobody");
    }
    LogOne* holder = nullptr;
    Rcs::SetTraceLog(&holder);
    Rcs::SetFuncLog(&holder);
    EXPECT_EQ(Rcs::TraceLogSlot(), &holder);
    EXPECT_EQ(Rcs::FuncLogSlot(), &holder);
    EXPECT_EQ(Rcs::TraceLog(), nullptr);
    RCS_LOG(0, "Empty", "slot without a log");
    Rcs::SetTraceLog(nullptr);
    Rcs::SetFuncLog(nullptr);
    EXPECT_EQ(Rcs::FuncLogSlot(), nullptr);
}

}  // namespace
