// Three accounts of the local operator in one closed group, each in a client process of its own
// with the program's login road, managers and a real group chat window on the group
// (mirel_group_chat_client), under a private X server: alice's typed markup and script arrive as
// text under her name and run nothing; bob's picture goes through the upload server and alice's
// copy has the same bytes; carol's closed window shows the message that came meanwhile first when
// it opens, and the message is read then; alice's message policy is sent and stored; bob leaves
// through the settings menu, his window closes and the others' member panels drop him; alice
// dissolves the group and carol's window closes with the notice. The windows are saved as pictures
// (into the folder MIREL_CHAT_SHOTS names, else into the test's temporary folder).
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice", "carol"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": ["bob"]}
  ],
  "groups": [
    {"id": "club", "name": "Club", "type": "close", "owner": "alice", "members": ["bob", "carol"]}
  ]
}
)";

class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_group_chat_client"),
                                    {root, auth, ca, account, account + "-password", QStringLiteral("club")},
                                    account, "GROUP_DEBUG", root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(15000); }
};

class GroupChatEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kAccounts);
        accounts.close();
        op = std::make_unique<mireltest::OperatorProgram>(tmp.Path() + "/operator");
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_TRUE(op->Printed(QStringList{"auth", "ca"})) << op->Output().constData();
        shots = qEnvironmentVariableIsSet("MIREL_CHAT_SHOTS") ? qEnvironmentVariable("MIREL_CHAT_SHOTS")
                                                              : tmp.Path() + "/shots";
        ASSERT_TRUE(QDir().mkpath(shots));
    }
    void TearDown() override
    {
        for (Client* c : {&alice, &bob, &carol})
            c->Stop();
        if (op)
            op->Stop();
    }
    void Open(Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op->Printed("auth"), op->Printed("ca"), account));
        ASSERT_EQ(client.Next("login ", 90000), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("ready", 60000), QStringLiteral("ready")) << client.Seen().toStdString();
    }
    static void Expect(Client& client, const QString& ask, const QString& answer)
    {
        EXPECT_TRUE(mireltest::WaitFor(
            [&] { return client.Ask(ask, answer.section(QLatin1Char(' '), 0, 0)) == answer; }, 30000))
            << ask.toStdString() << "\n"
            << client.Seen().toStdString();
    }
    // The online count of the member panel's label ("群成员(online/total)") once the panel lists
    // exactly the ids; -1 when it does not within the time.
    static int PanelOnline(Client& client, const QString& ids)
    {
        const QString start =
            QStringLiteral("panel ") + ids + QStringLiteral(" label=") + QString::fromUtf8("群成员(");
        QString line;
        const bool listed = mireltest::WaitFor(
            [&] {
                line = client.Ask("panel", "panel");
                return line.startsWith(start);
            },
            30000);
        EXPECT_TRUE(listed) << line.toStdString() << "\n" << client.Seen().toStdString();
        return listed ? line.mid(start.size()).section(QLatin1Char('/'), 0, 0).toInt() : -1;
    }
    void Say(Client& from, const QString& text)
    {
        from.Send("type " + text);
        ASSERT_FALSE(from.Next("typed").isNull()) << from.Seen().toStdString();
        from.Send("send");
        ASSERT_FALSE(from.Next("sent").isNull()) << from.Seen().toStdString();
    }
    void Shot(Client& client, const QString& name)
    {
        const QString file = shots + "/" + name;
        EXPECT_EQ(client.Ask("shot " + file, "shot"), QStringLiteral("shot OK"));
        EXPECT_GT(QFileInfo(file).size(), 10000) << file.toStdString();
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    QString shots;
    Client alice;
    Client bob;
    Client carol;
};

