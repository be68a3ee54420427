// The group windows between four accounts of the local operator, each in a client process of its
// own: alice creates a closed group in the creation dialog and its notice links the group; she
// invites bob with the member picker and bob's client gets the invitation; carol asks to join in
// the join window and alice agrees in the answer window, so carol is a member on the server; dave
// asks and is refused with an empty reason; and the hand-over list of alice's 25-member group sends
// the choice made on its third page.
#include "tests/client/logic/Group/peer/GroupPeerClient.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": []},
    {"jid": "dave@mirel.test", "password": "dave-password", "token": "dave-token",
     "displayName": "Dave", "friends": []}
  ],
  "groups": [
    {"id": "big", "name": "Big", "type": "close", "owner": "alice", "members": [], "madeUpMembers": 24}
  ]
}
)";

class Client : public grouppeer::Client
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_group_ui_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "GROUP_DEBUG",
                                    root + QStringLiteral("/home"));
    }
};

class GroupWindowsOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile accounts(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kAccounts);
        accounts.close();
        op.reset(new mireltest::OperatorProgram(tmp.Path() + "/operator"));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_TRUE(op->Printed(QStringList{"auth", "ca"})) << op->Output().constData();
    }
    void TearDown() override
    {
        for (Client* c : {&alice, &bob, &carol, &dave})
            c->Stop();
        if (op)
            op->Stop();
    }
    void Login(Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op->Printed("auth"), op->Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("mgr-list "), QStringLiteral("mgr-list ok")) << client.Seen().toStdString();
    }
    static void Expect(Client& client, const QString& line)
    {
        EXPECT_EQ(client.Next(line), line) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    Client alice, bob, carol, dave;
};

}  // namespace

TEST_F(GroupWindowsOperatorTest, CreateInviteApplyAnswerAndHandOverThroughTheWindows)
{
    Login(alice, "alice");
    Login(bob, "bob");
    Login(carol, "carol");
    Login(dave, "dave");

    // One ASCII letter and 50 Chinese characters (101 bytes): the last character does not fit.
    const QString intro = QStringLiteral("a") + QString::fromUtf8("读").repeated(50);
    alice.Send(QString::fromUtf8("create 读书会<1>|") + intro);
    Expect(alice, "intro-bytes 99");
    Expect(alice, "ret 1");
    const QString created = alice.Next("created ");
    ASSERT_FALSE(created.isNull()) << alice.Seen().toStdString();
    const QString g = created.mid(8);
    const QString notice = alice.Next("notice ");
    EXPECT_TRUE(notice.contains("href=\"GID:" + g + "\"")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromUtf8("读书会&lt;1&gt;(") + g + ")")) << notice.toStdString();

    // The picker offers alice's friend bob; bob's client gets the invitation and accepts it.
    alice.Send("invite " + g + " bob");
    Expect(alice, "picker-offered bob");
    Expect(alice, "ret 1");
    Expect(bob, "invited " + g + " alice");
    bob.Send("accept " + g);
    Expect(bob, "ret 1");
    Expect(alice, "newmember " + g + " bob invite");

    // Carol asks with a verification text; alice's answer window shows the group's name escaped.
    carol.Send("apply " + g + QString::fromUtf8(" 请让我加入"));
    Expect(carol, QString::fromUtf8("box 请求已发出，请等候验证"));
    const QString applied = alice.Next("applied " + g + " carol ");
    ASSERT_FALSE(applied.isNull()) << alice.Seen().toStdString();
    EXPECT_TRUE(applied.contains(QString::fromUtf8("读书会&lt;1&gt;(") + g + ")")) << applied.toStdString();
    EXPECT_FALSE(applied.contains("<1>")) << applied.toStdString();
    alice.Send("agree carol");
    Expect(alice, "ret 1");
    Expect(carol, "newmember " + g + " carol apply");
    // Her client then asks for its group list again, which makes the group known there.
    Expect(carol, "mgr-list ok");
    bob.Send("members " + g);
    Expect(bob, "ret 1");
    Expect(bob, "members " + g + " 0 alice,bob,carol");
    carol.Send("members " + g);
    Expect(carol, "members " + g + " 0 alice,bob,carol");
    alice.Send("members " + g);
    Expect(alice, "members " + g + " 0 alice,bob,carol");

    // Dave is refused with the hidden, empty reason, and his client is told.
    dave.Send("apply " + g + " me too");
    ASSERT_FALSE(alice.Next("applied " + g + " dave ").isNull()) << alice.Seen().toStdString();
    alice.Send("refuse dave");
    Expect(alice, "ret 1");
    Expect(dave, "rejected " + g + " reason=");

    // The hand-over list of the 25-member group, paged by 10: the first row of page 3
    // (member5 in text order) becomes the owner.
    alice.Send("members big");
    ASSERT_FALSE(alice.Next("members big 0 ").isNull()) << alice.Seen().toStdString();
    alice.Send("transfer big 3 0");
    Expect(alice, "transfer-chosen member5");
    Expect(alice, QString::fromUtf8("box 此操作将转让群，确定继续？"));
    Expect(alice, "ret 1");
    Expect(alice, "ceded big member5");
}
