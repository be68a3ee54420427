// alice and bob, friends, each with a Mirel of their own against one local operator; carol is a
// plain XMPP link of the test. alice changes her nickname and signature in her own profile: bob's
// friend list shows them within 5 s. She makes a group with bob, posts a broadcast, renames bob,
// asks carol to be her friend (carol accepts), and moves carol to the black list and back. The
// operator is stopped and started again (once asked to stop, once killed with SIGKILL): both
// programs come back by themselves within seconds, the windows and the operator's database still
// show all of it, and bob, away during the kill, gets the message she sent him then once. Read as a
// screen reader reads the windows, and from the programs' and the operator's stores.
#include "tests/common/OperatorXmppLink.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/groups/GroupSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <cstdlib>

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

// The operator's document `name` as its database keeps it (empty without one).
QByteArray OperatorDocument(const e2e::Operator& op, const QString& name)
{
    return Query(op.DataFolder(), "select body from documents where name = ?", name).toUtf8();
}

// What the operator's database keeps of an account's address-book state.
QJsonObject OperatorProfile(const e2e::Operator& op, const QString& account)
{
    return QJsonDocument::fromJson(OperatorDocument(op, "cab/user/" + account)).object();
}

// Whether any of the feed-and-settings server's documents of the accounts holds `part` (its
// settings and black lists are filed under an account or its system id).
bool InSettingsDocuments(const e2e::Operator& op, const QByteArray& part)
{
    return e2e::OperatorDocumentsHold(op, "ose/user/%", part);
}

// carol without a program: an XMPP link to the operator, logged in with her password, that
// sends what her program would.
class PlainLink : public mireltest::OperatorXmppLink
{
public:
    PlainLink(const QString& address, const QByteArray& user, const QByteArray& password)
        : OperatorXmppLink(static_cast<quint16>(address.section(':', 1).toUInt()), user, password)
    {
        if (LoggedIn())
            Send("<presence><show>online</show></presence>");
    }
};

// The demo accounts, carol nobody's friend yet; the address book files friends and remarks under
// the system ids.
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "userid": "8000000001", "password": "alice-password",
     "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "userid": "8000000002", "password": "bob-password",
     "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]},
    {"jid": "carol@mirel.test", "userid": "8000000003", "password": "carol-password",
     "token": "carol-token",
     "displayName": "Carol Chen", "mobile": "+8613800000003", "friends": []}
  ]
}
)";

const char kBob[] = "8000000002";
const char kCarol[] = "8000000003";

// How long a program may take to be back online after the operator is ready again: its first
// attempt follows the lost link within a second, a later one within the ten-second pause.
const int kBackWithinMs = 12000;

