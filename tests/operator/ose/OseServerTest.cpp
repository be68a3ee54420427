// The operator's feed-and-settings server: what it keeps per account, across restarts, and what
// it refuses.
#include "operator/ose/OseServer.h"

#include "operator/common/OperatorStore.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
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
    server.SetDisplayName([](const QString& account) { return account == "bob" ? "Bob" : QString(); });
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
            "</txt><nickName>Alice</nickName></postFeedCmnt>");
    EXPECT_TRUE(comment.answer.contains("<cmntResult><cmntID>1</cmntID></cmntResult>"))
        << comment.answer.constData();
    EXPECT_EQ(told.size(), 3) << "a comment is no new feed";
    const Exchange comments = Ask(server, "alice", feeds, "<getFeedCmnt><feedID>1</feedID></getFeedCmnt>");
    EXPECT_TRUE(comments.answer.contains("<objUsr>alice</objUsr><cmntTime>")) << comments.answer.constData();
    // The name is the writer's own, whatever the request says.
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

namespace {

const QByteArray kFeeds = "/lumeriaApp/devapp/ICommRec";

QByteArray PublishOf(const QString& body)
{
    return "<publishFeed><feed><appID>900000</appID><txt><![CDATA[<body>" + body.toUtf8() +
           "</body>]]></txt></feed></publishFeed>";
}

QByteArray CommentOf(int feed, const QString& body)
{
    return "<postFeedCmnt><feedID>" + QByteArray::number(feed) + "</feedID><txt><![CDATA[<body>" +
           body.toUtf8() + "</body>]]></txt></postFeedCmnt>";
}

bool Done(const Exchange& e)
{
    return e.status == 200 && e.answer.contains("resultCode=\"0\"");
}

// Alice (system id 1001) publishes to bob only; carol and dave are no friends of hers.
void Friends(OseServer& server)
{
    server.SetFormsOf([](const QString& id) {
        if (id == "alice" || id == "1001")
            return QStringList{"alice", "1001"};
        if (id == "bob" || id == "1002")
            return QStringList{"bob", "1002"};
        return QStringList();
    });
    server.SetAudience(
        [](const QString& publisher) { return publisher == "alice" ? QStringList{"bob"} : QStringList(); });
    server.SetDisplayName([](const QString& account) { return account == "carol" ? "Carol" : QString(); });
}

}  // namespace

// A feed, its comments and its reposts are for those it went to: another account neither reads
// nor comments nor reposts it, by any request, and a comment shows its writer's own name.
TEST(OseServer, AFeedAndItsCommentsAreForThoseItWentToOnly)
{
    OseServer server;
    Friends(server);
    ASSERT_TRUE(server.Open(nullptr));
    ASSERT_TRUE(Done(Ask(server, "alice", kFeeds, PublishOf("hello"))));
    ASSERT_TRUE(Done(Ask(server, "bob", kFeeds, CommentOf(1, "hi"))));
    const struct
    {
        const char* request;
        const char* refused;  // what carol gets
    } cases[] = {
        {"<getFeed><startID>1</startID><endID>1</endID></getFeed>", "length=\"0\""},
        {"<getSndFeed><feedUsr>alice</feedUsr></getSndFeed>", "length=\"0\""},
        {"<getSndFeed><feedUsr>1001</feedUsr></getSndFeed>", "length=\"0\""},
        {"<getFeedCmnt><feedID>1</feedID></getFeedCmnt>", "length=\"0\""},
        {"<postFeedCmnt><feedID>1</feedID><txt><![CDATA[<body>x</body>]]></txt>"
         "<nickName>Alice</nickName></postFeedCmnt>",
         "resultCode=\"1\""},
        {"<repostFeed><feedID>1</feedID><txt><![CDATA[<body>x</body>]]></txt></repostFeed>",
         "resultCode=\"1\""},
    };
    for (const auto& c : cases) {
        const Exchange carol = Ask(server, "carol", kFeeds, c.request);
        EXPECT_TRUE(carol.answer.contains(c.refused)) << c.request << "\n" << carol.answer.constData();
        // Bob, who got the feed, may do each.
        const Exchange bob = Ask(server, "bob", kFeeds, c.request);
        EXPECT_FALSE(bob.answer.contains(c.refused)) << c.request << "\n" << bob.answer.constData();
    }
    // A comment carol writes on her own feed shows her name, not the one she gives.
    ASSERT_TRUE(Done(Ask(server, "carol", kFeeds, PublishOf("mine"))));
    ASSERT_TRUE(Done(Ask(server, "carol", kFeeds,
                         "<postFeedCmnt><feedID>3</feedID><txt><![CDATA[<body>x</body>]]></txt>"
                         "<nickName>Alice</nickName></postFeedCmnt>")));
    const Exchange own = Ask(server, "carol", kFeeds, "<getFeedCmnt><feedID>3</feedID></getFeedCmnt>");
    EXPECT_TRUE(own.answer.contains("<nickName>Carol</nickName>")) << own.answer.constData();
    EXPECT_FALSE(own.answer.contains("Alice")) << own.answer.constData();
}

