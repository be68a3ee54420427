// The group manager of two clients against the local operator, across logins and operator
// restarts: alice owns a seeded group of 120 members and a small one with bob. Her login brings
// the list in once and her member request pages the big group 50, 50, 20; bob's login and logout
// change his presence in her manager; the operator started again on the same data folder gives the
// same list and deletes nothing; a group dissolved on the server while they were away goes with
// its messages from alice's store at her next login (she owned it) and is marked deleted in bob's.
#include "operator/common/OperatorStore.h"
#include "tests/client/logic/Group/peer/GroupPeerClient.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>

namespace {

const char kSeededAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": []},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": []}
  ],
  "groups": [
    {"id": "big", "name": "Big", "type": "close", "owner": "alice", "members": ["bob"],
     "madeUpMembers": 118},
    {"id": "gone", "name": "Gone", "type": "open", "owner": "alice", "members": ["bob"]}
  ]
}
)";

class GroupManagerOperatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Data()));
        QFile accounts(Data() + "/accounts.json");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write(kSeededAccounts);
        accounts.close();
        StartOperator();
    }
    void TearDown() override
    {
        alice.Stop();
        bob.Stop();
        if (op)
            op->Stop();
    }
    QString Data() const { return tmp.Path() + "/operator"; }
    void StartOperator()
    {
        op.reset(new mireltest::OperatorProgram(Data()));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_TRUE(op->Printed(QStringList{"auth", "ca"})) << op->Output().constData();
    }
    // Logs the account in and waits for the manager's one list answer.
    void Login(grouppeer::Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, op->Printed("auth"), op->Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        ASSERT_EQ(client.Next("mgr-list "), QStringLiteral("mgr-list ok")) << client.Seen().toStdString();
    }
    static QString Stored(grouppeer::Client& client)
    {
        client.Send(QStringLiteral("stored"));
        return client.Next(QStringLiteral("stored "));
    }

    mireltest::TempFolder tmp;
    std::unique_ptr<mireltest::OperatorProgram> op;
    grouppeer::Client alice;
    grouppeer::Client bob;
};

}  // namespace

TEST_F(GroupManagerOperatorTest, ListMembersPresenceRestartAndDissolution)
{
    Login(alice, "alice");
    // The list is stored: both groups with the owner's and the own rows (alice owns both).
    EXPECT_EQ(Stored(alice),
              QStringLiteral("stored big:del0:members1:unread0:known1,gone:del0:members1:unread0:known1"));

    // The member list of the big group comes in three pages and then completes.
    ASSERT_EQ(alice.Command("members big"), QStringLiteral("ret 1"));
    for (const char* size : {"50", "50", "20"})
        EXPECT_EQ(alice.Next("mgr-page "), QStringLiteral("mgr-page big ") + size)
            << alice.Seen().toStdString();
    EXPECT_EQ(alice.Next("mgr-members "), QStringLiteral("mgr-members big 0"));
    EXPECT_EQ(Stored(alice).section(QLatin1Char(','), 0, 0),
              QStringLiteral("stored big:del0:members120:unread0:known1"));

    // Bob's login and logout show in alice's manager.
    ASSERT_EQ(alice.Command("members gone"), QStringLiteral("ret 1"));
    EXPECT_EQ(alice.Next("mgr-members "), QStringLiteral("mgr-members gone 0"));
    Login(bob, "bob");
    const auto presence = [this]() {
        alice.Send(QStringLiteral("presence gone"));
        return alice.Next(QStringLiteral("mgr-presence gone"));
    };
    // He shows online once his first presence is in (the group tells no more than his presence).
    QString online;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            online = presence();
            return online.contains(QStringLiteral("bob=")) && !online.contains(QStringLiteral("bob=8"));
        },
        15000))
        << online.toStdString();
    ASSERT_EQ(bob.Command("keepmsg gone"), QStringLiteral("ret 1"));
    bob.Stop();
    // His logout reaches alice through the server once it has seen his connection end.
    EXPECT_TRUE(mireltest::WaitFor([&] { return presence().contains(QStringLiteral("bob=8")); }, 15000));

    // A message of the small group is kept; the operator restarts on the same data folder.
    ASSERT_EQ(alice.Command("keepmsg gone"), QStringLiteral("ret 1"));
    const QString before = Stored(alice);
    alice.Stop();
    ASSERT_TRUE(op->Stop());
    StartOperator();
    Login(alice, "alice");
    EXPECT_EQ(Stored(alice), before);
    EXPECT_TRUE(before.contains(QStringLiteral("gone:del0:members2:unread1:known1"))) << before.toStdString();
    alice.Stop();

    // The small group is dissolved on the server while nobody is logged in.
    ASSERT_TRUE(op->Stop());
    // The groups are kept in the operator's database, each as a row of its own.
    mirelpeers::OperatorStore kept;
    QString error;
    ASSERT_TRUE(kept.Open(Data() + "/operator.db", &error)) << error.toStdString();
    ASSERT_EQ(kept.Names(QStringLiteral("groups/")),
              (QStringList{QStringLiteral("groups/big@group.mirel.test"),
                           QStringLiteral("groups/gone@group.mirel.test")}));
    ASSERT_TRUE(kept.Remove(QStringLiteral("groups/gone@group.mirel.test")));
    StartOperator();

    // Alice owned it: it goes from her store with its message. Bob was a member: his row stays,
    // marked deleted, out of his manager's map.
    Login(alice, "alice");
    EXPECT_EQ(Stored(alice), QStringLiteral("stored big:del0:members120:unread0:known1"));
    Login(bob, "bob");
    const QString bobs = Stored(bob);
    EXPECT_TRUE(bobs.contains(QStringLiteral("gone:del1:"))) << bobs.toStdString();
    EXPECT_TRUE(bobs.contains(QStringLiteral(":known0"))) << bobs.toStdString();
    EXPECT_TRUE(bobs.contains(QStringLiteral("big:del0:"))) << bobs.toStdString();
}
