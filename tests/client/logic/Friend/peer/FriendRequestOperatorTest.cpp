// Two accounts of the local operator that are not friends yet, each in a client process of its
// own with the program's login road and friend manager: one asks the other, the other sees the
// request waiting, accepts, and both friend lists then show the other, at once and in the lists
// the address book gives afterwards.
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

// One client process and what it has printed.
class Client
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        m_account = account;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The client's user data, saved accounts and per-account login locks live in the
        // documents folders under the home folder: each client gets a home of its own, or runs
        // of this test (in other checkouts too) would share one account's friend rows and lock.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        if (!QDir().mkpath(root + QStringLiteral("/home")))
            return false;
        m_process.setProcessEnvironment(env);
        m_process.start(mireltest::BinaryPath("bin/mirel_friend_client"),
                        {root, auth, ca, account, account + "-password"});
        return m_process.waitForStarted(10000);
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
            ADD_FAILURE() << qPrintable(m_account) << ": the client did not end on quit";
            return;
        }
        // A sanitizer's report in the client (a leak at exit, say) shows as a failed exit.
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit) << qPrintable(m_account);
        EXPECT_EQ(m_process.exitCode(), 0) << qPrintable(m_account);
    }
    void Send(const QByteArray& line) { m_process.write(line + "\n"); }
    // Waits for a line that starts with `prefix` after the ones taken; the line, or null.
    QString Next(const QString& prefix, int timeoutMs = 60000)
    {
        QString found;
        mireltest::WaitFor(
            [&] {
                m_buffer += m_process.readAllStandardOutput();
                int end;
                while ((end = m_buffer.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(m_buffer.left(end));
                    m_buffer.remove(0, end + 1);
                    m_lines << line;
                    if (!qgetenv("FRIEND_DEBUG").isEmpty())
                        fprintf(stderr, "%s: %s\n", qPrintable(m_account), line.toUtf8().constData());
                    if (found.isNull() && line.startsWith(prefix)) {
                        found = line;
                        m_lines.clear();
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }
    // Asks for a list ("friends" or "waiting") and gives its user IDs.
    QString List(const char* which)
    {
        Send(which);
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
    QString Seen() const { return m_lines.join(QStringLiteral(" | ")); }

private:
    QString m_account;
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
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
        op.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", tmp.Path() + "/operator"});
        ASSERT_TRUE(op.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                out += op.readAllStandardOutput();
                return out.contains("ready\n") || op.state() == QProcess::NotRunning;
            },
            60000));
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                printed.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
        }
        ASSERT_TRUE(printed.contains("auth") && printed.contains("ca")) << out.constData();
    }
    void TearDown() override
    {
        alice.Stop();
        bob.Stop();
        if (op.state() != QProcess::NotRunning) {
            op.terminate();
            op.waitForFinished(10000);
        }
    }

    void Login(Client& client, const QString& account)
    {
        ASSERT_TRUE(
            client.Start(tmp.Path() + "/" + account, printed.value("auth"), printed.value("ca"), account));
        const QString result = client.Next("login ");
        ASSERT_EQ(result, QStringLiteral("login OK ")) << client.Seen().toStdString();
        // The friend list that the login asks for has come.
        ASSERT_FALSE(client.Next("event 0x2001").isNull()) << client.Seen().toStdString();
    }

    mireltest::TempFolder tmp;
    QProcess op;
    QMap<QString, QString> printed;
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
