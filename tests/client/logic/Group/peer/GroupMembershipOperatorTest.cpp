// The group manager's membership flows between three clients of the local operator, with what each
// step leaves stored in every client: alice creates a group and invites bob and carol, bob accepts
// and carol declines; carol applies to alice's closed group and alice accepts; bob leaves, alice
// hands the group over to carol and leaves, and carol dissolves it. Then alice's enterprise tree
// from the portal, a 120-member tree group paged 50, 50, 20, and bob joining a tree group.
#include "tests/client/logic/Group/peer/GroupPeerClient.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <memory>

namespace {

const char kThreeAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": []},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": []},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": []}
  ],
  "groups": [
    {"id": "club", "name": "Club", "type": "close", "owner": "alice", "members": []}
  ],
  "treeGroups": [
    {"groupid": "100", "grouprelationid": "r100", "groupname": "Org", "ownerid": "alice",
     "orgname": "Org", "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"},
                                   {"id": "bob", "affiliation": "MEMBER", "nick": "Bob"}],
     "madeUpMembers": 118},
    {"groupid": "101", "grouprelationid": "r101", "groupname": "Lab", "ownerid": "alice",
     "orgname": "Org", "fatherid": "100",
     "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"}]}
  ]
}
)";

class GroupMembershipOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Data()));
        QFile accounts(Data() + "/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kThreeAccounts);
        accounts.close();
        op.reset(new mireltest::OperatorProgram(Data()));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_TRUE(op->Printed(QStringList{"auth", "ca"})) << op->Output().constData();
    }
    void TearDown() override
    {
        for (grouppeer::Client* c : {&alice, &bob, &carol})
            c->Stop();
        if (op)
            op->Stop();
    }
    QString Data() const { return tmp.Path() + "/operator"; }
    void Login(grouppeer::Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op->Printed("auth"), op->Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("mgr-list "), QStringLiteral("mgr-list ok")) << client.Seen().toStdString();
    }
    static QString Rows(grouppeer::Client& client, const QString& group)
    {
        const QString prefix = "rows " + group + " ";
        client.Send("rows " + group);
        return client.Next(prefix).mid(prefix.size());
    }
    // Waits for the line and says what was seen when it does not come.
    static void Expect(grouppeer::Client& client, const QString& line)
    {
        EXPECT_EQ(client.Next(line), line) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    grouppeer::Client alice, bob, carol;
};

}  // namespace