// The credentials may name an account by its system id: what it publishes so reaches its
// friends, and what it received or published is the same under either form.
TEST(OseServer, EitherFormOfTheCredentialsActsForTheSameAccount)
{
    OseServer server;
    Friends(server);
    ASSERT_TRUE(server.Open(nullptr));
    QStringList told;
    server.SetFeedNotice([&](const QStringList& accounts, const QString& publisher) {
        for (const QString& account : accounts)
            told << publisher + ">" + account;
    });
    ASSERT_TRUE(Done(Ask(server, "1001", kFeeds, PublishOf("by id"))));
    EXPECT_EQ(told, QStringList{"alice>bob"});
    for (const char* bob : {"bob", "1002"})
        EXPECT_TRUE(Ask(server, bob, kFeeds, "<getRcvFeed/>").answer.contains("length=\"1\"")) << bob;
    EXPECT_TRUE(Ask(server, "alice", kFeeds, "<getSndFeed/>").answer.contains("<sndUsr>alice</sndUsr>"));
    // Bob rejects feeds under his system id: a feed to "bob" then passes him by.
    EXPECT_TRUE(Ask(server, "1002", "/lumeriaApp/openIntf/IXMPPMgt/setConfig",
                    "<root><account>1002</account><rejectFeed>1</rejectFeed></root>")
                    .answer.contains("<resultCode>0</resultCode>"));
    ASSERT_TRUE(Done(Ask(server, "alice", kFeeds, PublishOf("again"))));
    EXPECT_EQ(told, QStringList{"alice>bob"});
}

// What one account keeps is bounded at the door: a text at its bound is taken and one past it
// refused, as are a feed, a comment on a feed and a comment of a writer past their counts; the
// received list keeps the newest feeds.
TEST(OseServer, FeedsAndCommentsAreBoundedPerItemAndPerAccount)
{
    using mirelpeers::OseFeeds;
    OseServer server;
    server.SetAudience(
        [](const QString& publisher) { return publisher == "bob" ? QStringList() : QStringList{"bob"}; });
    ASSERT_TRUE(server.Open(nullptr));
    EXPECT_TRUE(Done(Ask(server, "alice", kFeeds, PublishOf(QString(OseFeeds::kMaxBodyChars, 'a')))));
    EXPECT_FALSE(Done(Ask(server, "alice", kFeeds, PublishOf(QString(OseFeeds::kMaxBodyChars + 1, 'a')))));
    EXPECT_TRUE(Done(Ask(server, "alice", kFeeds, CommentOf(1, QString(OseFeeds::kMaxBodyChars, 'c')))));
    EXPECT_FALSE(Done(Ask(server, "alice", kFeeds, CommentOf(1, QString(OseFeeds::kMaxBodyChars + 1, 'c')))));
    EXPECT_EQ(Ask(server, "alice", kFeeds, PublishOf(QString(OseServer::kMaxRequestBytes, 'a'))).status, 413);

    for (int i = 2; i <= OseFeeds::kMaxFeedsPerAccount; ++i)
        ASSERT_TRUE(Done(Ask(server, "alice", kFeeds, PublishOf("f")))) << i;
    EXPECT_FALSE(Done(Ask(server, "alice", kFeeds, PublishOf("one too many"))));
    EXPECT_FALSE(
        Done(Ask(server, "alice", kFeeds,
                 "<repostFeed><feedID>2</feedID><txt><![CDATA[<body>x</body>]]></txt></repostFeed>")));
    // Deleting one makes room again.
    EXPECT_TRUE(Done(Ask(server, "alice", kFeeds, "<delSndFeed><feedlist>2,0</feedlist></delSndFeed>")));
    EXPECT_TRUE(Done(Ask(server, "alice", kFeeds, PublishOf("room"))));

    for (int i = 1; i <= OseFeeds::kMaxCommentsPerFeed; ++i)
        ASSERT_TRUE(Done(Ask(server, "bob", kFeeds, CommentOf(3, "c")))) << i;
    EXPECT_FALSE(Done(Ask(server, "bob", kFeeds, CommentOf(3, "one too many"))));
    // Bob fills three more feeds: then his own count is at its bound, on any feed.
    for (int feed = 4; feed < 4 + OseFeeds::kMaxCommentsPerAccount / OseFeeds::kMaxCommentsPerFeed - 1;
         ++feed)
        for (int i = 0; i < OseFeeds::kMaxCommentsPerFeed; ++i)
            ASSERT_TRUE(Done(Ask(server, "bob", kFeeds, CommentOf(feed, "c")))) << feed << " " << i;
    EXPECT_FALSE(Done(Ask(server, "bob", kFeeds, CommentOf(9, "one too many"))));
    EXPECT_TRUE(Done(Ask(server, "alice", kFeeds, CommentOf(9, "alice may"))));
    // A deleted comment gives its writer room again.
    EXPECT_TRUE(Done(Ask(server, "alice", kFeeds, "<delCmntByID><cmntID>3</cmntID></delCmntByID>")));
    EXPECT_TRUE(Done(Ask(server, "bob", kFeeds, CommentOf(9, "room"))));

    // Carol publishes to bob too: after alice's 501 and her 500 his received list holds the
    // newest only.
    static_assert(OseFeeds::kMaxFeedsPerAccount + 501 == OseFeeds::kMaxReceived + 1, "one past the bound");
    for (int i = 0; i < OseFeeds::kMaxFeedsPerAccount; ++i)
        ASSERT_TRUE(Done(Ask(server, "carol", kFeeds, PublishOf("c")))) << i;
    const QStringList received = server.Feeds().Received("bob");
    EXPECT_EQ(received.size(), OseFeeds::kMaxReceived);
    EXPECT_FALSE(received.contains("1"));
}

