// The operator's feed-and-settings server: what it keeps per account, across restarts, and what
// it refuses.
#include "operator/ose/OseServer.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using mirelpeers::OseServer;

namespace {

const QByteArray kSetBlackList = "/lumeriaApp/openIntf/ISubExt/setBlackList";
const QByteArray kSetCommon = "/lumeriaApp/openIntf/IXMPPMgt/setComCnfg";
const QByteArray kQueryCommon = "/lumeriaApp/openIntf/IXMPPMgt/queryComCnfg";
const QByteArray kNotify = "/lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo";
const QByteArray kQueryService = "/lumeriaApp/openIntf/IRichMsgMgt/queryUserServiceInfo";

QByteArray ChangeOf(int operation, const char* name)
{
    return QByteArray("<?xml version='1.0' encoding='UTF-8'?><root><userID>s</userID><oprType>") +
           QByteArray::number(operation) + "</oprType><blackList><BlackList><name>" + name +
           "</name><nameType>2</nameType><nameFlag>4</nameFlag></BlackList></blackList></root>";
}

QByteArray Envelope(const QByteArray& services)
{
    return "<root><strSCCUserName>s</strSCCUserName><xmlServiceInfo><![CDATA[" + services +
           "]]></xmlServiceInfo></root>";
}

struct Exchange
{
    int status = 0;
    QByteArray answer;
};

Exchange Ask(OseServer& server, const QString& user, const QByteArray& path, const QByteArray& body)
{
    Exchange e;
    server.Answer(user, path, body, &e.status, &e.answer);
    return e;
}

TEST(OseServer, KeepsEachAccountsStateAcrossARestart)
{
    QTemporaryDir tmp;
    const QString alice = QStringLiteral("alice");
    {
        OseServer server;
        ASSERT_TRUE(server.Open(tmp.path() + "/ose"));
        EXPECT_EQ(Ask(server, alice, kSetBlackList, ChangeOf(1, "bob")).status, 200);
        EXPECT_EQ(Ask(server, alice, kSetBlackList, ChangeOf(1, "carol")).status, 200);
        const Exchange common = Ask(server, alice, kSetCommon,
                                    "<CommonSetting><account>alice</account><setting><name>autoConfirm</name>"
                                    "<value>1</value></setting></CommonSetting>");
        EXPECT_TRUE(common.answer.contains("resultCode=\"0\"")) << common.answer.constData();
        const Exchange dnd =
            Ask(server, alice, kNotify,
                Envelope("<services><serviceItem><svcId>100006</svcId><action>add</action>"
                         "<property name=\"filter_rule\"><timeslots>0000-00-00 22:00-0000-00-00 "
                         "06:00</timeslots></property></serviceItem></services>"));
        EXPECT_TRUE(dnd.answer.contains("<retCode>0</retCode>")) << dnd.answer.constData();
    }
    OseServer again;
    ASSERT_TRUE(again.Open(tmp.path() + "/ose"));
    EXPECT_EQ(again.BlackList(alice), (QStringList{QStringLiteral("bob"), QStringLiteral("carol")}));
    EXPECT_TRUE(again.BlackList(QStringLiteral("bob")).isEmpty());
    EXPECT_EQ(Ask(again, alice, kSetBlackList, ChangeOf(3, "bob")).status, 200);
    EXPECT_EQ(again.BlackList(alice), QStringList{QStringLiteral("carol")});
    const Exchange common = Ask(again, alice, kQueryCommon,
                                "<QueryCommonSetting><account>alice</account><name>autoConfirm</name>"
                                "</QueryCommonSetting>");
    EXPECT_TRUE(common.answer.contains("<name>autoConfirm</name><value>1</value>"))
        << common.answer.constData();
    const Exchange dnd = Ask(again, alice, kQueryService,
                             Envelope("<services><serviceItem><svcId>100006</svcId><action>query</action>"
                                      "<property name=\"filter_rule\"/></serviceItem></services>"));
    EXPECT_TRUE(dnd.answer.contains("22:00-0000-00-00 06:00")) << dnd.answer.constData();
}

TEST(OseServer, RefusesWhatItCannotReadAndOtherAccounts)
{
    QTemporaryDir tmp;
    OseServer server;
    ASSERT_TRUE(server.Open(tmp.path() + "/ose"));
    EXPECT_EQ(Ask(server, QStringLiteral("alice"), kSetBlackList, "<root><oprType>1</root>").status, 400);
    EXPECT_EQ(Ask(server, QStringLiteral("alice"), kSetBlackList, "").status, 400);
    EXPECT_EQ(Ask(server, QString(), kSetBlackList, ChangeOf(1, "bob")).status, 400);
    const Exchange other = Ask(server, QStringLiteral("alice"), kSetCommon,
                               "<CommonSetting><account>bob</account><setting><name>autoConfirm</name>"
                               "<value>1</value></setting></CommonSetting>");
    EXPECT_TRUE(other.answer.contains("resultCode=\"1\"")) << other.answer.constData();
    EXPECT_TRUE(server.State(QStringLiteral("bob")).isEmpty());
    // A user id with path characters names no file outside the state folder.
    EXPECT_EQ(Ask(server, QStringLiteral("../../x"), kSetBlackList, ChangeOf(1, "bob")).status, 200);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(server.BlackList(QStringLiteral("../../x")), QStringList{QStringLiteral("bob")});
}

}  // namespace