TEST_F(GroupMembershipOperatorTest, CreateJoinLeaveHandOverAndDissolve)
{
    Login(alice, "alice");
    Login(bob, "bob");
    Login(carol, "carol");

    // Alice creates an open group and invites bob and carol, who wait as pending rows.
    ASSERT_EQ(alice.Command("mcreate 1 Team"), QStringLiteral("ret 1"));
    const QString created = alice.Next("mgr-created ok ");
    ASSERT_FALSE(created.isNull()) << alice.Seen().toStdString();
    const QString g = created.section(QLatin1Char(' '), 2, 2);
    ASSERT_FALSE(g.isEmpty());
    ASSERT_EQ(alice.Command("minvite " + g + " bob carol"), QStringLiteral("ret 1"));
    EXPECT_EQ(Rows(alice, g), QStringLiteral("row=del0 role=owner proceeding= "
                                             "members=alice:owner:,bob:none:invite,carol:none:invite "
                                             "messages=0 session=0 known=1"));
    Expect(bob, "mgr-invited " + g + " alice");
    Expect(carol, "mgr-invited " + g + " alice");

    // Bob accepts: alice sees her invitee join, bob has the group.
    ASSERT_EQ(bob.Command("maccept " + g), QStringLiteral("ret 1"));
    Expect(alice, "mgr-newmember " + g + " bob invite");
    Expect(bob, "mgr-newmember " + g + " bob ");
    Expect(bob, "mgr-list ok");
    EXPECT_TRUE(Rows(bob, g).contains(QStringLiteral("known=1"))) << bob.Seen().toStdString();
    EXPECT_TRUE(Rows(alice, g).contains(QStringLiteral("bob:member:,"))) << Rows(alice, g).toStdString();

    // Carol declines: alice is told; carol stores nothing of the group.
    ASSERT_EQ(carol.Command("mdecline " + g + " alice"), QStringLiteral("ret 1"));
    Expect(alice, "mgr-declined " + g + " carol");
    EXPECT_TRUE(Rows(carol, g).startsWith(QStringLiteral("row=none"))) << carol.Seen().toStdString();

    // Carol applies to alice's closed group: a pending row until alice accepts.
    const QString club = QStringLiteral("club");
    ASSERT_EQ(carol.Command("mapply " + club), QStringLiteral("ret 1"));
    EXPECT_TRUE(Rows(carol, club).contains(QStringLiteral("role=none proceeding=apply")))
        << carol.Seen().toStdString();
    Expect(alice, "mgr-applied " + club + " carol");
    ASSERT_EQ(alice.Command("mgrant " + club + " carol"), QStringLiteral("ret 1"));
    Expect(carol, "mgr-newmember " + club + " carol apply");
    Expect(carol, "mgr-list ok");
    const QString member = Rows(carol, club);
    EXPECT_TRUE(member.contains(QStringLiteral("role=member proceeding= ")) && member.endsWith("known=1"))
        << member.toStdString();

    // Bob leaves: his store loses the group, alice loses his row.
    ASSERT_EQ(bob.Command("mquit " + g), QStringLiteral("ret 1"));
    Expect(bob, "mgr-quit " + g);
    EXPECT_EQ(Rows(bob, g),
              QStringLiteral("row=none role= proceeding= members= messages=0 session=0 known=0"));
    Expect(alice, "mgr-memberquit " + g + " bob");
    EXPECT_FALSE(Rows(alice, g).contains(QStringLiteral("bob:"))) << alice.Seen().toStdString();

    // Carol joins after all (invited again), alice hands the group over to her and leaves.
    ASSERT_EQ(alice.Command("minvite " + g + " carol"), QStringLiteral("ret 1"));
    Expect(carol, "mgr-invited " + g + " alice");
    ASSERT_EQ(carol.Command("maccept " + g), QStringLiteral("ret 1"));
    Expect(alice, "mgr-newmember " + g + " carol invite");
    Expect(carol, "mgr-list ok");
    ASSERT_EQ(alice.Command("mcede " + g + " carol"), QStringLiteral("ret 1"));
    Expect(alice, "mgr-ceded " + g + " carol");
    EXPECT_EQ(Rows(alice, g),
              QStringLiteral("row=none role= proceeding= members= messages=0 session=0 known=0"));
    Expect(carol, "mgr-owner " + g + " carol");
    // The group list the new owner asks for then makes the group hers.
    QString owned;
    for (int i = 0; i < 100 && !owned.contains(QStringLiteral("role=owner")); ++i) {
        if (i > 0)
            QThread::msleep(100);
        owned = Rows(carol, g);
    }
    EXPECT_TRUE(owned.contains(QStringLiteral("role=owner")) && owned.contains("members=carol:owner: "))
        << owned.toStdString();

    // Carol dissolves it: gone from her store.
    ASSERT_EQ(carol.Command("mdissolve " + g), QStringLiteral("ret 1"));
    Expect(carol, "mgr-dissolved " + g + " ok");
    EXPECT_EQ(Rows(carol, g),
              QStringLiteral("row=none role= proceeding= members= messages=0 session=0 known=0"));
}

TEST_F(GroupMembershipOperatorTest, EnterpriseTreeMemberPagesAndJoining)
{
    Login(alice, "alice");
    ASSERT_EQ(alice.Command("mtree alice"), QStringLiteral("ret 1"));
    Expect(alice, "mgr-tree 0 2");
    ASSERT_EQ(alice.Command("mtreemembers 100"), QStringLiteral("ret 1"));
    for (const char* size : {"50", "50", "20"})
        Expect(alice, QStringLiteral("mgr-treepage 100 ") + size);
    Expect(alice, "mgr-treeok 100");
    const QString tree = Rows(alice, "100");
    EXPECT_TRUE(tree.contains(QStringLiteral("bob:member:")) &&
                tree.contains(QStringLiteral("member118:member:")))
        << tree.toStdString();

    // Bob joins the tree group he is not in; the join names his own account whatever it is given.
    Login(bob, "bob");
    ASSERT_EQ(bob.Command("mtree alice"), QStringLiteral("ret 1"));
    Expect(bob, "mgr-tree 0 2");
    ASSERT_EQ(bob.Command("mtree bob"), QStringLiteral("ret 1"));
    Expect(bob, "mgr-tree 0 1");
    ASSERT_EQ(bob.Command("mtreejoin 101"), QStringLiteral("ret 1"));
    Expect(bob, "mgr-treejoin 0");
    ASSERT_EQ(bob.Command("mtree bob"), QStringLiteral("ret 1"));
    Expect(bob, "mgr-tree 0 2");
}
