// The server address map: defaults before and without a login answer, the form each getter gives
// its text, the portal override from the ini file, and values kept across answers.
#include "client/db/ServerAddressMap.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using settingstest::SettingsFixture;

class ServerAddresses : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetServerAddressMap();
    }

    void TearDown() override
    {
        ResetServerAddressMap();
        SettingsFixture::TearDown();
    }
};

std::string XmppAddr(std::string* host, std::string* port)
{
    return GetServerXmppAddr(*host, *port);
}

TEST_F(ServerAddresses, DefaultsBeforeAnyAnswer)
{
    WriteConfig("[DefaultServiceHost]\nDefaultServiceHost=svc.test\n");
    std::string host = "h", port = "p";
    EXPECT_EQ(XmppAddr(&host, &port), "xmpp.norvane.example:5222");
    EXPECT_EQ(host, "xmpp.norvane.example");
    EXPECT_EQ(port, "5222");
    EXPECT_EQ(GetServerBoshUrl(), "bosh:bosh");
    EXPECT_EQ(GetServerTnlList(), "tnllist:tnllist");
    EXPECT_EQ(GetServerTnlUser(), "83605");
    EXPECT_EQ(GetServerTnlPwd(), "83605");
    EXPECT_EQ(GetServerCabGroupUrl(), "http://svc.test:3040");
    EXPECT_EQ(GetServerPortalUrl(), "http://svc.test:8080/");
    EXPECT_EQ(GetServerRifUrl(), "http://svc.test:5842/");
    EXPECT_EQ(GetServerSorvelUrl(), "sorv:sorv");
    EXPECT_EQ(GetServerMbPortalUrl(), "");
    EXPECT_EQ(GetServerMbPlatUrl(), "");
    EXPECT_EQ(GetServerEmailUrl(), "http://mail.norvane.example:8806/");
    EXPECT_EQ(GetServerEmailPcWebUrl(), "http://mail.norvane.example:8806/");
    EXPECT_EQ(GetServerPopupMiniWindow(), 0);

    // The installation's defaults are settings; without the ini file the built-in ones stand.
    WriteConfig("[DefaultXmppHost]\nDefaultXmppHost=im.test\n[TnlDefault]\nTnlDefault=t0\n");
    EXPECT_EQ(XmppAddr(&host, &port), "im.test:5222");
    EXPECT_EQ(GetServerTnlPwd(), "t0");
    RemoveConfig();
    EXPECT_EQ(GetServerTnlUser(), "83605");
    EXPECT_EQ(GetServerCabGroupUrl(), "http://svc.norvane.example:3040");
    // The mail fallback is read like every ini text: empty without the file.
    EXPECT_EQ(GetServerEmailUrl(), "/");
}

TEST_F(ServerAddresses, GettersShapeTheirValues)
{
    WriteConfig("[emailurl]\nemailurl=http://mail.test:8806\n");
    struct Case
    {
        const char* key;
        const char* value;
        std::function<std::string()> getter;
        const char* expected;
    } cases[] = {
        {"boshurl", "http://b1:8081/http-bind,http://b2:8081/", GetServerBoshUrl, "b1:8081/http-bind"},
        {"boshurl", "", GetServerBoshUrl, ""},
        {"rifurl", "http://rif:5842", GetServerRifUrl, "http://rif:5842/"},
        {"rifurl", "http://rif:5842/", GetServerRifUrl, "http://rif:5842/"},
        {"rifurl", "NULL", GetServerRifUrl, "NULL"},
        {"portalurl", "", GetServerPortalUrl, ""},
        {"mbportalurl", "Null", GetServerMbPortalUrl, "Null"},
        {"mbplaturl", "http://mb", GetServerMbPlatUrl, "http://mb/"},
        {"cabgroupurl", "http://g:3040/", GetServerCabGroupUrl, "http://g:3040"},
        {"cabgroupurl", "http://g:3040//", GetServerCabGroupUrl, "http://g:3040/"},
        {"cabgroupurl", "", GetServerCabGroupUrl, ""},
        {"sorvelurl", "s:1/", GetServerSorvelUrl, "s:1"},
        {"tnllist", "a:1,b:2/", GetServerTnlList, "a:1,b:2/"},
        {"tnlpwd", "", GetServerTnlPwd, ""},
        {"emailurl", "null", GetServerEmailUrl, "http://mail.test:8806/"},
        {"emailurl", "", GetServerEmailUrl, "http://mail.test:8806/"},
        {"emailurl", "http://m/", GetServerEmailUrl, "http://m/"},
        {"emailpcweburl", "NULL", GetServerEmailPcWebUrl, "http://mail.norvane.example:8806/"},
        {"emailpcweburl", "http://web", GetServerEmailPcWebUrl, "http://web/"},
    };
    for (const Case& c : cases) {
        FillServerAddressMap({{c.key, c.value}});
        EXPECT_EQ(c.getter(), c.expected) << c.key << "=" << c.value;
    }
}

