// The feed windows between two accounts of the operator program, each in a client process of its
// own: alice publishes a picture feed, bob's feed item shows it (her display name as plain text),
// downloads and opens the picture and comments through the detail view, and alice's detail view
// lists the comment with bob's name, whose profile opens once.
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {

// Bob follows alice; alice does not count bob as a friend, so he is a stranger to her.
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "<b>Al&'ice</b>", "friends": []},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice"]}
  ]
}
)";

class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_feed_ui_client"),
                                    {root, auth, ca, account, account + QStringLiteral("-password")}, account,
                                    "FEED_UI_DEBUG", root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(10000, true); }
};

class FeedWindowsOperatorTest : public ::testing::Test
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
        // The own profile names the account in its feeds and comments.
        ASSERT_FALSE(client.Next("ready ").isNull()) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
};

}  // namespace

TEST_F(FeedWindowsOperatorTest, PictureFeedCommentedByAStranger)
{
    Client alice, bob;
    Login(alice, "alice");
    Login(bob, "bob");

    const QString source = tmp.Path() + "/beach.png";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(source, "PNG"));
    alice.Send("publish " + source + QStringLiteral(" 海边 [smile]"));
    const QString published = alice.Next("published ");
    ASSERT_TRUE(published.startsWith("published 0 ")) << alice.Seen().toStdString();
    const QString id = published.section(' ', 2);
    ASSERT_FALSE(alice.Next("item " + id + "|").isNull()) << alice.Seen().toStdString();

    // Bob's item: her name as typed, the text with its emotion picture and the picture link.
    bob.Send("page");
    const QString item = bob.Next("item " + id + "|");
    ASSERT_FALSE(item.isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(item.section('|', 1, 2), QStringLiteral("<b>Al&'ice</b>|plain")) << item.toStdString();
    EXPECT_TRUE(item.section('|', 3, 3).startsWith(QStringLiteral("海边 \uFFFC"))) << item.toStdString();
    const QString html = item.section('|', 4);
    EXPECT_TRUE(html.contains("Emotion/exp_smile.png")) << html.toStdString();
    EXPECT_TRUE(html.contains("href=\"image:mirel\"")) << html.toStdString();

    // A click fetches the big picture and opens it as a local file of bob's.
    bob.Send("click " + id + " image:mirel");
    const QString opened = bob.Next("opened ");
    ASSERT_FALSE(opened.isNull()) << bob.Seen().toStdString();
    EXPECT_TRUE(opened.startsWith("opened file://" + tmp.Path() + "/bob/")) << opened.toStdString();
    EXPECT_TRUE(opened.contains("/Users/bob/Image/" + id + ".")) << opened.toStdString();
    EXPECT_TRUE(QImage(QUrl(opened.mid(7)).toLocalFile()).size() == picture.size()) << opened.toStdString();

    bob.Send("comment " + id + QStringLiteral(" 真美 [smile]"));
    const QString commented = bob.Next("commented ");
    EXPECT_TRUE(commented.startsWith("commented 0 ") && commented.size() > 12) << bob.Seen().toStdString();

    // Alice's detail view lists it: bob's name, a time just now, the counter.
    alice.Send("view " + id);
    EXPECT_EQ(alice.Next("comments "), QStringLiteral("comments 全部评论(1)")) << alice.Seen().toStdString();
    const QString line = alice.Next("cmnt ");
    // The name stands in its isolate.
    EXPECT_EQ(line.section('|', 0, 0), QStringLiteral("cmnt ") + QChar(0x2068) + QStringLiteral("Bob") +
                                           QChar(0x2069) + QChar(0x200E) + QLatin1Char(':'));
    const QString time = line.section('|', 1);
    // The comment's time is the server's, in whole seconds: a slow machine may see a second or two.
    EXPECT_TRUE(time == QStringLiteral("刚刚") || time.endsWith(QStringLiteral("秒钟前")))
        << time.toStdString();

    // Bob is not her friend: one stranger profile, raised again by the second click.
    alice.Send("clickname " + id + " 0");
    const QString first = alice.Next("stranger ");
    EXPECT_TRUE(first.startsWith("stranger 1 ")) << alice.Seen().toStdString();
    alice.Send("clickname " + id + " 0");
    EXPECT_EQ(alice.Next("stranger "), first);
    alice.Stop();
    bob.Stop();
}
