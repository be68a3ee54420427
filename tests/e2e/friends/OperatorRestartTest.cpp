// alice and bob, friends, each with a Mirel of their own against one local operator. alice changes
// her nickname and signature in her own profile: bob's friend list shows them within 5 s. With bob
// away she sends him a message; the operator is stopped and started again (once asked to stop,
// once killed with SIGKILL): both programs come back by themselves, the operator's database still
// holds her profile, and bob, logging in, gets the message once. Read as a screen reader reads the
// windows, and from the programs' and the operator's stores.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace restartcase {

using e2e::Node;
using e2e::Nodes;
using e2e::Person;
using e2e::U;

// The first text column of the first row a query with one bound text gives, from any database of
// the folder ("*.db" below it); empty without one.
QString Query(const QString& folder, const char* sql, const QString& value)
{
    QDirIterator it(folder, {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(it.next()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        QString found;
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK) {
            const QByteArray bound = value.toUtf8();
            sqlite3_bind_text(query, 1, bound.constData(), bound.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW) {
                const void* data = sqlite3_column_blob(query, 0);
                found = QString::fromUtf8(static_cast<const char*>(data), sqlite3_column_bytes(query, 0));
            }
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// The signature bob's program keeps for the friend with the account.
QString StoredSignature(const Person& who, const QString& account)
{
    return Query(who.UserFolder() + "DB", "select signature from ContactInfo where userID = ?", account);
}

// Whether the person's stored message holding `text` has been reported delivered (status 3) or read (4).
bool DeliveredTo(const Person& who, const QString& text)
{
    QDirIterator it(who.UserFolder() + "DB", {"*.db"}, QDir::Files);
    bool delivered = false;
    while (it.hasNext() && !delivered) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(it.next()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            QStringList tables;
            sqlite3_stmt* list = nullptr;
            if (sqlite3_prepare_v2(
                    db, "select name from sqlite_master where type='table' and name like 'message_record%'",
                    -1, &list, nullptr) == SQLITE_OK)
                while (sqlite3_step(list) == SQLITE_ROW)
                    tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
            sqlite3_finalize(list);
            for (const QString& table : tables) {
                sqlite3_stmt* query = nullptr;
                const QByteArray sql = "select count(*) from " + table.toUtf8() +
                                       " where msgContent like ? and msgStatus in (3, 4)";
                const QByteArray like = "%" + QString(text).replace(' ', "&nbsp;").toUtf8() + "%";
                if (sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK) {
                    sqlite3_bind_text(query, 1, like.constData(), like.size(), SQLITE_TRANSIENT);
                    delivered =
                        delivered || (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int(query, 0) > 0);
                }
                sqlite3_finalize(query);
            }
        }
        sqlite3_close(db);
    }
    return delivered;
}

// What the operator's database keeps of an account's address-book state.
QJsonObject OperatorProfile(const e2e::Operator& op, const QString& account)
{
    return QJsonDocument::fromJson(
               Query(op.DataFolder(), "select body from documents where name = ?", "cab/user/" + account)
                   .toUtf8())
        .object();
}

// The demo accounts, with a short heartbeat: a program whose operator was killed notices the lost
// link by its pings (a stopped operator closes the streams, which the programs see at once).
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "heartbeat": 15,
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]}
  ]
}
)";

