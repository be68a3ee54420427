// Two accounts of the local operator, each in a client process of its own with the program's
// login road, the real component and the group adapters: alice creates an open group and invites
// bob, bob accepts, a message goes from alice to bob, and bob leaves, each step as the other side's
// adapters read it.
#include "tests/client/logic/Group/peer/GroupPeerClient.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": []},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": []}
  ]
}
)";

class GroupOperatorTest : public ::testing::Test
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
    void TearDown() override
    {
        alice.Stop();
        bob.Stop();
        op.Stop();
    }
    void Login(grouppeer::Client& client, const QString& account)
    {
        ASSERT_TRUE(client.Start(tmp.Path() + "/" + account, op.Printed("auth"), op.Printed("ca"), account));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
    grouppeer::Client alice;
    grouppeer::Client bob;
};

}  // namespace

TEST_F(GroupOperatorTest, CreateInviteAcceptMessageAndLeave)
{
    Login(alice, "alice");
    Login(bob, "bob");
    const QString name = QStringLiteral("读书会 <&>");

    // Alice creates an open group: the create answer names it.
    ASSERT_EQ(alice.Command("create 1 " + name), QStringLiteral("ret 1"));
    const QString created = alice.Next("created ");
    ASSERT_FALSE(created.isNull()) << alice.Seen().toStdString();
    const QString group = created.section(QLatin1Char(' '), 1, 1);
    EXPECT_FALSE(group.isEmpty());
    EXPECT_TRUE(grouppeer::Client::Field(created, "status") == "201" ||
                grouppeer::Client::Field(created, "status") == "110")
        << created.toStdString();
    EXPECT_EQ(grouppeer::Client::Field(created, "name"), name);

    // Her invitation reaches bob with the group, its name and the inviter.
    ASSERT_EQ(alice.Command("invite " + group + " bob"), QStringLiteral("ret 1"));
    const QString invited = bob.Next("invited ");
    ASSERT_FALSE(invited.isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(invited.section(QLatin1Char(' '), 1, 1), group);
    EXPECT_EQ(grouppeer::Client::Field(invited, "inviter"), QStringLiteral("alice"));
    EXPECT_EQ(grouppeer::Client::Field(invited, "name"), name);

    // Bob accepts: both sides get the new member push with bob's nick.
    ASSERT_EQ(bob.Command("accept " + group), QStringLiteral("ret 1"));
    for (grouppeer::Client* client : {&alice, &bob}) {
        const QString joined = client->Next("newmember ");
        ASSERT_FALSE(joined.isNull()) << client->Seen().toStdString();
        EXPECT_EQ(joined.section(QLatin1Char(' '), 1, 1), group);
        EXPECT_EQ(grouppeer::Client::Field(joined, "kind"), QStringLiteral("0"));
        EXPECT_EQ(grouppeer::Client::Field(joined, "members"), QStringLiteral("bob:bob-nick"));
    }

    // A message written by alice's adapter arrives at bob with the same text, markup kept as text.
    const QString text = QStringLiteral("你好 <b>&amp;</b>");
    ASSERT_EQ(alice.Command("send " + group + " " + text), QStringLiteral("ret 1"));
    const QString message = bob.Next("message ");
    ASSERT_FALSE(message.isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(message.section(QLatin1Char(' '), 1, 1), group);
    EXPECT_EQ(grouppeer::Client::Field(message, "from"), QStringLiteral("alice"));
    EXPECT_EQ(grouppeer::Client::Field(message, "body"), text);

    // Bob leaves: alice reads the leave notice with bob as the member, bob the answer to his leave.
    ASSERT_EQ(bob.Command("quit " + group), QStringLiteral("ret 1"));
    const QString left = alice.Next("left ");
    ASSERT_FALSE(left.isNull()) << alice.Seen().toStdString();
    EXPECT_EQ(left.section(QLatin1Char(' '), 1, 1), group);
    EXPECT_EQ(grouppeer::Client::Field(left, "member"), QStringLiteral("bob"));
    const QString answer = bob.Next("quitresult ");
    ASSERT_FALSE(answer.isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(answer, "quitresult " + group + " code=0");
}