// The single feeds document of an earlier version becomes rows of their own at the first open,
// each feed still for those it went to; from then on every feed and comment is a row.
TEST(OseServer, TheFeedsDocumentOfAnEarlierVersionBecomesRowsOnce)
{
    QTemporaryDir tmp;
    const auto store = StoreIn(tmp.path());
    const QByteArray legacy = R"({"nextFeed": 3, "nextComment": 2,
        "feeds": {"1": {"id": 1, "sndUsr": "1001", "body": "old", "feedType": "1", "cmntCount": 1},
                  "2": {"id": 2, "sndUsr": "alice", "body": "gone", "feedType": "1", "deleted": true}},
        "comments": {"1": {"id": 1, "objID": "1", "objUsr": "1001", "cmntUsr": "bob", "body": "re"}},
        "received": {"bob": [1, 2]}})";
    ASSERT_TRUE(store->Put("ose/feeds", QJsonDocument::fromJson(legacy).object()));
    {
        OseServer server;
        Friends(server);
        ASSERT_TRUE(server.Open(store.get()));
        EXPECT_FALSE(store->Names("").contains("ose/feeds"));
        EXPECT_EQ(store->Names("ose/feed/"), QStringList{"ose/feed/1"});
        EXPECT_EQ(store->Names("ose/comment/"), QStringList{"ose/comment/1"});
        ASSERT_TRUE(Done(Ask(server, "alice", kFeeds, PublishOf("new"))));
        EXPECT_EQ(store->Names("ose/feed/"), (QStringList{"ose/feed/1", "ose/feed/3"}));
    }
    OseServer again;
    Friends(again);
    ASSERT_TRUE(again.Open(store.get()));
    const Exchange bob = Ask(again, "bob", kFeeds, "<getRcvFeed/>");
    EXPECT_TRUE(bob.answer.contains("length=\"2\"")) << bob.answer.constData();
    EXPECT_TRUE(bob.answer.contains("<body>old</body>")) << bob.answer.constData();
    EXPECT_TRUE(Ask(again, "1001", kFeeds, "<getFeedCmnt><feedID>1</feedID></getFeedCmnt>")
                    .answer.contains("<cmntUsr>bob</cmntUsr>"));
    EXPECT_TRUE(Ask(again, "carol", kFeeds, "<getFeedCmnt><feedID>1</feedID></getFeedCmnt>")
                    .answer.contains("length=\"0\""));
}

// A black list holds a bounded number of bounded names; the check of a message finds a listed
// sender under either form of each side, also after a restart.
TEST(OseServer, TheBlackListIsBoundedAndCheckedFromMemory)
{
    QTemporaryDir tmp;
    const auto store = StoreIn(tmp.path());
    {
        OseServer server;
        ASSERT_TRUE(server.Open(store.get()));
        const auto add = [&](const QString& name) {
            return Ask(server, "1001", kSetBlackList, ChangeOf(1, name.toUtf8().constData()))
                .answer.contains("<retCode>0</retCode>");
        };
        EXPECT_TRUE(add(QString(OseServer::kMaxBlackListName, 'n')));
        EXPECT_FALSE(add(QString(OseServer::kMaxBlackListName + 1, 'n')));
        for (int i = 1; i < OseServer::kMaxBlackList - 1; ++i)
            ASSERT_TRUE(add(QString::number(5000 + i))) << i;
        EXPECT_TRUE(add("carol"));
        EXPECT_FALSE(add("dave"));
        EXPECT_EQ(server.BlackList("1001").size(), OseServer::kMaxBlackList);
        // A removal is taken at the bound.
        EXPECT_EQ(Ask(server, "1001", kSetBlackList, ChangeOf(3, "5001")).status, 200);
        EXPECT_TRUE(add("dave"));
        EXPECT_TRUE(server.Blocks({"alice", "1001"}, {"CAROL", "1003"}));
    }
    OseServer again;
    ASSERT_TRUE(again.Open(store.get()));
    EXPECT_TRUE(again.Blocks({"alice", "1001"}, {"carol", "1003"}));
    EXPECT_TRUE(again.Blocks({"alice", "1001"}, {"dave"}));
    EXPECT_FALSE(again.Blocks({"alice", "1001"}, {"bob", "1002"}));
    EXPECT_FALSE(again.Blocks({"bob", "1002"}, {"carol", "1003"}));
}
