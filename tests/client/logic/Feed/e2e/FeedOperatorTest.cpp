// Feeds end to end: two accounts of the operator program, each in a client process of its own
// with the program's login road, publish, repost, page, save and comment through the
// feed-and-settings worker; the operator delivers an account's feeds to its friends unless they
// reject feeds.
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice"]}
  ],
  "microblog": {"users": {"alice-weibo": "weibo-password"}, "failText": "#fail"}
}
)";

class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_feed_client"),
                                    {root, auth, ca, account, account + QStringLiteral("-password")}, account,
                                    "FEED_DEBUG", root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(10000, true); }

    // Sends a command, checks that the worker took it, and gives the answer line.
    QString Request(const QString& command, const QString& answer)
    {
        Send(command);
        EXPECT_EQ(Next("ret "), QStringLiteral("ret 0")) << Seen().toStdString();
        return Next(answer + QLatin1Char(' '));
    }
    // The feed lines of the received page.
    QStringList Page()
    {
        const QString head = Request(QStringLiteral("received"), QStringLiteral("page"));
        QStringList feeds;
        for (int i = head.section(QLatin1Char(' '), 1).toInt(); i > 0; --i)
            feeds << Next(QStringLiteral("feed ")).mid(5);
        return feeds;
    }
};

// Writes a file of `size` bytes, byte i being (i * step + i / period) & 0xff; its bytes, or none
// when it could not be written.
QByteArray WritePicture(const QString& path, int size, int step, int period)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * step + i / period) & 0xff));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? bytes : QByteArray();
}

QString Id(const QString& line)
{
    return line.section(QLatin1Char(' '), 1, 1);
}

class FeedOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kAccounts);
        accounts.close();
        ASSERT_TRUE(op.Start()) << op.Output().constData();
        ASSERT_TRUE(op.Printed(QStringList{"auth", "ca"})) << op.Output().constData();
    }
    void TearDown() override { op.Stop(); }

    void Login(Client& client, const QString& account)
    {
        ASSERT_TRUE(client.Start(tmp.Path() + "/" + account, op.Printed("auth"), op.Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_FALSE(client.Next("friends").isNull()) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
};

}  // namespace

TEST_F(FeedOperatorTest, FriendsReceiveFeedsRepostsAndCommentsUntilTheyRejectFeeds)
{
    Client alice, bob;
    Login(alice, "alice");
    Login(bob, "bob");

    // A text outside the national code page survives the trip.
    const QString text = QStringLiteral("早上好 \U0001F600 & <ok>");
    const QString first = Id(alice.Request("publish " + text, "published"));
    const QString picture =
        Id(alice.Request("picture http://127.0.0.1:1/get?fileid=pic42.jpg&x=1 看这个", "published"));
    const QString repost = Id(alice.Request("repost " + picture + " 转发 \U0001F44D", "reposted"));
    ASSERT_FALSE(first.isEmpty() || picture.isEmpty() || repost.isEmpty()) << alice.Seen().toStdString();

    // Newest first: the repost with its origin, the picture with its medium, the text.
    const QStringList page = bob.Page();
    ASSERT_EQ(page.size(), 3) << bob.Seen().toStdString();
    const QString own = page[0].section(QStringLiteral(" <- "), 0, 0);
    const QString origin = page[0].section(QStringLiteral(" <- "), 1);
    EXPECT_EQ(own.section('|', 0, 2), repost + "|alice|Alice");
    EXPECT_EQ(own.section('|', 4, 6), QStringLiteral("转发 \U0001F44D|2|") + picture);
    EXPECT_EQ(origin.section('|', 0, 2), picture + "|alice|Alice");
    EXPECT_EQ(origin.section('|', 4, 4), QStringLiteral("看这个"));
    // The origin's picture: type 1, media index from the feed id and the address's extension.
    EXPECT_EQ(origin.section('|', 10, 11), "1|" + picture + ".jpg");
    EXPECT_TRUE(origin.section('|', 12, 12).endsWith("/Users/bob/Image/" + picture + ".jpg"))
        << origin.toStdString();
    EXPECT_EQ(page[1].section('|', 0, 0), picture);
    EXPECT_EQ(page[1].section('|', 10, 11), "1|" + picture + ".jpg");
    EXPECT_EQ(page[2].section('|', 0, 0), first);
    EXPECT_EQ(page[2].section('|', 4, 5), text + "|1");

    // The page into bob's own user database and back: feeds, media rows and the origin, each feed
    // stored once although the picture came both as a feed and as the repost's origin.
    EXPECT_EQ(bob.Ask("save", "saved"), QStringLiteral("saved 3 SAME rows 3")) << bob.Seen().toStdString();

    // Bob comments; alice's comment page of the feed names him as her friend list does.
    const QString comment = Id(bob.Request("comment " + first + " alice 赞 \U0001F389", "commented"));
    ASSERT_FALSE(comment.isEmpty()) << bob.Seen().toStdString();
    EXPECT_EQ(alice.Request("comments " + first, "cmntpage"), QStringLiteral("cmntpage 1"));
    EXPECT_EQ(alice.Next("comment "), "comment " + comment + QStringLiteral("|bob|Bob|赞 \U0001F389"));

    // Bob rejects feeds: the switch is kept, and alice's next feed does not reach him.
    EXPECT_EQ(bob.Request("reject 1", "config"), QStringLiteral("config 0"));
    EXPECT_EQ(bob.Request("queryreject", "reject"), QStringLiteral("reject 0 1"));
    const QString later = Id(alice.Request("publish 没人看见", "published"));
    const QStringList after = bob.Page();
    ASSERT_EQ(after.size(), 3) << bob.Seen().toStdString();
    for (const QString& feed : after)
        EXPECT_NE(feed.section('|', 0, 0), later) << feed.toStdString();
    EXPECT_EQ(after[0].section('|', 0, 0), repost);

    // Deleting a feed of someone else fails and names that feed; alice deletes her own.
    EXPECT_EQ(bob.Request("delete " + first, "deleted"), "deleted 1 1 " + first);
    EXPECT_EQ(alice.Request("delete " + first, "deleted"), "deleted 1 0 " + first);
    EXPECT_EQ(bob.Page().size(), 2) << bob.Seen().toStdString();
    alice.Stop();
    bob.Stop();
}

TEST_F(FeedOperatorTest, PictureFeedThroughTheFeedManagerReachesTheFriendByteForByte)
{
    Client alice, bob;
    Login(alice, "alice");
    Login(bob, "bob");

    // A picture of a few hundred kilobytes with every byte value.
    const QString source = tmp.Path() + "/holiday.png";
    const QByteArray picture = WritePicture(source, 300 * 1024, 7, 251);
    ASSERT_FALSE(picture.isEmpty());

    // Upload, then publish: the state and the answer with the new feed's id.
    alice.Send("mgrpicture " + source + " 海边 \U0001F30A");
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 0"));
    EXPECT_EQ(alice.Next("state "), QStringLiteral("state 2")) << alice.Seen().toStdString();
    const QString published = alice.Next("mgrpublished ");
    ASSERT_TRUE(published.startsWith("mgrpublished 0 ")) << alice.Seen().toStdString();
    const QString id = published.section(' ', 2);
    ASSERT_FALSE(id.isEmpty());

    // Bob's first page holds it; the manager downloads the picture into bob's picture folder.
    EXPECT_EQ(bob.Request("mgrpage", "mgrpage"), QStringLiteral("mgrpage 0 1")) << bob.Seen().toStdString();
    const QString feed = bob.Next("mgrfeed ");
    EXPECT_EQ(feed.section('|', 0, 1), "mgrfeed " + id + "|0");
    const QString download = bob.Next("download ");
    ASSERT_TRUE(download.startsWith("download 0 " + id + " 0 0 ")) << bob.Seen().toStdString();
    const QString local = download.section(' ', 5);
    EXPECT_EQ(local, feed.section('|', 2));
    EXPECT_TRUE(local.startsWith(tmp.Path() + "/bob/")) << local.toStdString();
    EXPECT_TRUE(local.contains("/Users/bob/Image/" + id + ".")) << local.toStdString();
    QFile received(local);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << local.toStdString();
    EXPECT_TRUE(received.readAll() == picture);

    // Bob's comment counts on his side at once, and on alice's next page.
    bob.Send("mgrcomment " + id + " alice 真美");
    EXPECT_EQ(bob.Next("ret "), QStringLiteral("ret 0"));
    EXPECT_EQ(bob.Next("cmntcount "), "cmntcount " + id + " 1") << bob.Seen().toStdString();
    const QString commented = bob.Next("mgrcommented ");
    EXPECT_TRUE(commented.startsWith("mgrcommented 0 ") && commented.size() > 15) << bob.Seen().toStdString();
    EXPECT_EQ(alice.Request("mgrpage", "mgrpage"), QStringLiteral("mgrpage 0 1"))
        << alice.Seen().toStdString();
    EXPECT_EQ(alice.Next("mgrfeed ").section('|', 0, 1), "mgrfeed " + id + "|1")
        << alice.Seen().toStdString();
    alice.Stop();
    bob.Stop();
}

TEST_F(FeedOperatorTest, MicroblogBindingAndPostsReachTheGateway)
{
    Client alice;
    Login(alice, "alice");
    // The login answer named the gateway: the session's list shows the platform unbound.
    alice.Send(QStringLiteral("mbplats"));
    EXPECT_EQ(alice.Next("mbplats "), QStringLiteral("mbplats SINA_WEIBO:3:0:"))
        << alice.Seen().toStdString();
    // The gateway's posts of alice, one JSON line each.
    const auto keptPosts = [&] {
        QFile file(tmp.Path() + "/operator/microblog/alice.posts");
        QList<QJsonObject> lines;
        if (file.open(QIODevice::ReadOnly))
            while (!file.atEnd())
                lines << QJsonDocument::fromJson(file.readLine()).object();
        return lines;
    };
    const auto posts = [&] {
        QStringList texts;
        for (const QJsonObject& post : keptPosts())
            texts << post.value("text").toString();
        return texts;
    };

    // A post before binding asks for a binding; a wrong password binds nothing.
    alice.Send(QStringLiteral("mbtext 太早"));
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 2"));
    EXPECT_FALSE(alice.Next("mbneedbind").isNull()) << alice.Seen().toStdString();
    alice.Send(QStringLiteral("mbbind alice-weibo wrong"));
    EXPECT_EQ(alice.Next("mbbound "), QStringLiteral("mbbound 0")) << alice.Seen().toStdString();
    alice.Send(QStringLiteral("mbbind alice-weibo weibo-password"));
    EXPECT_EQ(alice.Next("mbbound "), QStringLiteral("mbbound 1")) << alice.Seen().toStdString();
    alice.Send(QStringLiteral("mbplats"));
    EXPECT_EQ(alice.Next("mbplats "), QStringLiteral("mbplats SINA_WEIBO:1:1:alice-weibo"))
        << alice.Seen().toStdString();

    // Three pieces in one post, in order.
    alice.Send(QStringLiteral("mbtext 第一段 \U0001F600|第二段|第三段"));
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 2"));
    EXPECT_EQ(alice.Next("mbsent "), QStringLiteral("mbsent 1")) << alice.Seen().toStdString();
    EXPECT_EQ(posts(), (QStringList{QStringLiteral("第一段 \U0001F600"), QStringLiteral("第二段"),
                                    QStringLiteral("第三段")}));

    // The gateway refuses piece two: one need-bind, no result, piece three never sent (the next
    // post is the next one the gateway sees).
    alice.Send(QStringLiteral("mbtext 甲|乙 #fail|丙"));
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 2"));
    EXPECT_FALSE(alice.Next("mbneedbind").isNull()) << alice.Seen().toStdString();
    alice.Send(QStringLiteral("mbtext 丁"));
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 2"));
    EXPECT_EQ(alice.Next("mbsent "), QStringLiteral("mbsent 1")) << alice.Seen().toStdString();
    EXPECT_FALSE(alice.Seen().contains("mbsent 0"));
    EXPECT_EQ(posts().mid(3), (QStringList{QStringLiteral("甲"), QStringLiteral("丁")}));

    // A picture with every byte value reaches the gateway whole.
    const QString source = tmp.Path() + "/sunset.jpg";
    const QByteArray picture = WritePicture(source, 200 * 1024, 11, 253);
    ASSERT_FALSE(picture.isEmpty());
    alice.Send("mbpicture " + source + QStringLiteral(" 日落"));
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 2"));
    EXPECT_EQ(alice.Next("mbsent "), QStringLiteral("mbsent 1")) << alice.Seen().toStdString();
    ASSERT_FALSE(keptPosts().isEmpty());
    const QJsonObject last = keptPosts().last();
    EXPECT_EQ(last.value("text").toString(), QStringLiteral("日落"));
    EXPECT_EQ(last.value("pictureName").toString(), QStringLiteral("sunset.jpg"));
    QFile kept(tmp.Path() + "/operator/microblog/" + last.value("pictureFile").toString());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == picture);

    // Neither the microblog password nor the token reached the client's log.
    alice.Stop();
    QFile log(tmp.Path() + "/alice/data/Log/mirelTrace.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("BindMBlogAccount"));
    EXPECT_FALSE(text.contains("weibo-password"));
    EXPECT_FALSE(text.contains("alice-token"));
}