TEST_F(GroupChatEndToEndTest, ThreeMembersChatLeaveAndTheGroupIsDissolved)
{
    Open(alice, "alice");
    Open(bob, "bob");
    Open(carol, "carol");

    // Markup and script arrive as the characters alice typed, under her name in the group.
    const QString attack = QString::fromUtf8("你好 <b>x</b><script>window.pwned=1</script>");
    Say(alice, attack);
    for (Client* peer : {&bob, &carol}) {
        ASSERT_EQ(peer->Next("recv ", 60000), "recv " + attack)
            << peer->Seen().toStdString() << "\nalice: " << alice.Seen().toStdString();
        Expect(*peer, "from Alice " + attack, QStringLiteral("from 1"));
        EXPECT_EQ(peer->Ask("scripted", "scripted"), QStringLiteral("scripted 0"))
            << peer->Seen().toStdString();
    }
    Expect(alice, "has " + attack, QStringLiteral("has 1"));

    // A picture through the upload server arrives byte for byte.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(8, 8, 30, 20, QColor(200, 40, 40));
    }
    const QString picture = tmp.Path() + "/shared.png";
    ASSERT_TRUE(image.save(picture, "PNG"));
    QFile original(picture);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(original.readAll(), QCryptographicHash::Sha256).toHex());
    bob.Send("picture " + picture);
    ASSERT_FALSE(bob.Next("attached").isNull()) << bob.Seen().toStdString();
    bob.Send("send");
    ASSERT_FALSE(bob.Next("sent").isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(alice.Next("picture ", 90000), "picture " + sha) << alice.Seen().toStdString();
    // Carol's copy too, before her window closes: a picture still downloading then would be held
    // with the message below.
    EXPECT_EQ(carol.Next("picture ", 90000), "picture " + sha) << carol.Seen().toStdString();

    // Carol's window is closed when a message comes; it shows first when the window opens, and
    // it is read then.
    carol.Send("close");
    ASSERT_FALSE(carol.Next("closed").isNull());
    Say(alice, QStringLiteral("while you were away"));
    ASSERT_EQ(carol.Next("recv ", 60000), QStringLiteral("recv while you were away"))
        << carol.Seen().toStdString();
    Expect(carol, "held", QStringLiteral("held 1"));
    carol.Send("open");
    ASSERT_EQ(carol.Next("ready", 60000), QStringLiteral("ready")) << carol.Seen().toStdString();
    const QString first = carol.Ask("first", "first");
    EXPECT_TRUE(first.startsWith(QStringLiteral("first ") + QString(QChar(0x2068)) + QStringLiteral("Alice") +
                                 QChar(0x2069) + QChar(0x200E) + QLatin1Char(' ')) &&
                first.endsWith(QStringLiteral(" while you were away")))
        << first.toStdString();
    EXPECT_EQ(carol.Ask("held", "held"), QStringLiteral("held 0")) << carol.Seen().toStdString();

    // Alice's message policy choice goes to the server and comes back stored.
    alice.Send("policy 3");
    EXPECT_EQ(alice.Next("policy-changed ", 30000), QStringLiteral("policy-changed 3 stored=3"))
        << alice.Seen().toStdString();

    Shot(alice, "group-chat-alice.png");
    Shot(carol, "group-chat-carol.png");

    // Bob leaves through the settings menu: his window closes, the others' panels drop him.
    // Carol's panel counts all three online once bob's presence has reached her, which may come
    // after the rest; the counts are read from then on.
    int carolOnline = -1;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            carolOnline = PanelOnline(carol, QStringLiteral("alice,bob,carol"));
            return carolOnline == 3;
        },
        30000))
        << carolOnline;
    const int aliceOnline = PanelOnline(alice, QStringLiteral("alice,bob,carol"));
    bob.Send("leave");
    EXPECT_EQ(bob.Next("chosen "), QStringLiteral("chosen 1"));
    EXPECT_FALSE(bob.Next("left", 30000).isNull()) << bob.Seen().toStdString();
    bob.Send("has x");
    EXPECT_FALSE(bob.Next("no window").isNull()) << bob.Seen().toStdString();
    for (Client* peer : {&alice, &carol})
        EXPECT_EQ(peer->Next("memberquit ", 30000), QStringLiteral("memberquit bob"))
            << peer->Seen().toStdString();
    EXPECT_LT(PanelOnline(alice, QStringLiteral("alice,carol")), aliceOnline);
    EXPECT_LT(PanelOnline(carol, QStringLiteral("alice,carol")), carolOnline);

    // Alice dissolves the group: her window closes, carol's closes with the notice.
    alice.Send("dissolve");
    EXPECT_EQ(alice.Next("chosen "), QStringLiteral("chosen 1"));
    EXPECT_FALSE(alice.Next("dissolved", 30000).isNull()) << alice.Seen().toStdString();
    const QString closed = carol.Next("window-closed ", 30000);
    EXPECT_TRUE(closed.startsWith(QString::fromUtf8("window-closed notice=群解散通知")))
        << carol.Seen().toStdString();
    carol.Send("has x");
    EXPECT_FALSE(carol.Next("no window").isNull()) << carol.Seen().toStdString();
}

}  // namespace