class OperatorRestart : public ::testing::Test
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

    // Sets nickname and signature in the own profile ("个人设置" of the main menu) and saves.
    static void ChangeProfile(Person& who, const QString& nickname, const QString& signature)
    {
        const Node menu = who.WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "push button" && n.description == U("主菜单");
        });
        ASSERT_FALSE(menu.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(menu);
        e2e::input::Click(menu.Centre());
        QThread::msleep(500 * e2e::Slowdown());
        // "查看Mirel主页", "系统设置", "个人设置": a popped-up menu is chosen with the arrow keys.
        for (int i = 0; i < 3; ++i)
            e2e::input::Key("Down");
        e2e::input::Key("Return");
        ASSERT_FALSE(who.WaitNode(e2e::Role("dialog", U("我的资料"))).role.isEmpty())
            << e2e::Describe(who.Tree()).toStdString();
        Nodes fields;
        for (const Node& n : who.Tree())
            if (n.window == U("我的资料") && n.role == "text" && n.Has("showing"))
                fields.push_back(n);
        std::sort(fields.begin(), fields.end(),
                  [](const Node& a, const Node& b) { return a.rect.top() < b.rect.top(); });
        ASSERT_EQ(fields.size(), 2u) << e2e::Describe(who.Tree()).toStdString();  // nickname, signature
        const auto type = [&](const Node& field, const QString& text) {
            who.Raise(field);
            e2e::input::Click(field.Centre());
            e2e::input::Key("ctrl+a");
            e2e::input::Type(text);
        };
        type(fields.front(), nickname);
        type(fields.back(), signature);
        const Node save = who.WaitNode([](const Node& n) {
            return n.window == U("我的资料") && n.role == "push button" && n.name == U("保存");
        });
        ASSERT_FALSE(save.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(save);
        e2e::input::Click(save.Centre());
        ASSERT_FALSE(who.WaitNode(
                            [](const Node& n) {
                                return n.window == U("我的资料") && n.role == "label" &&
                                       n.name == U("保存成功");
                            },
                            20000)
                         .role.isEmpty())
            << e2e::Describe(who.Tree()).toStdString();
    }

    e2e::Screen screen;
    e2e::Operator op{kAccounts};
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> bob;
};

TEST_F(OperatorRestart, AChangedProfileReachesAFriendAtOnceAndEverythingOutlivesTheOperatorsRestarts)
{
    LogIn(*alice, 0);
    LogIn(*bob, 1);
    ASSERT_EQ(bob->WaitRowPresence("Alice", "online", 20000), "online");

    ChangeProfile(*alice, "Alice Z", "sunny day");
    // Within 5 s bob's list names her so and his program keeps her new signature.
    const Node renamed = bob->WaitNode(e2e::Role("table cell", "Alice Z"), 5000);
    EXPECT_FALSE(renamed.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return StoredSignature(*bob, "alice") == "sunny day"; }, 5000))
        << StoredSignature(*bob, "alice").toStdString();
    screen.Shot("restart-profile-seen");

    // Stopped as the run command stops it: both programs come back by themselves.
    ASSERT_TRUE(op.Restart(false)) << op.Output().toStdString();
    EXPECT_EQ(bob->WaitRowPresence("Alice Z", "online", 90000), "online")
        << e2e::Describe(bob->Tree()).toStdString();
    const QJsonObject kept = OperatorProfile(op, "alice");
    EXPECT_EQ(kept.value("displayName").toString(), "Alice Z");
    EXPECT_EQ(kept.value("notes").toString(), "sunny day");

    // A message to bob while he is away, then the operator killed.
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    ASSERT_EQ(alice->WaitRowPresence("Bob", "offline", 20000), "offline");
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::SendText(*alice, chat, "kept for bob");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "kept for bob"));
    QThread::msleep(1000 * e2e::Slowdown());
    ASSERT_TRUE(op.Restart(true)) << op.Output().toStdString();
    EXPECT_EQ(OperatorProfile(op, "alice").value("notes").toString(), "sunny day");

    ASSERT_TRUE(bob->StartAndLogIn()) << bob->Error().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return e2e::StoredMessages(*bob, "kept for bob") >= 1; },
                                   30000 * e2e::Slowdown()));
    QThread::msleep(3000 * e2e::Slowdown());
    EXPECT_EQ(e2e::StoredMessages(*bob, "kept for bob"), 1);
    EXPECT_FALSE(bob->WaitNode(e2e::Role("table cell", "Alice Z"), 10000).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    // alice's program came back by itself after the kill too: the delivery report that bob's program
    // sent her, kept by the operator while she was away, has reached her store.
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return DeliveredTo(*alice, "kept for bob"); }, 120000 * e2e::Slowdown()))
        << alice->Logs().toStdString();
    screen.Shot("restart-after-kill");
    EXPECT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

}  // namespace restartcase
