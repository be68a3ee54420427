#include "runtime/VelkKit/FCmdLine.h"
#include "runtime/VelkKit/FSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VelkKit::FCmdLine;

TEST(FCmdLine, SplitsAtBlanksOnlyAndKeepsOneQuotedStretch)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a  b ", {"a", "b"}},
        {"a\tb c", {"a\tb", "c"}},
        {"-a:k:\"x y\" z", {"-a:k:\"x y\"", "z"}},
        {"-a:k:x y", {"-a:k:x", "y"}},
        {"\"open", {"\"open"}},
        {"\"a b\"", {"\"a b\""}},
        {"\"a\" \"b c\" d", {"\"a\"", "\"b c\"", "d"}},
        {"x\"a b\"y\"c d\" e", {"x\"a b\"y\"c", "d\" e"}},
    };
    for (const Case& c : cases) {
        FCmdLine line;
        EXPECT_EQ(line.SplitArgs(c.text), static_cast<int>(c.args.size())) << c.text;
        EXPECT_EQ(line.Args(), c.args) << c.text;
    }
}

TEST(FCmdLine, StripsTheProgramNameOnlyAtTheFront)
{
    FCmdLine line;
    EXPECT_EQ(line.StripAppName("upgrade -a:x", "upgrade"), " -a:x");
    EXPECT_EQ(line.StripAppName("\"upgrade\" -a:x", "upgrade"), " -a:x");
    EXPECT_EQ(line.StripAppName("\"upgrade -a:x", "upgrade"), "\"upgrade -a:x");
    EXPECT_EQ(line.StripAppName("/opt/upgrade -a:x", "upgrade"), "/opt/upgrade -a:x");
    EXPECT_EQ(line.StripAppName("Upgrade -a:x", "upgrade"), "Upgrade -a:x");
}

TEST(FCmdLine, ParseNeedsAnArgumentBehindTheProgramName)
{
    const std::string self = VelkKit::FPath::GetAppFileName();
    ASSERT_FALSE(self.empty());
    FCmdLine line;
    EXPECT_FALSE(line.ParseCmdLine(""));
    EXPECT_FALSE(line.ParseCmdLine(self));
    EXPECT_TRUE(line.ParseCmdLine(self + " x"));
    EXPECT_EQ(line.Args(), std::vector<std::string>{"x"});
}

TEST(FPath, SplitsTheProgramPath)
{
    const std::string full = VelkKit::FPath::GetFullAppName();
    ASSERT_EQ(full.front(), '/');
    EXPECT_EQ(VelkKit::FPath::GetAppDirectory() + VelkKit::FPath::GetAppFileName(), full);
    EXPECT_EQ(VelkKit::FPath::GetDirectory("/a/b.c/d.tar.gz"), "/a/b.c/");
    EXPECT_EQ(VelkKit::FPath::GetFileName("/a/b.c/d.tar.gz"), "d.tar.gz");
    EXPECT_EQ(VelkKit::FPath::GetDirectory("name"), "");
}