TEST_F(ServerAddresses, XmppAddressHostAndPort)
{
    struct Case
    {
        const char* value;
        const char* result;
        const char* host;
        const char* port;
    } cases[] = {
        {"http://a.example:5222,http://b.example:5223/", "a.example:5222", "a.example", "5222"},
        {"one.example", "one.example", "h", "p"},  // no ":": host and port untouched
        {"", "", "h", "p"},
        {",x:1", "", "h", "p"},
        {"h6:1:2", "h6:1:2", "h6", "1:2"},
        {"HTTP://c:1", "HTTP://c:1", "HTTP", "//c:1"},  // only the lower-case scheme is removed
    };
    for (const Case& c : cases) {
        FillServerAddressMap({{"xmppaddr", c.value}});
        std::string host = "h", port = "p";
        EXPECT_EQ(XmppAddr(&host, &port), c.result) << c.value;
        EXPECT_EQ(host, c.host) << c.value;
        EXPECT_EQ(port, c.port) << c.value;
    }
}

TEST_F(ServerAddresses, AnswersAddAndReplaceButNeverRemove)
{
    FillServerAddressMap({{"tnllist", "first:1"}, {"portalurl", "http://p1"}, {"unknown", "x"}});
    FillServerAddressMap({});  // an empty answer changes nothing
    FillServerAddressMap({{"rifurl", "http://r"}});
    EXPECT_EQ(GetServerTnlList(), "first:1");
    EXPECT_EQ(GetServerPortalUrl(), "http://p1/");

    // PortalURL of the ini file replaces the answer's value, only when the answer has one.
    WriteConfig("[PortalURL]\nPortalURL=http://ini-portal\n");
    FillServerAddressMap({{"rifurl", "http://r2"}});
    EXPECT_EQ(GetServerPortalUrl(), "http://p1/");
    FillServerAddressMap({{"portalurl", "http://p2"}});
    EXPECT_EQ(GetServerPortalUrl(), "http://ini-portal/");
    WriteConfig("[PortalURL]\nPortalURL=\n");
    FillServerAddressMap({{"portalurl", "http://p3"}});
    EXPECT_EQ(GetServerPortalUrl(), "http://p3/");
}

TEST_F(ServerAddresses, PopupMiniWindowReadsLikeAtoi)
{
    EXPECT_EQ(GetServerPopupMiniWindow(), 0);
    struct Case
    {
        const char* value;
        int expected;
    } cases[] = {{"1", 1},
                 {"42", 42},
                 {"word", 0},
                 {"", 0},
                 {"  -7x", -7},
                 {"+3", 3},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) {
        FillServerAddressMap({{"popup_mini_window", c.value}});
        EXPECT_EQ(GetServerPopupMiniWindow(), c.expected) << c.value;
    }
}

}  // namespace