class OperatorRestart : public ::testing::Test, public e2e::GroupSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        bob = std::make_unique<Person>("bob", "bob-password", screen, op);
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
        // Closed again, so that it covers no window that comes later.
        EXPECT_TRUE(Press(who, U("我的资料"), U("关闭")));
    }

    // The panel's friends tab, shown.
    static void OpenFriendsTab(const Person& who)
    {
        const Node tab = who.WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "check box" && n.description == U("好友列表");
        });
        ASSERT_FALSE(tab.role.isEmpty()) << Tree(who);
        who.Raise(tab);
        e2e::input::Click(tab.Centre());
    }

    // Chooses the `up`th entry from the end (or, with a negative number, the -`up`th from the
    // start) of the menu of the friend row `name`: a popped-up menu is not among the program's
    // windows for the accessibility interface, so the entry is chosen with the arrow keys.
    static void RowMenu(const Person& who, const QString& name, int up)
    {
        const Node row = who.WaitNode(e2e::Role("table cell", name));
        ASSERT_FALSE(row.role.isEmpty()) << Tree(who);
        e2e::ChooseFromMenu(who, row, -up);
    }

    // Answers "确定" to the question whose label holds `part`.
    static void Confirm(const Person& who, const QString& part)
    {
        const Node question =
            who.WaitNode([&](const Node& n) { return n.role == "label" && n.name.contains(part); });
        ASSERT_FALSE(question.role.isEmpty()) << Tree(who);
        const Node ok = who.WaitNode([&](const Node& n) {
            return n.role == "push button" && n.name == U("确定") && n.windowIndex == question.windowIndex;
        });
        ASSERT_FALSE(ok.role.isEmpty()) << Tree(who);
        who.Raise(ok);
        e2e::input::Click(ok.Centre());
    }

    // The group row above the friend row `name` ("我的好友", "黑名单": the rows that open and close);
    // empty without the row.
    static QString GroupOf(const Person& who, const QString& name)
    {
        QString group;
        for (const Node& row : e2e::FriendRows(who)) {
            if (row.name == name)
                return group;
            if (row.Has("expanded") || row.Has("collapsed") || row.Has("expandable"))
                group = row.name;
        }
        return QString();
    }

    // alice makes the group `name` from the group tab and bob takes her invitation.
    void GroupWithBob(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
        ASSERT_FALSE(CreateFromMenu(*alice, 1, U("创建群组")).role.isEmpty()) << Tree(*alice);
        ASSERT_FALSE(e2e::PlacedWindow(*alice, U("创建群组"), 20000).role.isEmpty()) << Tree(*alice);
        const Node field = InTitled(*alice, U("创建群组"), [](const Node& n) {
            return n.role == "text" && n.description == U("群名称最多10个字");
        });
        ASSERT_FALSE(field.role.isEmpty()) << Tree(*alice);
        alice->Raise(field);
        e2e::input::Click(field.Centre());
        e2e::input::Type(name);
        ASSERT_TRUE(Press(*alice, U("创建群组"), U("创建")));
        ASSERT_FALSE(
            InTitled(*alice, U("创建群"), LabelHas(U("您已成功创建群") + name), 30000).role.isEmpty())
            << Tree(*alice);
        ASSERT_TRUE(Press(*alice, U("创建群"), U("添加成员"))) << Tree(*alice);
        ASSERT_FALSE(e2e::PlacedWindow(*alice, U("选择群成员"), 20000).role.isEmpty()) << Tree(*alice);
        ASSERT_NO_FATAL_FAILURE(Tick(*alice, U("选择群成员"), "Bob"));
        ASSERT_TRUE(Press(*alice, U("选择群成员"), U("确定")));
        ASSERT_FALSE(InTitled(*bob, U("提示"), LabelHas(U("邀请您加入群") + name), 30000).role.isEmpty())
            << Tree(*bob);
        ASSERT_TRUE(Press(*bob, U("提示"), U("同意")));
        ASSERT_FALSE(InTitled(*bob, U("提示"), LabelHas(U("您已加入群") + name), 30000).role.isEmpty())
            << Tree(*bob);
        ASSERT_TRUE(Press(*bob, U("提示"), U("确定")));
        ASSERT_FALSE(InTitled(*alice, U("提示"), LabelHas(U("已同意加入群") + name), 30000).role.isEmpty())
            << Tree(*alice);
        ASSERT_TRUE(Press(*alice, U("提示"), U("确定")));
    }

    // alice's broadcast window, opened from her panel's broadcast button; she sends `text`, which
    // then tops her list; the window is closed again.
    void Broadcast(const QString& text)
    {
        const Node window = e2e::OpenBroadcastWindow(*alice);
        ASSERT_FALSE(window.role.isEmpty()) << Tree(*alice);
        Node editor;
        for (const Node& n : alice->Tree())
            if (n.windowIndex == window.windowIndex && n.role == "text" &&
                (editor.role.isEmpty() || n.rect.top() < editor.rect.top()))
                editor = n;
        ASSERT_FALSE(editor.role.isEmpty()) << Tree(*alice);
        alice->Raise(editor);
        e2e::input::Click(editor.Centre());
        e2e::input::Type(text);
        const Node send = e2e::InWindow(*alice, window, e2e::Role("push button", U("发送")));
        ASSERT_FALSE(send.role.isEmpty()) << Tree(*alice);
        alice->Raise(send);
        e2e::input::Click(send.Centre());
        EXPECT_TRUE(ShowsBroadcast(*alice, window, text)) << Tree(*alice);
        Close(*alice, window);
    }

    // Closes the window with its close button, on top first.
    static void Close(const Person& who, const Node& window)
    {
        const Node close = e2e::InWindow(who, window, e2e::Tip(U("关闭")));
        ASSERT_FALSE(close.role.isEmpty()) << Tree(who);
        who.Raise(close);
        e2e::input::Click(close.Centre());
        mireltest::WaitFor([&] { return !who.Showing(e2e::Role("dialog", window.name)); },
                           5000 * e2e::Slowdown());
    }

    // Whether an item of the broadcast window shows `text` (within 30 s).
    static bool ShowsBroadcast(const Person& who, const Node& window, const QString& text)
    {
        return mireltest::WaitFor(
            [&] {
                for (const Node& n : who.Tree())
                    if (n.windowIndex == window.windowIndex && n.role == "label" && n.text.contains(text))
                        return true;
                return false;
            },
            30000 * e2e::Slowdown());
    }

    // alice asks carol, found by her account in the find dialog; carol's link accepts.
    void AddCarol(PlainLink& carol)
    {
        const Node add = alice->WaitNode([](const Node& n) {
            return n.role == "push button" && n.name == U("添加好友") && n.windowIndex == 0;
        });
        ASSERT_FALSE(add.role.isEmpty()) << Tree(*alice);
        alice->Raise(add);
        e2e::input::Click(add.Centre());
        const Node find = alice->WaitNode(e2e::Role("dialog", U("查找")));
        ASSERT_FALSE(find.role.isEmpty()) << Tree(*alice);
        Nodes fields;
        for (const Node& n : alice->Tree())
            if (n.window == U("查找") && n.role == "text" && n.Has("showing"))
                fields.push_back(n);
        std::sort(fields.begin(), fields.end(),
                  [](const Node& a, const Node& b) { return a.rect.top() < b.rect.top(); });
        ASSERT_EQ(fields.size(), 2u) << Tree(*alice);  // keyword, text
        alice->Raise(fields.front());
        e2e::input::Click(fields.front().Centre());
        e2e::input::Type("carol");
        e2e::input::Key("Return");
        const Node found =
            InTitled(*alice, U("查找"), e2e::Role("list item", U("Carol Chen (carol)")), 20000);
        ASSERT_FALSE(found.role.isEmpty()) << Tree(*alice);
        e2e::input::Click(found.Centre());
        alice->Raise(fields.back());
        e2e::input::Click(fields.back().Centre());
        e2e::input::Key("ctrl+a");
        e2e::input::Type("hello carol");
        ASSERT_TRUE(Press(*alice, U("查找"), U("加为好友")));
        EXPECT_FALSE(InTitled(*alice, U("查找"),
                              [](const Node& n) { return n.role == "label" && n.name.contains("carol"); })
                         .role.isEmpty())
            << Tree(*alice);
        screen.Shot("restart-carol-asked");
        ASSERT_TRUE(
            carol.ReadUntil("type=\"subscribe\"", 20000 * e2e::Slowdown()).contains("type=\"subscribe\""))
            << carol.ReadUntil("", 0).constData();
        carol.Send("<presence type=\"subscribed\" to=\"alice@mirel.test\" id=\"carol-yes\"/>");
        const Node close = InTitled(*alice, U("查找"), e2e::Tip(U("关闭")));
        if (!close.role.isEmpty()) {
            alice->Raise(close);
            e2e::input::Click(close.Centre());
        }
        ASSERT_FALSE(alice->WaitNode(e2e::Role("table cell", U("Carol Chen")), 30000).role.isEmpty())
            << Tree(*alice);
        // The note that she is a friend now, closed.
        if (!alice->WaitNode(e2e::Role("dialog", U("添加好友")), 5000).role.isEmpty())
            EXPECT_TRUE(Press(*alice, U("添加好友"), U("关闭")));
    }

    // What alice's windows show of what she did: bob under his remark, carol among her friends and
    // not on the black list, the group in her group tab.
    void AliceShowsItAll(const char* when)
    {
        SCOPED_TRACE(when);
        OpenFriendsTab(*alice);
        EXPECT_FALSE(alice->WaitNode(e2e::Role("table cell", "Bobby"), 20000).role.isEmpty()) << Tree(*alice);
        EXPECT_FALSE(alice->WaitNode(e2e::Role("table cell", U("Carol Chen")), 20000).role.isEmpty())
            << Tree(*alice);
        EXPECT_FALSE(GroupOf(*alice, U("Carol Chen")).startsWith(U("黑名单"))) << Tree(*alice);
        ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
        EXPECT_FALSE(alice
                         ->WaitNode(
                             [](const Node& n) {
                                 return n.windowIndex == 0 && n.role == "table cell" && n.name == "Hikers";
                             },
                             20000)
                         .role.isEmpty())
            << Tree(*alice);
        // The recent list names its people as the friend list does once it has loaded again: the
        // secretary's row by its name, not by its bare account "10000".
        ASSERT_NO_FATAL_FAILURE(OpenRecentTab(*alice));
        const auto recentRow = [](const QString& start) {
            return [start](const Node& n) {
                return n.windowIndex == 0 && n.role == "list item" && n.name.startsWith(start);
            };
        };
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                return !alice->Showing(recentRow("10000")) && alice->Showing(recentRow(U("Mirel小秘书")));
            },
            20000 * e2e::Slowdown()))
            << Tree(*alice);
        OpenFriendsTab(*alice);
        // The friends page slides in from the right; at rest its rows span the tab bar's width.
        const Node row = Resting(*alice, "Bobby");
        const auto tab = [&](const QString& tip) {
            return alice->WaitNode([&](const Node& n) {
                return n.windowIndex == 0 && n.role == "check box" && n.description == tip;
            });
        };
        const QRect first = tab(U("最近联系好友")).rect;
        const QRect last = tab(U("好友推荐")).rect;
        EXPECT_LE(std::abs(row.rect.left() - first.left()), 4) << Tree(*alice);
        EXPECT_LE(std::abs(row.rect.right() - last.right()), 4) << Tree(*alice);
    }

    // The row `name` once two readings in a row find it at the same place (an empty node when it
    // does not settle within 5 s).
    static Node Resting(const Person& who, const QString& name)
    {
        Node before;
        Node rest;
        mireltest::WaitFor(
            [&] {
                const Node now = who.WaitNode(e2e::Role("table cell", name), 1000);
                if (!now.role.isEmpty() && !before.role.isEmpty() && now.rect == before.rect) {
                    rest = now;
                    return true;
                }
                before = now;
                return false;
            },
            5000 * e2e::Slowdown());
        return rest;
    }

    // What the operator's database keeps of it.
    void OperatorKeepsItAll(const char* when)
    {
        SCOPED_TRACE(when);
        const QJsonObject kept = OperatorProfile(op, "alice");
        EXPECT_EQ(kept.value("displayName").toString(), "Alice Z");
        EXPECT_EQ(kept.value("notes").toString(), "sunny day");
        // Each memo and each contact list is a document of its own.
        const QJsonObject memo =
            QJsonDocument::fromJson(OperatorDocument(op, QStringLiteral("cab/memo/alice/") + kBob)).object();
        EXPECT_EQ(memo.value("displayName").toString(), "Bobby");
        EXPECT_TRUE(e2e::OperatorDocumentsHold(op, "cab/list/alice/%", QByteArray("\"") + kCarol + "\""))
            << QJsonDocument(kept).toJson().constData();
        EXPECT_FALSE(InSettingsDocuments(op, "carol"));  // not on the black list
        // Each group is a row of its own.
        EXPECT_TRUE(e2e::OperatorDocumentsHold(op, "groups/%", "Hikers"));
        EXPECT_TRUE(e2e::OperatorDocumentsHold(op, "groups/%", "bob@"));
        EXPECT_TRUE(e2e::OperatorDocumentsHold(op, "ose/feed/%", "kept broadcast"));  // a row per feed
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
    PlainLink carol(op.Address("xmpp"), "carol", "carol-password");
    ASSERT_TRUE(carol.LoggedIn());

    ChangeProfile(*alice, "Alice Z", "sunny day");
    // Within 5 s bob's list names her so and his program keeps her new signature.
    const Node renamed = bob->WaitNode(e2e::Role("table cell", "Alice Z"), 5000);
    EXPECT_FALSE(renamed.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return StoredSignature(*bob, "alice") == "sunny day"; }, 5000))
        << StoredSignature(*bob, "alice").toStdString();
    screen.Shot("restart-profile-seen");

    ASSERT_NO_FATAL_FAILURE(GroupWithBob("Hikers"));
    ASSERT_NO_FATAL_FAILURE(Broadcast("kept broadcast"));
    ASSERT_NO_FATAL_FAILURE(OpenFriendsTab(*alice));
    // "修改备注名" is the third entry from the end of a friend's menu.
    ASSERT_NO_FATAL_FAILURE(RowMenu(*alice, "Bob", 3));
    {
        const Node ok = alice->WaitNode(e2e::Role("push button", U("确定")), 5000);
        ASSERT_FALSE(ok.role.isEmpty()) << Tree(*alice);
        const Node edit = alice->WaitNode(
            [&](const Node& n) { return n.role == "text" && n.windowIndex == ok.windowIndex; });
        ASSERT_FALSE(edit.role.isEmpty()) << Tree(*alice);
        e2e::input::Click(edit.Centre());
        e2e::input::Key("ctrl+a");
        e2e::input::Type("Bobby");
        e2e::input::Click(ok.Centre());
        ASSERT_FALSE(alice->WaitNode(e2e::Role("table cell", "Bobby"), 10000).role.isEmpty()) << Tree(*alice);
    }
    ASSERT_NO_FATAL_FAILURE(AddCarol(carol));

    // carol to the black list ("移至黑名单", second from the end) and back ("移至好友分组", the first
    // entry of a black-listed row's menu).
    ASSERT_NO_FATAL_FAILURE(RowMenu(*alice, U("Carol Chen"), 2));
    ASSERT_NO_FATAL_FAILURE(Confirm(*alice, U("移至黑名单")));
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return InSettingsDocuments(op, "carol"); }, 10000 * e2e::Slowdown()));
    // The black-list group opens on a click of its row, once carol's row has moved under it.
    mireltest::WaitFor(
        [&] {
            const QString group = GroupOf(*alice, U("Carol Chen"));
            return group.isEmpty() || group.startsWith(U("黑名单"));
        },
        10000 * e2e::Slowdown());
    if (GroupOf(*alice, U("Carol Chen")).isEmpty()) {
        const Node group = alice->WaitNode(
            [](const Node& n) { return n.role == "table cell" && n.name.startsWith(U("黑名单")); });
        ASSERT_FALSE(group.role.isEmpty()) << Tree(*alice);
        alice->Raise(group);
        e2e::input::Click(group.Centre());
    }
    ASSERT_TRUE(mireltest::WaitFor([&] { return GroupOf(*alice, U("Carol Chen")).startsWith(U("黑名单")); },
                                   10000 * e2e::Slowdown()))
        << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(RowMenu(*alice, U("Carol Chen"), -1));
    ASSERT_NO_FATAL_FAILURE(Confirm(*alice, U("从黑名单移至好友分组")));
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return !InSettingsDocuments(op, "carol"); }, 10000 * e2e::Slowdown()));
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            const QString group = GroupOf(*alice, U("Carol Chen"));
            return !group.isEmpty() && !group.startsWith(U("黑名单"));
        },
        10000 * e2e::Slowdown()))
        << Tree(*alice);
    OperatorKeepsItAll("before the restarts");

    // Stopped as the run command stops it: both programs come back by themselves within seconds.
    ASSERT_TRUE(op.Restart(false)) << op.Output().toStdString();
    QElapsedTimer back;
    back.start();
    EXPECT_EQ(bob->WaitRowPresence("Alice Z", "online", kBackWithinMs), "online")
        << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_LT(back.elapsed(), kBackWithinMs * e2e::Slowdown());
    OperatorKeepsItAll("after the stop");
    AliceShowsItAll("after the stop");
    {
        // bob's broadcast window, opened now, fetches her broadcast from the operator.
        const Node window = e2e::OpenBroadcastWindow(*bob);
        ASSERT_FALSE(window.role.isEmpty()) << Tree(*bob);
        EXPECT_TRUE(ShowsBroadcast(*bob, window, "kept broadcast")) << Tree(*bob);
        Close(*bob, window);
    }

    // A message to bob while he is away, then the operator killed.
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    ASSERT_EQ(alice->WaitRowPresence("Bobby", "offline", 20000), "offline");
    const Node chat = e2e::OpenChat(*alice, "Bobby");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::SendText(*alice, chat, "kept for bob");
    ASSERT_TRUE(e2e::Shows(*alice, chat, "kept for bob"));
    QThread::msleep(1000 * e2e::Slowdown());
    ASSERT_TRUE(op.Restart(true)) << op.Output().toStdString();
    back.restart();
    // alice's program comes back by itself within seconds: carol, her friend, sees her online.
    PlainLink carolAgain(op.Address("xmpp"), "carol", "carol-password");
    ASSERT_TRUE(carolAgain.LoggedIn());
    EXPECT_TRUE(carolAgain.ReadUntil("from=\"alice@mirel.test", kBackWithinMs * e2e::Slowdown())
                    .contains("from=\"alice@mirel.test"));
    EXPECT_LT(back.elapsed(), kBackWithinMs * e2e::Slowdown());
    // And she sees carol, a friend again and no longer blocked, online.
    EXPECT_EQ(alice->WaitRowPresence(U("Carol Chen"), "online", 10000), "online") << Tree(*alice);
    OperatorKeepsItAll("after the kill");

    ASSERT_TRUE(bob->StartAndLogIn()) << bob->Error().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return e2e::StoredMessages(*bob, "kept for bob") >= 1; },
                                   30000 * e2e::Slowdown()));
    QThread::msleep(3000 * e2e::Slowdown());
    EXPECT_EQ(e2e::StoredMessages(*bob, "kept for bob"), 1);
    EXPECT_FALSE(bob->WaitNode(e2e::Role("table cell", "Alice Z"), 10000).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    // The delivery report that bob's program sent her has reached her store.
    EXPECT_TRUE(
        mireltest::WaitFor([&] { return DeliveredTo(*alice, "kept for bob"); }, 30000 * e2e::Slowdown()))
        << alice->Logs().toStdString();
    Close(*alice, chat);
    AliceShowsItAll("after the kill");
    screen.Shot("restart-after-kill");
    EXPECT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

}  // namespace restartcase
