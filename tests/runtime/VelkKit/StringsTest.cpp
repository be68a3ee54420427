// The string, base64, GUID, conversion and directory helpers: buffer sizes, parsing tables and the
// cases where the byte layout matters.
#include "runtime/VelkKit/FConvert.h"
#include "runtime/VelkKit/FNetClient.h"
#include "runtime/VelkKit/FStrBuilder.h"
#include "runtime/VelkKit/FSystem.h"
#include "runtime/VelkKit/vkx.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <ctime>
#include <regex>
#include <set>

using VelkKit::FConvert;
using VelkKit::FNetClient;
using VelkKit::FStrBuilder;

TEST(Base64, RequiredSizesAndPadding)
{
    const unsigned char bytes[] = {1, 2, 3, 4};
    struct
    {
        int count, need;
    } encode[] = {{3, 5}, {2, 5}, {1, 5}, {4, 9}};
    for (auto c : encode)
        EXPECT_EQ(vkxBase64Encode(nullptr, 0, bytes, c.count), c.need) << c.count;
    EXPECT_EQ(vkxBase64Encode(nullptr, 0, nullptr, 3), 0);
    EXPECT_EQ(vkxBase64Encode(nullptr, 0, bytes, 0), 0);

    struct
    {
        const char* text;
        int need;
    } decode[] = {{"QUJD", 4}, {"QUI=", 3}, {"QQ==", 2}, {"QUJDRA==", 5}, {"QQ", 1}, {"", 0}};
    for (auto c : decode)
        EXPECT_EQ(vkxBase64Decode(nullptr, 0, c.text), c.need) << c.text;
    EXPECT_EQ(vkxBase64Decode(nullptr, 0, nullptr), 0);

    struct
    {
        const char* plain;
        const char* coded;
    } vectors[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (auto v : vectors) {
        EXPECT_EQ(FConvert::GetBase64String(std::string(v.plain)), v.coded);
        EXPECT_EQ(FConvert::GetStringFromBase64(v.coded), v.plain);
    }
}

TEST(Base64, DecoderSkipsForeignCharactersAndNeverOverruns)
{
    EXPECT_EQ(FConvert::GetStringFromBase64("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(vkxBase64Decode(nullptr, 0, "Zm9v\nYmFy"), 7);  // from the full length: 2 * 3 + 1

    const std::string two = FConvert::GetStringFromBase64("AAE=");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], '\0');
    EXPECT_EQ(two[1], '\1');

    // Malformed text whose size is computed from a short raw length: the decoder stops at the size.
    unsigned char buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    const int need = vkxBase64Decode(nullptr, 0, "Z==");
    ASSERT_EQ(need, 1);
    EXPECT_EQ(vkxBase64Decode(buffer, need, "Z=="), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0xEE);

    const char* noisy = "Zm9v!!!!YmFyYmFy";  // 16 characters, 12 of the alphabet
    const int size = vkxBase64Decode(nullptr, 0, noisy);
    EXPECT_EQ(vkxBase64Decode(buffer, size, noisy), size);
    EXPECT_EQ(buffer[size], 0xEE);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "foobar");

    // Too small a buffer: nothing written.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(vkxBase64Decode(buffer, 3, "QUJD"), 4);
    EXPECT_EQ(buffer[0], 0xEE);

    // A character buffer takes the bytes and the terminator as well.
    char text[4];
    EXPECT_EQ(vkxBase64Decode(text, sizeof text, "QUJD"), 4);
    EXPECT_STREQ(text, "ABC");
}

