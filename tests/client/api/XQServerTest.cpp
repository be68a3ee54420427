// The XMPP and BOSH server lists: parsing of the login answer's texts, the defaults of absent keys,
// index reads, and the holder that keeps the first lists of a login.
#include "client/api/XQServer.h"
#include "client/api/XQServerManager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "client/core/DirectoryLayout.h"

namespace {

typedef QList<XQServerAddress> Addresses;

XQServerAddress A(const char* host, const char* port)
{
    return XQServerAddress{host, port};
}

// A server whose address said "https://".
XQServerAddress S(const char* host, const char* port)
{
    return XQServerAddress{host, port, true};
}

TEST(XQServerList, ParsesThePiecesOfTheText)
{
    struct Case
    {
        const char* text;
        Addresses expected;
    } cases[] = {
        {"http://a.example:5222,http://b.example:5223/", {A("a.example", "5222"), A("b.example", "5223")}},
        {"a:1,,b:2", {A("a", "1"), A("b", "2")}},
        {"a:1,nohost,b:2", {A("a", "1"), A("b", "2")}},
        {"h:1:2", {A("h", "1:2")}},
        {"a:1,a:1", {A("a", "1"), A("a", "1")}},
        {":5222,host:", {A("", "5222"), A("host", "")}},
        {"a:1//", {A("a", "1/")}},
        {"", {}},
        {",,/", {}},
        {"HTTP://x:1", {A("HTTP", "//x:1")}},
        {"https://s.example:8443,http://p.example:80", {S("s.example", "8443"), A("p.example", "80")}},
        {"a:1,https://b:2/", {A("a", "1"), S("b", "2")}},
        {"https://,https://nohost", {}},
        {"x:1/https://y:2", {A("x", "1/https://y:2")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XQServer::ParseAddresses(c.text), c.expected) << c.text;
}

TEST(XQServerList, ServersFromTheAnswerOrTheirDefaults)
{
    QTemporaryDir tmp;
    const QString saved = GetProgramDir();
    SetProgramDir(tmp.path() + "/");  // no conf/config.ini: the built-in XMPP host

    const QMap<QString, QString> none;
    XQBoshServer bosh(none);
    ASSERT_EQ(bosh.GetCount(), 1);
    EXPECT_EQ(bosh.GetAddress(0), A("bosh", "bosh"));
    EXPECT_TRUE(bosh.GetAddress(0).IsValid());
    XQXmppServer xmpp(none);
    ASSERT_EQ(xmpp.GetCount(), 1);
    EXPECT_EQ(xmpp.GetAddress(0), A("xmpp.norvane.example", "5222"));

    XQXmppServer given({{"xmppaddr", "x1:5222,x2:5222"}, {"boshurl", "ignored:1"}});
    EXPECT_EQ(given.GetCount(), 2);
    EXPECT_EQ(given.GetAddress(1), A("x2", "5222"));
    EXPECT_EQ(given.GetAddress(2), XQServerAddress());
    EXPECT_EQ(given.GetAddress(-1), XQServerAddress());
    EXPECT_FALSE(given.GetAddress(2).IsValid());
    XQBoshServer empty({{"boshurl", ""}});
    EXPECT_EQ(empty.GetCount(), 0);
    given.SetAddresses({A("only", "1")});
    EXPECT_EQ(given.GetCount(), 1);
    EXPECT_FALSE(A("h", "").IsValid());
    EXPECT_NE(A("h", "1"), A("h", "2"));
    SetProgramDir(saved);
}

TEST(XQServerList, TheHolderKeepsTheFirstListsOfALogin)
{
    XQServerManager::DestroyInstance();
    XQServerManager* holder = XQServerManager::GetInstance();
    EXPECT_EQ(holder, XQServerManager::GetInstance());
    EXPECT_EQ(holder->GetXmppServer(), nullptr);
    EXPECT_EQ(holder->GetBoshServer(), nullptr);
    holder->CreateServers({{"xmppaddr", "first:5222"}, {"boshurl", "b:80"}});
    holder->CreateServers({{"xmppaddr", "second:5222"}, {"boshurl", "c:80"}});
    ASSERT_NE(holder->GetXmppServer(), nullptr);
    EXPECT_EQ(holder->GetXmppServer()->GetAddress(0), A("first", "5222"));
    EXPECT_EQ(holder->GetBoshServer()->GetAddress(0), A("b", "80"));

    // After logout a new holder takes the next answer.
    XQServerManager::DestroyInstance();
    holder = XQServerManager::GetInstance();
    EXPECT_EQ(holder->GetXmppServer(), nullptr);
    holder->CreateServers({{"xmppaddr", "second:5222"}});
    EXPECT_EQ(holder->GetXmppServer()->GetAddress(0), A("second", "5222"));
    XQServerManager::DestroyInstance();
}

}  // namespace
