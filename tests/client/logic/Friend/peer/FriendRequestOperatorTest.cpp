// Two accounts of the local operator that are not friends yet, each in a client process of its
// own with the program's login road and friend manager: one asks the other, the other sees the
// request waiting, accepts, and both friend lists then show the other, at once and in the lists
// the address book gives afterwards.
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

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

// One client process (mirel_friend_client) and what it has printed.
class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        // The client's user data, saved accounts and per-account login locks live in the
        // documents folders under the home folder: each client gets a home of its own, or runs
        // of this test (in other checkouts too) would share one account's friend rows and lock.
        return ClientProcess::Start(QStringLiteral("bin/mirel_friend_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "FRIEND_DEBUG",
                                    root + QStringLiteral("/home"));
    }
    // A sanitizer's report in the client (a leak at exit, say) shows as a failed exit.
    void Stop() { ClientProcess::Stop(10000, true); }
    // Asks for a list ("friends" or "waiting") and gives its user IDs.
    QString List(const char* which)
    {
        Send(QString::fromLatin1(which));
        return Next(QString::fromLatin1(which) + " ").mid(int(qstrlen(which)) + 1);
    }
    // Waits until the friend list is `expected`, looking again after each change the manager
    // signals (a new friend, a new list from the address book); false when it never comes.
    bool ShowsFriends(const QString& expected)
    {
        for (int changes = 0; changes < 5; ++changes) {
            if (List("friends") == expected)
                return true;
            if (Next(QStringLiteral("signal ")).isNull())
                return false;
        }
        return List("friends") == expected;
    }
};

class FriendRequestOperatorTest : public ::testing::Test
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

    void Login(Client& client, const QString& account)
    {
        ASSERT_TRUE(client.Start(tmp.Path() + "/" + account, op.Printed("auth"), op.Printed("ca"), account));
        const QString result = client.Next("login ");
        ASSERT_EQ(result, QStringLiteral("login OK ")) << client.Seen().toStdString();
        // The friend list that the login asks for has come.
        ASSERT_FALSE(client.Next("event 0x2001").isNull()) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
    Client alice;
    Client bob;
};

}  // namespace

TEST_F(FriendRequestOperatorTest, OneAsksTheOtherAcceptsBothListsShowTheFriend)
{
    Login(alice, "alice");
    Login(bob, "bob");
    EXPECT_EQ(alice.List("friends"), QString());
    EXPECT_EQ(bob.List("friends"), QString());

    // Alice asks: her client fetches bob's profile, which lets anyone ask, and sends the request.
    alice.Send("add bob");
    EXPECT_EQ(alice.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(bob.Next("event 0x3007").isNull()) << bob.Seen().toStdString();

    // Bob's friend list now names alice as waiting for his answer.
    bob.Send("refresh");
    ASSERT_FALSE(bob.Next("signal FriendListChanged").isNull()) << bob.Seen().toStdString();
    EXPECT_EQ(bob.List("waiting"), QStringLiteral("alice"));
    EXPECT_EQ(bob.List("friends"), QString());

    // Bob accepts; alice's manager hears it and both make the other a friend.
    bob.Send("confirm alice 1");
    EXPECT_EQ(bob.Next("ret "), QStringLiteral("ret 0"));
    EXPECT_TRUE(alice.ShowsFriends("bob")) << alice.Seen().toStdString();
    EXPECT_TRUE(bob.ShowsFriends("alice")) << bob.Seen().toStdString();

    // The address book holds the relation too: the next friend lists keep it.
    for (Client* client : {&alice, &bob}) {
        client->Send("refresh");
        ASSERT_FALSE(client->Next("signal FriendListChanged").isNull()) << client->Seen().toStdString();
    }
    EXPECT_EQ(alice.List("friends"), QStringLiteral("bob"));
    EXPECT_EQ(bob.List("friends"), QStringLiteral("alice"));
    EXPECT_EQ(bob.List("waiting"), QString());
}
