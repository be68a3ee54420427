// alice and bob, friends without a fixed token in the operator's accounts, each with a Mirel of
// their own against one local operator whose tokens live a minute. Both programs log in with the
// tokens the authentication server issues, refresh them before they run out (the operator's kept
// token table changes under them), and when the operator is stopped and started again both come back
// online by themselves with the refreshed tokens: bob's friend list shows alice online again.
#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <sqlite3.h>

#include <memory>

namespace tokenrefresh {

using e2e::Person;

const char kAccounts[] = R"({
  "domain": "mirel.test",
  "tokenLifetime": 60,
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "displayName": "Alice", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "displayName": "Bob", "friends": ["alice"]}
  ]
}
)";

// The keys of the live tokens the operator keeps for the account.
QSet<QString> KeptTokens(const e2e::Operator& op, const QString& account)
{
    QSet<QString> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(op.DataFolder() + "/operator.db").constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "select body from documents where name = 'auth/tokens'", -1, &query,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            const QByteArray body(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                                  sqlite3_column_bytes(query, 0));
            for (const QJsonValue& v : QJsonDocument::fromJson(body).object().value("tokens").toArray())
                if (v.toObject().value("account").toString() == account)
                    keys.insert(v.toObject().value("key").toString());
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return keys;
}

class TokenRefresh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        bob = std::make_unique<Person>("bob", "bob-password", screen, op);
    }

    static void LogIn(Person& who, int column)
    {
        ASSERT_TRUE(who.Start()) << who.Error().toStdString();
        who.Arrange(column);
        ASSERT_TRUE(who.LogIn()) << who.Error().toStdString();
    }

    e2e::Screen screen;
    e2e::Operator op{kAccounts};
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> bob;
};

TEST_F(TokenRefresh, ProgramsWithRefreshedTokensComeBackByThemselvesAfterTheOperatorsRestart)
{
    LogIn(*alice, 0);
    LogIn(*bob, 1);
    ASSERT_EQ(bob->WaitRowPresence("Alice", "online", 20000), "online");
    const QSet<QString> issued = KeptTokens(op, "alice");
    ASSERT_FALSE(issued.isEmpty());
    // A token of a minute is refreshed after half of it.
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            const QSet<QString> now = KeptTokens(op, "alice");
            return !now.isEmpty() && !now.intersects(issued);
        },
        60000 * e2e::Slowdown()))
        << "alice's program refreshed no token";

    ASSERT_TRUE(op.Restart(false)) << op.Output().toStdString();
    QElapsedTimer back;
    back.start();
    EXPECT_EQ(bob->WaitRowPresence("Alice", "online", 12000), "online")
        << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_LT(back.elapsed(), 12000 * e2e::Slowdown());
    EXPECT_EQ(alice->WaitRowPresence("Bob", "online", 12000), "online")
        << e2e::Describe(alice->Tree()).toStdString();
}

}  // namespace tokenrefresh
