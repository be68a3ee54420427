#include "updater/UpgradeCmdLine.h"

#include <gtest/gtest.h>

#include <string>

TEST(UpgradeCmdLine, TheMainProgramsArgumentsSetEverything)
{
    VlkUpgradeCmdLine line;
    EXPECT_EQ(
        line.SplitArgs("-a:server_type:TEVLO_OMNI -a:check_time:30 -a:local_version:2.1.0 "
                       "-a:server_url:\"http://127.0.0.1:8080/OUS/check.action\" -a:upgrade_style:auto"),
        5);
    EXPECT_EQ(line.ServerType(), 2);
    EXPECT_EQ(line.CheckTime(), 30);
    EXPECT_EQ(line.LocalVersion(), "2.1.0");
    EXPECT_EQ(line.ServerUrl(), "http://127.0.0.1:8080/OUS/check.action");
    EXPECT_EQ(line.UpgradeStyle(), 0);
}

TEST(UpgradeCmdLine, SettingsByValue)
{
    struct Case
    {
        std::string args;
        int checkTime, upgradeStyle, serverType, checkStyle;
        bool onlyCheck;
        std::string url, version;
    };
    const Case cases[] = {
        {"", 30, 0, 0, 0, false, "", ""},
        {"-a:check_time:0", 30, 0, 0, 0, false, "", ""},
        {"-a:check_time:-5", 30, 0, 0, 0, false, "", ""},
        {"-a:check_time:x", 30, 0, 0, 0, false, "", ""},
        {"-a:check_time:12ab", 12, 0, 0, 0, false, "", ""},
        {"-a:check_time:99999999999", 30, 0, 0, 0, false, "", ""},
        {"-a:upgrade_style", 30, 1, 0, 0, false, "", ""},
        {"-a:upgrade_style:", 30, 1, 0, 0, false, "", ""},
        {"-a:upgrade_style:AUTO", 30, 0, 0, 0, false, "", ""},
        {"-a:upgrade_style:manual -a:upgrade_style:auto", 30, 0, 0, 0, false, "", ""},
        {"-a:server_type:", 30, 0, 1, 0, false, "", ""},
        {"-a:check_style:auto -a:only_check:YES", 30, 0, 0, 1, true, "", ""},
        {"-a:check_style:no", 30, 0, 0, 3, false, "", ""},
        {"-a:check_style:other -a:only_check:no", 30, 0, 0, 2, false, "", ""},
        {"-a:server_url:\"", 30, 0, 0, 0, false, "\"", ""},
        {"-a:server_url:\"http://h:1/p\"", 30, 0, 0, 0, false, "http://h:1/p", ""},
        {"-a:server_url: -a:local_version:", 30, 0, 0, 0, false, "", ""},
        {"--//A:SERVER_URL:http://H/P -a:Local_Version:V1.2b", 30, 0, 0, 0, false, "http://H/P", "V1.2b"},
        {"-b:local_version:1 -a::1 a:local_version:2", 30, 0, 0, 0, false, "", "2"},
        {"-ab:local_version:3", 30, 0, 0, 0, false, "", "3"},
        {"-a:server_url:\"http://h/a b\" -a:local_version:\"x y\"", 30, 0, 0, 0, false, "http://h/a b",
         "\"x y\""},
        {"-a:server_url:http://h/a b", 30, 0, 0, 0, false, "http://h/a", ""},
    };
    for (const Case& c : cases) {
        VlkUpgradeCmdLine line;
        line.SplitArgs(c.args);
        EXPECT_EQ(line.CheckTime(), c.checkTime) << c.args;
        EXPECT_EQ(line.UpgradeStyle(), c.upgradeStyle) << c.args;
        EXPECT_EQ(line.ServerType(), c.serverType) << c.args;
        EXPECT_EQ(line.CheckStyle(), c.checkStyle) << c.args;
        EXPECT_EQ(line.OnlyCheck(), c.onlyCheck) << c.args;
        EXPECT_EQ(line.ServerUrl(), c.url) << c.args;
        EXPECT_EQ(line.LocalVersion(), c.version) << c.args;
    }
}

TEST(UpgradeCmdLine, ArgumentParts)
{
    std::string name, key, value;
    VlkUpgradeCmdLine::ParseCmdLineArgv("-a:server_url:http://h:8080/x", name, key, value);
    EXPECT_EQ(name + "|" + key + "|" + value, "a|server_url|http://h:8080/x");
    VlkUpgradeCmdLine::ParseCmdLineArgv("--", name, key, value);
    EXPECT_EQ(name + "|" + key + "|" + value, "--||");
    VlkUpgradeCmdLine::ParseCmdLineArgv("/a:key", name, key, value);
    EXPECT_EQ(name + "|" + key + "|" + value, "a|key|");
    EXPECT_EQ(ReplaceAll("a\\b\\\\c", "\\", "/"), "a/b//c");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
}
