// alice moves her friend bob to the black list from his row's menu in the real program while both
// are online: at once his row stands in the "黑名单" group and shows him offline, and a chat with him
// sends nothing; after alice's program restarts he is still there. Once he is there, nothing he
// writes in the chat bar he made with her reaches her window or her store. Read as a screen reader
// and the screen show it.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/TwoPeople.h"
#include "tests/e2e/groups/GroupSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

using e2e::Node;
using e2e::Person;

using e2e::U;

class BlackList : public e2e::TwoPeople
{
protected:
    // How many group and chat-bar messages of the person's databases hold `text`.
    static int StoredGroupMessages(const Person& who, const QByteArray& text)
    {
        int count = 0;
        QDirIterator it(who.UserFolder() + "DB", {"*.db"}, QDir::Files);
        while (it.hasNext()) {
            sqlite3* db = nullptr;
            sqlite3_stmt* query = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(it.next()).constData(), &db, SQLITE_OPEN_READONLY,
                                nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(
                    db, "select count(*) from GroupMessage where instr(cast(msgContent as blob), ?) > 0", -1,
                    &query, nullptr) == SQLITE_OK) {
                sqlite3_bind_blob(query, 1, text.constData(), text.size(), SQLITE_TRANSIENT);
                if (sqlite3_step(query) == SQLITE_ROW)
                    count += sqlite3_column_int(query, 0);
            }
            sqlite3_finalize(query);
            sqlite3_close(db);
        }
        return count;
    }

    // Whether the row named `name` stands in the black-list group: below the group's row, with no
    // other group's row between (group rows come from the friend manager's sections, and the
    // black-list group is the one named "黑名单"). `groups` names the other groups of the tab.
    static bool InBlackListGroup(const Person& who, const QString& name, const QStringList& groups)
    {
        const e2e::Nodes rows = e2e::FriendRows(who);
        int group = -1;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[i].name.startsWith(U("黑名单")))
                group = i;
            else if (group >= 0 && std::any_of(groups.begin(), groups.end(),
                                               [&](const QString& g) { return rows[i].name.startsWith(g); }))
                group = -1;
            else if (group >= 0 && rows[i].name == name)
                return true;
        }
        return false;
    }

    // The names of the group rows above the friend row `name` (the sections of the tab).
    static QStringList GroupsAbove(const Person& who, const QString& name)
    {
        QStringList groups;
        for (const Node& row : e2e::FriendRows(who)) {
            if (row.name == name)
                break;
            if (!row.name.isEmpty())
                groups << row.name;
        }
        return groups;
    }

    // Opens the black-list group when its row shows without the friend under it, once the friend's
    // row has left the other groups: the move reaches the list a moment after the answer to the
    // question (on a loaded machine long after it), and a row still in its old group is no sign
    // that the black-list group is open.
    static void OpenBlackListGroup(const Person& who, const QString& name, const QStringList& groups)
    {
        const auto shown = [&] {
            for (const Node& row : e2e::FriendRows(who))
                if (row.name == name)
                    return true;
            return false;
        };
        mireltest::WaitFor([&] { return InBlackListGroup(who, name, groups) || !shown(); },
                           10000 * e2e::Slowdown());
        if (InBlackListGroup(who, name, groups))
            return;
        const Node group = who.WaitNode(
            [](const Node& n) { return n.role == "table cell" && n.name.startsWith(U("黑名单")); });
        if (group.role.isEmpty())
            return;
        who.Raise(group);
        e2e::input::Click(group.Centre());
        who.WaitNode(e2e::Role("table cell", name), 3000);
    }

    // Opens the chat with the friend row `name` by a double click; the window's send button (once
    // the window shows typed text, the button is enabled unless sending is refused).
    static Node SendButton(const Person& who, const QString& name)
    {
        const Node row = who.WaitNode(e2e::Role("table cell", name));
        if (row.role.isEmpty())
            return Node();
        who.Raise(row);
        e2e::input::DoubleClick(row.Centre());
        const Node chat = who.WaitNode(e2e::Role("dialog", name));
        if (chat.role.isEmpty())
            return Node();
        const Node edit = who.WaitNode(
            [&](const Node& n) { return n.windowIndex == chat.windowIndex && n.role == "text"; });
        if (!edit.role.isEmpty() && edit.Has("enabled")) {
            who.Raise(edit);
            e2e::input::Click(edit.Centre());
            e2e::input::Type("hello");
        }
        QThread::msleep(300 * e2e::Slowdown());
        return who.WaitNode([&](const Node& n) {
            return n.windowIndex == chat.windowIndex && n.role == "push button" && n.name == U("发送");
        });
    }

    // Closes the chat window with `name` with its close button.
    static void CloseChat(const Person& who, const QString& name)
    {
        const Node chat = who.WaitNode(e2e::Role("dialog", name), 3000);
        if (chat.role.isEmpty())
            return;
        const Node close = who.WaitNode(
            [&](const Node& n) { return n.windowIndex == chat.windowIndex && n.description == U("关闭"); });
        who.Raise(chat);
        e2e::input::Click(close.Centre());
        mireltest::WaitFor([&] { return !who.Showing(e2e::Role("dialog", name)); }, 5000 * e2e::Slowdown());
    }

    // Moves the friend row `name` (account `account`) to the black list from its menu and confirms.
    static void MoveToBlackList(const Person& who, const QString& name, const QString& account)
    {
        // "移至黑名单" is the second entry from the end of a friend's menu ("删除好友" is the last).
        const Node row = who.WaitNode(e2e::Role("table cell", name));
        ASSERT_FALSE(row.role.isEmpty());
        e2e::ChooseFromMenu(who, row, -2);
        const Node question = who.WaitNode([&](const Node& n) {
            return n.role == "label" && n.name.contains(U("移至黑名单")) && n.name.contains(account);
        });
        ASSERT_FALSE(question.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        const Node ok = who.WaitNode([&](const Node& n) {
            return n.role == "push button" && n.name == U("确定") && n.windowIndex == question.windowIndex;
        });
        ASSERT_FALSE(ok.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        e2e::input::Click(ok.Centre());
    }
};

TEST_F(BlackList, AFriendMovedThereShowsThereOfflineAtOnceAndAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    ASSERT_EQ(alice->WaitRowPresence("Bob", "online", 10000), "online");
    const QStringList sections = GroupsAbove(*alice, "Bob");
    ASSERT_FALSE(sections.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_FALSE(InBlackListGroup(*alice, "Bob", sections));
    const Node sendBefore = SendButton(*alice, "Bob");
    ASSERT_FALSE(sendBefore.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(sendBefore.Has("enabled"));
    CloseChat(*alice, "Bob");

    MoveToBlackList(*alice, "Bob", "bob");

    // At once, with no feed-and-settings server: in the black-list group, shown offline although
    // bob is online.
    OpenBlackListGroup(*alice, "Bob", sections);
    EXPECT_TRUE(mireltest::WaitFor([&] { return InBlackListGroup(*alice, "Bob", sections); }, 5000))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_EQ(alice->WaitRowPresence("Bob", "offline", 10000), "offline");
    EXPECT_TRUE(bob->Running());

    // A chat with a black-listed friend cannot send.
    const Node send = SendButton(*alice, "Bob");
    ASSERT_FALSE(send.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(send.Has("enabled")) << send.states.join(' ').toStdString();

    // Kept for the next login.
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(alice->StartAndLogIn()) << alice->Error().toStdString();
    OpenBlackListGroup(*alice, "Bob", sections);
    EXPECT_TRUE(mireltest::WaitFor([&] { return InBlackListGroup(*alice, "Bob", sections); }, 10000))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_EQ(alice->WaitRowPresence("Bob", "offline", 10000), "offline");
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

// bob's message to alice, who has him on her black list, reaches neither her window nor her store,
// while bob's own window shows it as sent.
TEST_F(BlackList, ABlockedFriendsMessageDoesNotReachTheOneWhoBlockedHim)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    ASSERT_EQ(alice->WaitRowPresence("Bob", "online", 10000), "online");
    const QStringList sections = GroupsAbove(*alice, "Bob");
    ASSERT_FALSE(sections.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    MoveToBlackList(*alice, "Bob", "bob");
    OpenBlackListGroup(*alice, "Bob", sections);
    ASSERT_EQ(alice->WaitRowPresence("Bob", "offline", 10000), "offline");
    // The operator keeps her list (the feed-and-settings server's state in its database).
    // Filed under her account or her system id, as her program names itself.
    const auto listed = [&] { return e2e::OperatorDocumentsHold(op, "ose/user/%", "\"bob\""); };
    ASSERT_TRUE(mireltest::WaitFor(listed, 10000 * e2e::Slowdown()));

    const Node chat = e2e::OpenChat(*bob, "Alice");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    e2e::SendText(*bob, chat, "are you there");
    ASSERT_TRUE(e2e::Shows(*bob, chat, "are you there"));
    EXPECT_EQ(e2e::StoredMessages(*bob, "are you there"), 1);
    QThread::msleep(5000 * e2e::Slowdown());
    EXPECT_EQ(e2e::StoredMessages(*alice, "are you there"), 0);
    EXPECT_FALSE(alice->Showing(e2e::Role("dialog", "Bob")));
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

// bob makes a chat bar from his chat with alice and writes in it; alice then moves him to her black
// list. What he writes after that shows in his own window as sent and reaches neither her window
// of the bar, which shows what he wrote before, nor her store.
TEST_F(BlackList, NothingOfABlockedFriendsChatBarReachesTheOneWhoBlockedHim)
{
    using Steps = e2e::GroupSteps;
    ASSERT_NO_FATAL_FAILURE(Steps::LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(Steps::LogIn(*bob, 1));
    ASSERT_EQ(alice->WaitRowPresence("Bob", "online", 10000), "online");
    const QStringList sections = GroupsAbove(*alice, "Bob");
    ASSERT_FALSE(sections.isEmpty()) << Steps::Tree(*alice);

    // bob's chat with alice: "创建聊吧" in its title bar opens the picker with her ticked.
    ASSERT_FALSE(e2e::OpenChat(*bob, "Alice").role.isEmpty()) << Steps::Tree(*bob);
    ASSERT_TRUE(Steps::Press(*bob, "Alice", e2e::Tip(U("创建聊吧")))) << Steps::Tree(*bob);
    ASSERT_FALSE(e2e::PlacedWindow(*bob, U("创建聊吧"), 20000).role.isEmpty()) << Steps::Tree(*bob);
    ASSERT_TRUE(Steps::Press(*bob, U("创建聊吧"), U("确定")));
    const QString bar = U("聊吧:Bob，Alice");
    ASSERT_FALSE(bob->WaitNode(e2e::Role("dialog", bar), 30000).role.isEmpty()) << Steps::Tree(*bob);
    ASSERT_TRUE(Steps::Press(*bob, "Alice", e2e::Tip(U("关闭"))));
    const Node barChat = e2e::ChatWindow(*bob, bar, 20000);
    ASSERT_FALSE(barChat.role.isEmpty()) << Steps::Tree(*bob);
    e2e::SendText(*bob, barChat, "trailhead");
    ASSERT_TRUE(e2e::Shows(*bob, barChat, "trailhead"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return StoredGroupMessages(*alice, "trailhead") == 1; },
                                   20000 * e2e::Slowdown()));

    MoveToBlackList(*alice, "Bob", "bob");
    OpenBlackListGroup(*alice, "Bob", sections);
    ASSERT_EQ(alice->WaitRowPresence("Bob", "offline", 10000), "offline");
    const auto listed = [&] { return e2e::OperatorDocumentsHold(op, "ose/user/%", "\"bob\""); };
    ASSERT_TRUE(mireltest::WaitFor(listed, 10000 * e2e::Slowdown()));

    e2e::SendText(*bob, barChat, "summit");
    ASSERT_TRUE(e2e::Shows(*bob, barChat, "summit"));
    ASSERT_NO_FATAL_FAILURE(Steps::OpenGroupTab(*alice, U("聊吧")));
    const Node hers = Steps::OpenFromTab(*alice, bar);
    ASSERT_FALSE(hers.role.isEmpty()) << Steps::Tree(*alice);
    ASSERT_TRUE(e2e::Shows(*alice, hers, "trailhead"));
    QThread::msleep(3000 * e2e::Slowdown());
    EXPECT_FALSE(e2e::CopyView(*alice, hers).first.contains("summit"));
    EXPECT_EQ(StoredGroupMessages(*alice, "summit"), 0);
    screen.Shot("blocked-chat-bar");
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

}  // namespace
