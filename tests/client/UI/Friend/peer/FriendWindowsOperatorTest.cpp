// Two accounts of the local operator that are not friends yet, each in a client process of its
// own with the program's login road, friend manager and friend windows: alice finds carol by
// account in the find dialog and asks "加为好友"; carol's add-friend dialog shows the request and
// she accepts; both friend lists then hold the other.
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
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "friends": []}
  ]
}
)";

// One client process (mirel_friend_ui_client) and what it has printed.
class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        // The client's user data, saved accounts and per-account login locks live in the
        // documents folders under the home folder: each client gets a home of its own, or runs
        // of this test (in other checkouts too) would share one account's friend rows and lock.
        return ClientProcess::Start(QStringLiteral("bin/mirel_friend_ui_client"),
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

class FriendWindowsOperatorTest : public ::testing::Test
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
        carol.Stop();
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
    Client carol;
};

}  // namespace

TEST_F(FriendWindowsOperatorTest, FoundByAccountAskedInTheFindDialogAcceptedInTheAddFriendDialog)
{
    Login(alice, "alice");
    Login(carol, "carol");

    alice.Send("find carol");
    EXPECT_EQ(alice.Next("found "), QStringLiteral("found carol")) << alice.Seen().toStdString();
    alice.Send("add carol hello from alice");
    EXPECT_FALSE(alice.Next("status ").contains(QStringLiteral("离线"))) << alice.Seen().toStdString();

    // Carol's add-friend dialog shows alice's request; she accepts in it.
    EXPECT_TRUE(carol.Next("request ").startsWith(QStringLiteral("request alice")))
        << carol.Seen().toStdString();
    carol.Send("accept alice");
    ASSERT_FALSE(carol.Next("accepted alice").isNull());
    EXPECT_TRUE(alice.ShowsFriends("carol")) << alice.Seen().toStdString();
    EXPECT_TRUE(carol.ShowsFriends("alice")) << carol.Seen().toStdString();
}