TEST(Vkx, ComparisonCopyAndSearch)
{
    struct
    {
        const char *a, *b;
        int cmp, icmp;
    } cases[] = {{nullptr, nullptr, 0, 0}, {nullptr, "x", -1, -1}, {"x", nullptr, 1, 1},
                 {"abc", "abd", -1, -1},   {"ABC", "abc", -1, 0},  {"b", "a", 1, 1},
                 {"\xE9", "a", 1, 1},      {"ab", "abc", -1, -1}};
    for (auto c : cases) {
        EXPECT_EQ(vkxStrcmp(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
        EXPECT_EQ(vkxStricmp(c.a, c.b), c.icmp);
    }
    EXPECT_EQ(vkxStricmpW(L"SIP", L"sip"), 0);

    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(vkxStrcpy(small, 3, "abc"), 4);
    EXPECT_EQ(small[0], 'x');
    char big[8];
    EXPECT_EQ(vkxStrcpy(big, 8, "abc"), 4);
    EXPECT_STREQ(big, "abc");
    EXPECT_EQ(vkxStrcpy(big, 8, nullptr), 0);

    const char* text = "a.b.c";
    EXPECT_EQ(vkxStrstr(text, ""), nullptr);
    EXPECT_EQ(vkxStrstr(nullptr, "a"), nullptr);
    EXPECT_EQ(vkxStrstr(text, ".b"), text + 1);
    EXPECT_EQ(vkxStrrchr(text, '.'), text + 3);
    EXPECT_EQ(vkxStrrchr(text, 0), text + 5);
    EXPECT_EQ(vkxStrrchr(text, 'z'), nullptr);

    char upper[8];
    EXPECT_EQ(vkxGetUpperStr(upper, sizeof upper, "sip:Ab1"), 8);
    EXPECT_STREQ(upper, "SIP:AB1");
    char inplace[] = "MiXeD";
    EXPECT_STREQ(vkxToLowerStr(inplace), "mixed");
    EXPECT_EQ(vkxToLowerStr(nullptr), nullptr);
    EXPECT_EQ(vkxIsEmptyOrNullString(""), 1);
    EXPECT_EQ(vkxIsEmptyOrNullString(nullptr), 1);
    EXPECT_EQ(vkxIsEmptyOrNullString("a"), 0);

    wchar_t wide[8];
    EXPECT_EQ(vkxUtf8ToUnicodeW(wide, 8,
                                "\xE4\xB8\xAD"
                                "a"),
              3);
    EXPECT_EQ(wide[0], L'\x4E2D');
    EXPECT_EQ(wide[1], L'a');
    EXPECT_EQ(vkxUtf8ToUnicodeW(nullptr, 0, ""), 1);
    EXPECT_EQ(vkxUtf8ToUnicodeW(nullptr, 0, nullptr), 0);
}

TEST(Vkx, GuidTextsAreRandomAndFormatted)
{
    EXPECT_EQ(vkxCreateGuid(nullptr, 0, "-", 1), 39);
    EXPECT_EQ(vkxCreateGuid(nullptr, 0, nullptr, 0), 33);
    char buffer[64];
    ASSERT_EQ(vkxCreateGuid(buffer, sizeof buffer, "-", 1), 39);
    EXPECT_TRUE(std::regex_match(
        buffer, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}")))
        << buffer;
    ASSERT_EQ(vkxCreateGuid(buffer, 33, nullptr, 0), 33);
    EXPECT_TRUE(std::regex_match(buffer, std::regex("[0-9A-F]{32}"))) << buffer;
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(VelkKit::FOperatingSystem::CreateGuid("-", true));
    EXPECT_EQ(seen.size(), 100u);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(vkxCreateGuid(buffer, 38, "-", 1), 39);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(Vkx, CurrentDirectoryAndTimeStamp)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    const int n = int(std::strlen(cwd));
    char narrow[4096];
    EXPECT_EQ(vkxGetCurrentDirectory(narrow, sizeof narrow), n + 2);
    EXPECT_EQ(std::string(narrow), std::string(cwd) + "/");
    wchar_t wide[4096];
    EXPECT_EQ(vkxGetCurrentDirectoryW(wide, 4096), n + 2);
    EXPECT_EQ(FStrBuilder::UnicodeToUtf8(std::wstring(wide)), cwd);
    EXPECT_EQ(VelkKit::FPath::GetCurrentDirectoryA(), std::string(cwd) + "/");

    const long long expected = static_cast<long long>(std::time(nullptr)) - 315936000LL;
    const long long stamp = std::stoll(VelkKit::FTime::GetTimeStamp());
    EXPECT_LE(std::llabs(stamp - expected), 2);
    EXPECT_LE(std::llabs(std::stoll(FStrBuilder::GetTimeStamp()) - expected), 2);
}

TEST(StrBuilder, SplitStr)
{
    struct
    {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a, b", {"a", "b"}}, {"a,", {"a", ""}}, {"a,,b", {"a", "", "b"}},
        {"   ", {}},          {"", {}},          {" one ; two\tthree ", {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> tokens{"stale"};
        EXPECT_EQ(FStrBuilder::SplitStr(tokens, c.text), int(c.tokens.size())) << c.text;
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
    EXPECT_EQ(FStrBuilder::SplitStr("k=v&x=y", "&", nullptr), (std::vector<std::string>{"k=v", "x=y"}));
}

TEST(StrBuilder, TrimReplaceWrapAndBrackets)
{
    EXPECT_EQ(FStrBuilder::TrimStr(" \ta \t"), "a");
    EXPECT_EQ(FStrBuilder::TrimStr("   "), "");
    EXPECT_EQ(FStrBuilder::TrimStr(std::string("x \0\0", 4)), "x");
    EXPECT_EQ(FStrBuilder::TrimStr("[x]", "[", "]"), "x");
    EXPECT_EQ(FStrBuilder::DeleteSpaces(std::string(" a\tb\r\nc\0d", 9)), "abcd");

    EXPECT_EQ(FStrBuilder::StrReplace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(FStrBuilder::StrReplace("a,b,c", ",", ", "), "a, b, c");
    EXPECT_EQ(FStrBuilder::StrReplace("abc", "", "x"), "abc");

    EXPECT_EQ(FStrBuilder::WrapLine("abcde", 2), "ab\r\ncd\r\ne\r\n");
    EXPECT_EQ(FStrBuilder::WrapLine("", 2), "");
    EXPECT_EQ(FStrBuilder::WrapLine("abc", 0), "abc\r\n");

    struct
    {
        const char *text, *result;
    } brackets[] = {{"\"Bob\" <sip:bob@h;transport=udp>", "sip:bob@h"},
                    {"<sip:alice@h>;tag=1", "sip:alice@h"},
                    {"no brackets", ""},
                    {"<open only", ""},
                    {"a;b<c>", "c>"}};
    for (auto b : brackets)
        EXPECT_EQ(FStrBuilder::TrimBracket(b.text), b.result) << b.text;
}

TEST(StrBuilder, FindLinesSubstringsAndNumbers)
{
    EXPECT_EQ(FStrBuilder::FindStr("xxab", "ab", 0, 3), 2);
    EXPECT_EQ(FStrBuilder::FindStr("xxab", "ab", 0, 2), -1);
    EXPECT_EQ(FStrBuilder::FindStr("xxab", "ab", 3, -1), -1);
    EXPECT_EQ(FStrBuilder::FindStrNoCase("xxAB", "ab"), 2);

    std::string line;
    EXPECT_EQ(FStrBuilder::StrGetLine("key=value", 0, line, "="), 4);
    EXPECT_EQ(line, "key");
    EXPECT_EQ(FStrBuilder::StrGetLine("key=", 0, line, "="), -1);
    EXPECT_EQ(line, "key");
    EXPECT_EQ(FStrBuilder::StrGetLine("a\r\nb", 3, line, "\r\n"), -1);
    EXPECT_EQ(line, "b");
    EXPECT_EQ(FStrBuilder::StrGetLine("ab", 5, line, "="), -1);
    EXPECT_EQ(line, "");

    const char* text = "first\r\nsecond";
    const char* rest = FStrBuilder::StrGetLine(text, line, "\r\n");
    EXPECT_EQ(line, "first");
    EXPECT_EQ(rest, text + 7);
    EXPECT_EQ(FStrBuilder::StrGetLine(rest, line, "\r\n"), nullptr);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(FStrBuilder::StrGetLine(nullptr, line, "x"), nullptr);
    EXPECT_EQ(line, "");

    EXPECT_EQ(FStrBuilder::GetSubStr("say [word] now", "[", "]"), "word");
    EXPECT_EQ(FStrBuilder::GetSubStr("say [word", "[", ""), "word");
    EXPECT_EQ(FStrBuilder::GetSubStr("no markers", "[", "]"), "");

    int value = 99;
    EXPECT_EQ(FStrBuilder::StrToInt(value, std::string("")), 0);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(FStrBuilder::StrToInt(value, std::string(" -42abc")), 1);
    EXPECT_EQ(value, -42);
    EXPECT_EQ(FStrBuilder::StrToInt(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(FStrBuilder::StrToInt(static_cast<const char*>(nullptr), 7), 7);
    EXPECT_EQ(FStrBuilder::StrToInt("x"), 0);
    EXPECT_EQ(FStrBuilder::IntToStr(-5060), "-5060");

    EXPECT_EQ(FStrBuilder::GetLtrRandomStr(0), "");
    EXPECT_TRUE(std::regex_match(FStrBuilder::GetLtrRandomStr(20), std::regex("[A-Za-z]{20}")));
    EXPECT_TRUE(std::regex_match(FStrBuilder::GetNumRandomStr(20), std::regex("[0-9]{20}")));
    EXPECT_TRUE(std::regex_match(FStrBuilder::GetMixRandomStr(20), std::regex("[A-Za-z0-9]{20}")));
    EXPECT_EQ(FStrBuilder::GetRandom(0), 0);
}

TEST(StrBuilder, EncodingConversions)
{
    EXPECT_EQ(FStrBuilder::Utf8ToUnicodeA("a"), std::string("a\0\0\0", 4));
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // two Chinese characters
    const std::string gbk = "\xD6\xD0\xCE\xC4";
    EXPECT_EQ(FStrBuilder::Utf8ToLocale(utf8), gbk);
    EXPECT_EQ(FStrBuilder::LocaleToUtf8(gbk), utf8);
    EXPECT_EQ(FStrBuilder::LocaleToUnicodeW(gbk), std::wstring(L"\x4E2D\x6587"));
    EXPECT_EQ(FStrBuilder::UnicodeToUtf8(FStrBuilder::Utf8ToUnicodeA(utf8)), utf8);
    EXPECT_EQ(FStrBuilder::UnicodeToLocale(FStrBuilder::LocaleToUnicodeA(gbk)), gbk);
    EXPECT_EQ(FStrBuilder::LocaleToUtf8("\x81"), "");  // a lead byte without its trail: fails
    EXPECT_EQ(FStrBuilder::Utf8ToUnicodeW("a\xFF"
                                          "b"),
              std::wstring(L"a\xFFFD"
                           L"b"));
    const std::string emoji = "\xF0\x9F\x98\x80";
    EXPECT_EQ(FStrBuilder::Utf8ToUnicodeA(emoji), std::string("\x3D\xD8\x00\xDE\0\0", 6));
    EXPECT_EQ(FStrBuilder::GetUpperString(L"sip\x4E2D"), std::wstring(L"SIP\x4E2D"));
    EXPECT_EQ(FStrBuilder::GetLowerString(static_cast<const char*>(nullptr)), "");
}

TEST(NetClient, AddressAndByteOrderHelpers)
{
    EXPECT_EQ(FNetClient::NetToHost("abcd"), "badc");
    EXPECT_EQ(FNetClient::NetToHost("abc"), "bac0");
    EXPECT_EQ(FNetClient::NetToHost(""), "");
    EXPECT_EQ(FNetClient::InetAton("127.0.0.1"), FNetClient::Htonl(0x7F000001));
    EXPECT_EQ(FNetClient::InetAton("not an address"), 0u);
    EXPECT_EQ(FNetClient::Ntohs(FNetClient::Htons(5060)), 5060);

    KDSockaddr address;
    std::memset(&address, 0, sizeof address);
    EXPECT_EQ(FNetClient::InetNtop(address), "");
    address.family = KD_AF_INET;
    address.data.sin.address = FNetClient::Htonl(0xC0A80001);
    EXPECT_EQ(FNetClient::InetNtop(address), "192.168.0.1");
    address.family = KD_AF_INET6;
    std::memset(address.data.sin6.address, 0, 16);
    address.data.sin6.address[15] = 1;
    EXPECT_EQ(FNetClient::InetNtop(address), "::1");
}
