// The operator's feed-and-settings server: what it keeps per account, across restarts, and what
// it refuses.
#include "operator/ose/OseServer.h"

#include "operator/common/OperatorStore.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using mirelpeers::OseServer;

namespace {

// The operator's database in the folder (a second one on the same folder sees what the first kept).
std::unique_ptr<mirelpeers::OperatorStore> StoreIn(const QString& dir)
{
    std::unique_ptr<mirelpeers::OperatorStore> store(new mirelpeers::OperatorStore);
    QString error;
    EXPECT_TRUE(store->Open(dir + "/operator.db", &error)) << error.toStdString();
    return store;
}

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
        const auto serverStore = StoreIn(tmp.path());
        ASSERT_TRUE(server.Open(serverStore.get()));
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
    const auto againStore = StoreIn(tmp.path());
    ASSERT_TRUE(again.Open(againStore.get()));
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
    const auto serverStore = StoreIn(tmp.path());
    ASSERT_TRUE(server.Open(serverStore.get()));
    EXPECT_EQ(Ask(server, QStringLiteral("alice"), kSetBlackList, "<root><oprType>1</root>").status, 400);
    EXPECT_EQ(Ask(server, QStringLiteral("alice"), kSetBlackList, "").status, 400);
    EXPECT_EQ(Ask(server, QString(), kSetBlackList, ChangeOf(1, "bob")).status, 400);
    const Exchange other = Ask(server, QStringLiteral("alice"), kSetCommon,
                               "<CommonSetting><account>bob</account><setting><name>autoConfirm</name>"
                               "<value>1</value></setting></CommonSetting>");
    EXPECT_TRUE(other.answer.contains("resultCode=\"1\"")) << other.answer.constData();
    EXPECT_TRUE(server.State(QStringLiteral("bob")).isEmpty());
    // A user id with path characters is a name in the database, never a file.
    EXPECT_EQ(Ask(server, QStringLiteral("../../x"), kSetBlackList, ChangeOf(1, "bob")).status, 200);
    EXPECT_TRUE(
        QDir(tmp.path()).entryList(QDir::Files).filter(QRegularExpression("^(?!operator\\.db)")).isEmpty());
    EXPECT_EQ(server.BlackList(QStringLiteral("../../x")), QStringList{QStringLiteral("bob")});
}

}  // namespace

