// Three accounts of the local operator, each in a client process of its own with the program's
// real main window logged in by typing into its login page (mirel_group_tab_client), under a
// private X server: alice's group tab lists the group she owns before the one she is a member of,
// whatever the names; a double click opens the group's chat window and a second one raises the
// same window; bob's message while her window is closed makes the row blink, and opening the window
// stops it; bob leaves through his tab's menu, the group leaves his tab and alice is told; alice
// dissolves the group through her menu and it leaves carol's tab. With the portal's enterprise tree:
// both tabs show the branch, a tree group's members load page by page, a stranger's row opens his
// profile, bob joins a tree group from his tab; alice invites bob through member management and the
// picker filtered by pinyin, he accepts from the tray, and she hands the group over to him. The tabs
// are saved as pictures (into the folder MIREL_CHAT_SHOTS names, else the test's temporary folder).
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob", "carol"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice", "carol"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": ["alice", "bob"]}
  ],
  "groups": [
    {"id": "club", "name": "Club", "type": "close", "owner": "alice", "members": ["bob", "carol"]},
    {"id": "aard", "name": "Aardvarks", "type": "open", "owner": "carol", "members": ["alice"]}
  ]
}
)";

// The enterprise tree of the portal: alice's organisation with bob in its top group, a leaf
// group of 61 members (two pages of the portal's member list) bob may join at once, and one that
// asks for an application.
const char kTreeAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob", "carol"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "鲍勃", "friends": ["alice", "carol"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": ["alice", "bob"]}
  ],
  "groups": [
    {"id": "club", "name": "Club", "type": "close", "owner": "alice", "members": []}
  ],
  "treeGroups": [
    {"groupid": "mirel", "grouprelationid": "r1", "groupname": "Mirel", "ownerid": "alice",
     "orgname": "Mirel Org", "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"},
                                         {"id": "bob", "affiliation": "MEMBER", "nick": "Bob"}]},
    {"groupid": "mirel.ops", "grouprelationid": "r2", "groupname": "Ops", "ownerid": "alice",
     "orgname": "Mirel Org", "fatherid": "mirel",
     "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"}], "madeUpMembers": 60},
    {"groupid": "mirel.lab", "grouprelationid": "r3", "groupname": "Lab", "ownerid": "alice",
     "orgname": "Mirel Org", "fatherid": "mirel", "ifmsisdnset": "0000",
     "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"}]}
  ]
}
)";

class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_group_tab_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "GROUP_DEBUG",
                                    root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(20000); }
};

class GroupTabEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        accounts.write(QByteArray(test).startsWith("Enterprise") ? kTreeAccounts : kAccounts);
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
        ASSERT_EQ(client.Next("panel", 60000), QStringLiteral("panel")) << client.Seen().toStdString();
    }
    // Waits until the client answers `ask` with `answer`.
    static void Expect(Client& client, const QString& ask, const QString& answer, int ms = 20000)
    {
        QString last;
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                last = client.Ask(ask, answer.section(QLatin1Char(' '), 0, 0));
                return last == answer;
            },
            ms))
            << ask.toStdString() << " -> " << last.toStdString() << "\n"
            << client.Seen().right(3000).toStdString();
    }
    // Waits until the client has printed a line containing `text`, reading what it prints
    // meanwhile: a line that comes after the last answer taken is only seen once it is read.
    static bool Shows(Client& client, const QString& text, int ms = 20000)
    {
        return mireltest::WaitFor(
            [&] {
                client.Next(text.section(QLatin1Char(' '), 0, 0), 0);
                return client.Seen().contains(text);
            },
            ms);
    }
    // Sends a command and checks the line that answers it.
    static void Do(Client& client, const QString& command, const QString& reply)
    {
        client.Send(command);
        EXPECT_EQ(client.Next(reply.section(QLatin1Char(' '), 0, 0), 20000), reply)
            << command.toStdString() << ": " << client.Seen().right(3000).toStdString();
    }

    // Waits until the client's answer to `ask` contains `part`.
    static void ExpectPart(Client& client, const QString& ask, const QString& part, int ms = 30000)
    {
        QString last;
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                last = client.Ask(ask, ask.section(QLatin1Char(' '), 0, 0));
                return last.contains(part);
            },
            ms))
            << ask.toStdString() << " -> " << last.toStdString();
    }

    // Waits for a box of the client whose text contains `part`, passing over other boxes.
    static bool NextBox(Client& client, const QString& part, int ms = 30000)
    {
        const bool seen = mireltest::WaitFor([&] { return client.Next("box", 1000).contains(part); }, ms);
        EXPECT_TRUE(seen) << part.toStdString() << "\n" << client.Seen().right(2000).toStdString();
        return seen;
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    Client alice, bob, carol;
    QString shots;
};

