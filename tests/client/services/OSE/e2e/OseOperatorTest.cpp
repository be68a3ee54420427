// Through the program's login road against the operator program: the black list and the
// server-side settings a user changes are kept by the operator's feed-and-settings server and
// come back at a login from an empty user data folder.
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "friends": ["alice"]}
  ]
}
)";

class Client : public mireltest::ClientProcess
{
public:
    // Each start gets a home of its own: a new login from an empty user data folder.
    bool Start(const QString& root, const QString& auth, const QString& ca)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_ose_client"),
                                    {root, auth, ca, "alice", "alice-password"}, QStringLiteral("alice"),
                                    "OSE_DEBUG", root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(10000, true); }
};

class OseOperatorTest : public ::testing::Test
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

    void Login(Client& client, const QString& folder)
    {
        ASSERT_TRUE(client.Start(tmp.Path() + "/" + folder, op.Printed("auth"), op.Printed("ca")));
        ASSERT_EQ(client.Next("login "), QStringLiteral("login OK ")) << client.Seen().toStdString();
        // The friend list of the login asks for the black list; the settings are read too.
        ASSERT_FALSE(client.Next("event 0xb002 1").isNull()) << client.Seen().toStdString();
    }

    // Reads the black list from the server again and gives the list the client then holds. The
    // worker answers in order, so the read answered after the change's answer saw the change.
    QString ReadBack(Client& client)
    {
        client.Send("readblacklist");
        EXPECT_EQ(client.Next("ret "), QStringLiteral("ret 0"));
        EXPECT_FALSE(client.Next("event 0xb002 1").isNull()) << client.Seen().toStdString();
        return client.Ask("blacklist", "blacklist");
    }

    // Every state file of the operator's feed-and-settings server, joined.
    QByteArray ServerState() const
    {
        QByteArray all;
        QDir dir(tmp.Path() + "/operator/ose");
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    mireltest::TempFolder tmp;
    mireltest::OperatorProgram op{tmp.Path() + "/operator"};
};

}  // namespace

TEST_F(OseOperatorTest, BlackListAndSettingsComeBackFromTheServer)
{
    Client first;
    Login(first, "first");
    first.Send("block bob");
    EXPECT_EQ(first.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(first.Next("event 0xb001 1").isNull()) << first.Seen().toStdString();
    EXPECT_EQ(ReadBack(first), QStringLiteral("blacklist bob")) << first.Seen().toStdString();
    first.Send("dnd 22:30 07:15");
    EXPECT_EQ(first.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(first.Next("event 0x901a 1").isNull()) << first.Seen().toStdString();
    first.Send("policy 0");
    EXPECT_EQ(first.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(first.Next("event 0x901c 1").isNull()) << first.Seen().toStdString();
    first.Send("common 0 0 1");
    EXPECT_EQ(first.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(first.Next("signal ComConfig 1").isNull()) << first.Seen().toStdString();
    first.Stop();
    const QByteArray state = ServerState();
    EXPECT_TRUE(state.contains("\"bob\"")) << state.constData();
    EXPECT_TRUE(state.contains("\"policy\": 3")) << state.constData();
    EXPECT_TRUE(state.contains("\"autoConfirm\": 1")) << state.constData();

    // A new login from an empty user data folder reads everything back from the server.
    Client second;
    Login(second, "second");
    EXPECT_EQ(ReadBack(second), QStringLiteral("blacklist bob")) << second.Seen().toStdString();
    second.Send("querycommon");
    EXPECT_EQ(second.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(second.Next("signal ComConfig 1").isNull()) << second.Seen().toStdString();
    second.Send("querypolicy");
    EXPECT_EQ(second.Next("ret "), QStringLiteral("ret 0"));
    EXPECT_EQ(second.Next("signal QueryMsgPlcy"), QStringLiteral("signal QueryMsgPlcy 1 0"));
    EXPECT_EQ(second.Ask("settings", "settings"), QStringLiteral("settings 1 22:30 07:15 0 0 1"));
    second.Send("unblock bob");
    EXPECT_EQ(second.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(second.Next("event 0xb001 1").isNull()) << second.Seen().toStdString();
    EXPECT_EQ(ReadBack(second), QStringLiteral("blacklist ")) << second.Seen().toStdString();
    second.Stop();
    EXPECT_FALSE(ServerState().contains("\"bob\"")) << ServerState().constData();
}
