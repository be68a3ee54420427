// Through the program's login road against the operator program: the black list and the
// server-side settings a user changes are kept by the operator's feed-and-settings server and
// come back at a login from an empty user data folder.
#include "operator/common/OperatorStore.h"
#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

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
        // The clients live eight hours east of UTC, so local and wire times differ.
        qputenv("TZ", "CST-8");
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
        op.Stop();
        qunsetenv("TZ");
    }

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
        // What the feed-and-settings server keeps per user in the operator's database.
        QByteArray all;
        mirelpeers::OperatorStore store;
        QString error;
        if (!store.Open(tmp.Path() + "/operator/operator.db", &error))
            return error.toUtf8();
        for (const QString& name : store.Names("ose/user/"))
            all += QJsonDocument(store.Get(name)).toJson();
        return all;
    }

    // Every log file the clients wrote below the test's folder, joined, and how many there were.
    QByteArray ClientLogs(int* files) const
    {
        QByteArray all;
        *files = 0;
        QDirIterator it(tmp.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(tmp.Path() + "/operator") || !path.endsWith(QLatin1String(".log")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                all += file.readAll();
                ++*files;
            }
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
    // The period went out in UTC: 22:30 and 07:15 local are 14:30 and 23:15.
    EXPECT_TRUE(state.contains("0000-00-00 14:30-0000-00-00 23:15")) << state.constData();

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

    // The program's logs name the requests but never the credentials they carried.
    int files = 0;
    const QByteArray logs = ClientLogs(&files);
    EXPECT_GT(files, 0);
    EXPECT_TRUE(logs.contains("ISubExt/getBlackList")) << files;
    for (const QByteArray& secret : {QByteArray("alice-token"), QByteArray("alice:alice-token").toBase64()})
        EXPECT_FALSE(logs.contains(secret)) << secret.constData();
}

// The same requests through the real tinyproxy with Basic authentication, set as the program's
// HTTP proxy after the login: each tunnel to the server is answered 407 once and asked exactly
// once more.
TEST_F(OseOperatorTest, RequestsPassAProxyWithBasicAuthentication)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start(QStringLiteral("proxyuser"), QStringLiteral("proxypass")));
    Client client;
    Login(client, "proxied");
    client.Send(QStringLiteral("proxy 127.0.0.1 %1 proxyuser proxypass").arg(proxy.Port()));
    EXPECT_EQ(client.Next("ret "), QStringLiteral("ret 0"));
    client.Send("block bob");
    EXPECT_EQ(client.Next("ret "), QStringLiteral("ret 0"));
    ASSERT_FALSE(client.Next("event 0xb001 1").isNull()) << client.Seen().toStdString();
    EXPECT_EQ(ReadBack(client), QStringLiteral("blacklist bob")) << client.Seen().toStdString();
    client.Send("querycommon");
    EXPECT_EQ(client.Next("ret "), QStringLiteral("ret 0"));
    EXPECT_FALSE(client.Next("signal ComConfig 1").isNull()) << client.Seen().toStdString();
    client.Stop();
    // The server speaks TLS, so each request goes through a tunnel: the proxy sees a CONNECT to it,
    // answered 407 once and sent exactly once more, and nothing of the request itself.
    const QString log = proxy.Log();
    const int tunnels = log.count(QStringLiteral("CONNECT ") + op.Printed("upload") + QStringLiteral(" "));
    EXPECT_TRUE(tunnels >= 2 && tunnels % 2 == 0) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("/lumeriaApp/openIntf/"))) << log.toStdString();
    EXPECT_TRUE(ServerState().contains("\"bob\"")) << ServerState().constData();
}