TEST_F(GroupTabEndToEndTest, ListOpenUnreadLeaveAndDissolveThroughTheTab)
{
    Open(alice, "alice");
    Open(bob, "bob");
    Open(carol, "carol");

    // Alice owns the club: it comes before the group she is only a member of, whatever the names.
    Expect(alice, "rows", QStringLiteral("rows club:Club,aard:Aardvarks"));
    Expect(bob, "rows", QStringLiteral("rows club:Club"));
    Expect(carol, "rows", QStringLiteral("rows aard:Aardvarks,club:Club"));

    // A double click opens the window; a second one raises the same window.
    Do(alice, "open club", "opened");
    Expect(alice, "windows club", "windows club 1 shown=1");
    Do(alice, "open club", "opened");
    Expect(alice, "windows club", "windows club 1 shown=1");
    Do(alice, "close club", "closed");
    Expect(alice, "windows club", "windows club 0 shown=0");

    // Bob's message while alice's window is closed: her row blinks; opening the window stops it.
    Do(bob, "open club", "opened");
    Expect(bob, "windows club", "windows club 1 shown=1");
    Do(bob, "say club hello from bob", "said");
    Expect(alice, "row club", "row club unread= blinking=1");
    Do(alice, "open club", "opened");
    Expect(alice, "row club", "row club unread= blinking=0");
    Expect(alice, "windows club", "windows club 1 shown=1");
    const QString tab = shots + "/group-tab.png";
    Do(alice, "shot " + tab, "shot OK");
    EXPECT_GT(QFileInfo(tab).size(), 5000);

    // Bob leaves through his tab: the row goes; alice keeps the group she owns and is told who
    // left, with a link to him.
    Do(bob, "menu club", QString::fromUtf8("menu club 群消息设置|发送群消息|查看/修改群资料|退出该群"));
    Do(bob, "leave club", "chosen 1");
    Expect(bob, "rows", "rows ");
    Expect(alice, "rows", QStringLiteral("rows club:Club,aard:Aardvarks"));
    const QString told = QString::fromUtf8("box <a href=\"FID:bob\" style=\"text-decoration:none\">") +
                         QString(QChar(0x2068)) + QStringLiteral("Bob") + QChar(0x2069) + QChar(0x200E) +
                         QString::fromUtf8("(bob)</a>退出群");
    EXPECT_TRUE(Shows(alice, told)) << alice.Seen().right(2000).toStdString();

    // Alice dissolves the group: it leaves carol's tab.
    Do(alice, "dissolve club", "chosen 1");
    Expect(alice, "rows", "rows aard:Aardvarks");
    Expect(carol, "rows", "rows aard:Aardvarks");
    Expect(carol, "windows club", "windows club 0 shown=0");
}

TEST_F(GroupTabEndToEndTest, EnterpriseBranchMemberPagesTreeJoinAndInvitePicker)
{
    Open(alice, "alice");
    Open(bob, "bob");

    // Both are in the organisation's top group, so both tabs show the organisation's tree.
    Expect(bob, "tree", "tree mirel[mirel.ops mirel.lab]", 60000);
    Expect(alice, "tree", "tree mirel[mirel.ops mirel.lab]", 60000);

    // Joining a group bob is not in needs an application only where the portal says so.
    Do(bob, "treemenu mirel.ops", QString::fromUtf8("treemenu mirel.ops 加入该群|查看资料"));
    Do(bob, "treemenu mirel.lab", QString::fromUtf8("treemenu mirel.lab 申请加入群|查看资料"));

    // A press on the leaf group loads its members from the portal, two pages of them, in order of
    // their names; a double click on a stranger's row opens the stranger's profile.
    Do(bob, "press mirel.ops", "pressed mirel.ops yes");
    Expect(bob, "members mirel.ops", "members mirel.ops 61 alice:Alice,member1:Member 1,member10:Member 10",
           60000);
    Do(bob, "member mirel.ops member1", "profile shown");

    // Bob joins the leaf group from the tab: the portal takes him and the group service reports
    // the new group, which enters his list.
    Do(bob, "treejoin mirel.ops", "chosen 1");
    ExpectPart(bob, "rows", "mirel.ops:", 60000);

    // Alice invites bob into her club through the group's member management and the picker,
    // filtered by the pinyin of his name: the invitation waits for him in the message box; opened,
    // it asks him, he agrees and is a member.
    Do(alice, "invite club BaoB bob", "invite shown=bob chosen=bob");
    EXPECT_EQ(bob.Next("invited", 30000), QStringLiteral("invited club alice"))
        << bob.Seen().right(2000).toStdString();
    // Without a system tray it opens at once; with one, the tray's double click opens it.
    bob.Send("tray");
    EXPECT_TRUE(NextBox(bob, QString::fromUtf8("邀请您加入群<a href=\"GID:club\"")));
    ExpectPart(bob, "rows", "club:", 60000);

    // Alice hands the club over to bob through "退出转让": the list offers bob, she agrees, and bob
    // is told that he owns it now.
    alice.Send("transfer club bob");
    EXPECT_TRUE(NextBox(alice, "box transfer bob"));
    EXPECT_EQ(alice.Next("chosen", 20000), QStringLiteral("chosen 1"));
    EXPECT_TRUE(NextBox(bob, QString::fromUtf8("群转让给<a href=\"FID:bob\"")));

    // The enterprise branch with a group's members, as bob's tab shows it (the branch comes again
    // with the portal's answer after the new group list).
    const QString tree = shots + "/group-tab-tree.png";
    Expect(bob, "press mirel.ops", "pressed mirel.ops yes", 60000);
    // A member now, he has the members from the group service, named as their profiles name them.
    Expect(bob, "members mirel.ops", "members mirel.ops 62 alice:Alice,member1:Member 1,member10:Member 10",
           30000);
    Do(bob, "shot " + tree, "shot OK");
    EXPECT_GT(QFileInfo(tree).size(), 5000);
}

}  // namespace