// Feeds: a feed reaches its publisher's audience at once unless a receiver rejects feeds then;
// reposts carry their origin, comments count on their feed, and only owners delete.
TEST(OseServer, DeliversFeedsToTheAudienceThatDoesNotRejectThemAndTellsIt)
{
    QTemporaryDir tmp;
    OseServer server;
    const auto serverStore = StoreIn(tmp.path());
    ASSERT_TRUE(server.Open(serverStore.get()));
    server.SetAudience([](const QString& publisher) {
        return publisher == QLatin1String("alice") ? QStringList{"bob", "carol"} : QStringList{"alice"};
    });
    // Who was told of a new feed, and by whom: "publisher>account" per notice.
    QStringList told;
    server.SetFeedNotice([&](const QStringList& accounts, const QString& publisher) {
        for (const QString& account : accounts)
            told << publisher + ">" + account;
    });
    const QByteArray feeds = "/lumeriaApp/devapp/ICommRec";
    const auto publish = [&](const char* text) {
        return Ask(
            server, "alice", feeds,
            QByteArray(
                "<publishFeed><feed><sndUsr>alice</sndUsr><appID>900000</appID><feedClass>2</feedClass>"
                "<txt><![CDATA[<body>") +
                text + "</body><image src=\"http://h/p.jpg\"/>]]></txt><channel/></feed></publishFeed>");
    };
    const Exchange first = publish("one");
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(first.answer.contains("<feedResult><feedID>1</feedID></feedResult>"))
        << first.answer.constData();
    EXPECT_EQ(told, (QStringList{"alice>bob", "alice>carol"}));
    const Exchange rejected = Ask(server, "carol", "/lumeriaApp/openIntf/IXMPPMgt/setConfig",
                                  "<root><account>carol</account><rejectFeed>1</rejectFeed></root>");
    EXPECT_TRUE(rejected.answer.contains("<resultCode>0</resultCode>")) << rejected.answer.constData();
    const Exchange query = Ask(server, "carol", "/lumeriaApp/openIntf/IXMPPMgt/queryConfig",
                               "<root><account>carol</account></root>");
    EXPECT_TRUE(query.answer.contains("<rejectFeed>1</rejectFeed>")) << query.answer.constData();
    EXPECT_TRUE(Ask(server, "carol", "/lumeriaApp/openIntf/IXMPPMgt/queryConfig",
                    "<root><account>bob</account></root>")
                    .answer.contains("<resultCode>1</resultCode>"));
    const Exchange repost =
        Ask(server, "alice", feeds,
            "<repostFeed><accnt>alice</accnt><feedID>1</feedID><txt><![CDATA[<body>re</body>]]>"
            "</txt></repostFeed>");
    EXPECT_TRUE(repost.answer.contains("<feedID>2</feedID>")) << repost.answer.constData();
    // Only who took the repost hears of it.
    EXPECT_EQ(told, (QStringList{"alice>bob", "alice>carol", "alice>bob"}));

    const Exchange bobPage =
        Ask(server, "bob", feeds, "<getRcvFeed><accnt>bob</accnt><startID>0</startID></getRcvFeed>");
    EXPECT_TRUE(bobPage.answer.contains("length=\"2\"")) << bobPage.answer.constData();
    EXPECT_TRUE(bobPage.answer.contains("<originFeed><feedID>1</feedID>")) << bobPage.answer.constData();
    EXPECT_TRUE(bobPage.answer.contains("<fwdCount>1</fwdCount>")) << bobPage.answer.constData();
    // Carol got the first feed, not the one after her rejection.
    const Exchange carolPage = Ask(server, "carol", feeds, "<getRcvFeed><accnt>carol</accnt></getRcvFeed>");
    EXPECT_TRUE(carolPage.answer.contains("length=\"1\"")) << carolPage.answer.constData();
    // Older than 2: only the first.
    EXPECT_TRUE(Ask(server, "bob", feeds, "<getRcvFeed><startID>2</startID></getRcvFeed>")
                    .answer.contains("length=\"1\""));
    EXPECT_TRUE(Ask(server, "bob", feeds, "<getFeed><startID>2</startID><endID>2</endID></getFeed>")
                    .answer.contains("<feedID>2</feedID>"));

    const Exchange comment =
        Ask(server, "bob", feeds,
            "<postFeedCmnt><accnt>bob</accnt><feedID>1</feedID><txt><![CDATA[<body>nice</body>]]>"
            "</txt><nickName>Bob</nickName></postFeedCmnt>");
    EXPECT_TRUE(comment.answer.contains("<cmntResult><cmntID>1</cmntID></cmntResult>"))
        << comment.answer.constData();
    EXPECT_EQ(told.size(), 3) << "a comment is no new feed";
    const Exchange comments = Ask(server, "alice", feeds, "<getFeedCmnt><feedID>1</feedID></getFeedCmnt>");
    EXPECT_TRUE(comments.answer.contains("<objUsr>alice</objUsr><cmntTime>")) << comments.answer.constData();
    EXPECT_TRUE(comments.answer.contains("<nickName>Bob</nickName>")) << comments.answer.constData();
    EXPECT_TRUE(Ask(server, "alice", feeds, "<getAllCmnt/>").answer.contains("length=\"1\""));
    // Carol neither wrote the comment nor published the feed.
    EXPECT_TRUE(Ask(server, "carol", feeds, "<delCmntByID><cmntID>1</cmntID></delCmntByID>")
                    .answer.contains("resultCode=\"1\""));
    EXPECT_TRUE(Ask(server, "bob", feeds, "<delSndFeed><feedlist>1</feedlist></delSndFeed>")
                    .answer.contains("resultCode=\"1\""));
    // The client's form: the id and a closing 0.
    EXPECT_TRUE(Ask(server, "alice", feeds, "<delSndFeed><feedlist>1,0</feedlist></delSndFeed>")
                    .answer.contains("resultCode=\"0\""));
    EXPECT_TRUE(Ask(server, "bob", feeds, "<getRcvFeed/>").answer.contains("length=\"1\""));
    EXPECT_TRUE(Ask(server, "alice", feeds, "<getFeedCmnt><feedID>1</feedID></getFeedCmnt>")
                    .answer.contains("length=\"0\""));
    EXPECT_EQ(Ask(server, "alice", feeds, "<noSuchRequest/>").status, 400);
    // Everything is kept in the data folder.
    OseServer again;
    const auto againStore = StoreIn(tmp.path());
    ASSERT_TRUE(again.Open(againStore.get()));
    EXPECT_TRUE(Ask(again, "bob", feeds, "<getRcvFeed/>").answer.contains("<feedID>2</feedID>"));
}

TEST(OseServer, TakesOverTheFilesOfAnEarlierDataFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/ose"));
    const auto write = [&tmp](const QString& name, const QByteArray& text) {
        QFile file(tmp.path() + "/ose/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Files were named by the hex form of the user id; one that is no hex form is no user's.
    write(QString::fromLatin1(QByteArray("alice").toHex()) + ".json", R"({"blackList": ["bob"]})");
    write("zz.json", R"({"blackList": ["carol"]})");
    OseServer server;
    const auto store = StoreIn(tmp.path());
    ASSERT_TRUE(server.Open(store.get(), tmp.path() + "/ose"));
    EXPECT_EQ(server.BlackList(QStringLiteral("alice")), QStringList{QStringLiteral("bob")});
    EXPECT_EQ(store->Names("ose/user/"), QStringList{QStringLiteral("ose/user/alice")});
    // What changes from now on is the database's; the old file is not read again.
    EXPECT_EQ(Ask(server, QStringLiteral("alice"), kSetBlackList, ChangeOf(3, "bob")).status, 200);
    OseServer again;
    ASSERT_TRUE(again.Open(store.get(), tmp.path() + "/ose"));
    EXPECT_TRUE(again.BlackList(QStringLiteral("alice")).isEmpty());
}
