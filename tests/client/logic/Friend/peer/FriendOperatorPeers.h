// What the two-account friend suites against the local operator share: an operator whose two
// accounts (alice and one other) are no friends yet, and a client process of a friend client
// program (the program's login road and friend manager, driven over standard streams) with its
// list commands.
#pragma once

#include "tests/common/ClientProcess.h"
#include "tests/common/OperatorProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace friendpeers {

// One client process of `program` (under the build folder) and what it has printed.
class Client : public mireltest::ClientProcess
{
public:
    explicit Client(const char* program) : m_program(program) {}
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        // The client's user data, saved accounts and per-account login locks live in the
        // documents folders under the home folder: each client gets a home of its own, or runs
        // of a test (in other checkouts too) would share one account's friend rows and lock.
        return ClientProcess::Start(QString::fromLatin1(m_program),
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

private:
    const char* m_program;
};

// alice and `other` on an operator of their own, both logged in by the tests through Login.
class TwoStrangers : public ::testing::Test
{
protected:
    TwoStrangers(const char* program, const char* other) : alice(program), peer(program), m_other(other) {}

    void SetUp() override
    {
        const QString other = QString::fromLatin1(m_other);
        const QString accounts = QStringLiteral(R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "friends": []},
    {"jid": "%1@mirel.test", "password": "%1-password", "token": "%1-token",
     "displayName": "%2", "friends": []}
  ]
}
)")
                                     .arg(other, other.left(1).toUpper() + other.mid(1));
        ASSERT_TRUE(QDir().mkpath(tmp.Path() + "/operator"));
        QFile file(tmp.Path() + "/operator/accounts.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(accounts.toUtf8());
        file.close();
        ASSERT_TRUE(op.Start()) << op.Output().constData();
        ASSERT_TRUE(op.Printed(QStringList{"auth", "ca"})) << op.Output().constData();
    }
    void TearDown() override
    {
        alice.Stop();
        peer.Stop();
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
    Client peer;

private:
    const char* m_other;
};

}  // namespace friendpeers
