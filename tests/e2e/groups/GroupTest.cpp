// alice and bob, friends, each with a Mirel of their own against one local operator. alice makes a
// group from the group tab's create menu, adds bob with the member picker the creation notice
// offers, and bob takes the invitation: the group then shows in his group tab. alice opens the
// group's chat window from her tab and writes; bob's window, opened from his tab, shows her message
// under her name, and his answer reaches her window. A chat bar made from alice's one-to-one chat
// with bob (bob ticked in advance, the name made up from the members) opens its window at once,
// shows in bob's chat-bar page and carries messages both ways. Read as a screen reader reads the
// windows and, for the messages, as a person copies a message view.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

namespace {

using e2e::ChatWindow;
using e2e::Node;
using e2e::Person;
using e2e::PlacedWindow;
using e2e::Shows;
using e2e::Tip;
using e2e::U;

// The operator's demo accounts: alice and bob are friends; their organisation's groups stay in the
// group tab's enterprise branch.
class Groups : public e2e::TwoPeople
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TwoPeople::SetUp());
        ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
        ASSERT_NO_FATAL_FAILURE(LogIn(*bob, 1));
    }

    void TearDown() override
    {
        if (!HasFailure()) {
            EXPECT_TRUE(alice->Quit()) << alice->Error().toStdString();
            EXPECT_TRUE(bob->Quit()) << bob->Error().toStdString();
        }
    }

    static void LogIn(Person& who, int column)
    {
        ASSERT_TRUE(who.Start()) << who.Error().toStdString();
        who.Arrange(column);
        ASSERT_TRUE(who.LogIn()) << who.Error().toStdString();
    }

    static std::string Tree(const Person& who) { return e2e::Describe(who.Tree()).toStdString(); }

    // The first node of the window titled `title` that matches, waiting up to `ms`.
    static Node InTitled(const Person& who, const QString& title,
                         const std::function<bool(const Node&)>& match, int ms = 10000)
    {
        return who.WaitNode([&](const Node& n) { return n.window == title && match(n); }, ms);
    }

    static std::function<bool(const Node&)> LabelHas(const QString& part)
    {
        return [part](const Node& n) { return n.role == "label" && n.name.contains(part); };
    }

    // Clicks the node of the window titled `title` that matches, with that window at the person's
    // place and on top (both programs put their dialogs up at the same place).
    static bool Press(const Person& who, const QString& title, const std::function<bool(const Node&)>& match)
    {
        if (PlacedWindow(who, title, 20000).role.isEmpty())
            return false;
        const Node b = InTitled(who, title, match);
        if (b.role.isEmpty())
            return false;
        who.Raise(b);
        e2e::input::Click(b.Centre());
        return true;
    }

    static bool Press(const Person& who, const QString& title, const QString& button)
    {
        return Press(who, title, e2e::Role("push button", button));
    }

    // The main panel's group tab, on the page whose button is named `page` ("群组" or "聊吧").
    static void OpenGroupTab(const Person& who, const QString& page)
    {
        const Node tab = who.WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "check box" && n.description == U("群组");
        });
        ASSERT_FALSE(tab.role.isEmpty()) << Tree(who);
        who.Raise(tab);
        e2e::input::Click(tab.Centre());
        const Node button = who.WaitNode(
            [&](const Node& n) { return n.windowIndex == 0 && n.role == "check box" && n.name == page; });
        ASSERT_FALSE(button.role.isEmpty()) << Tree(who);
        e2e::input::Click(button.Centre());
    }

    // Chooses the `entry`th entry (from 1) of the group tab's create menu; the window it opens,
    // titled `title`. A popped-up menu is not among a program's windows for the accessibility
    // interface, so the entry is chosen with the arrow keys, again when the menu came up too late.
    static Node CreateFromMenu(const Person& who, int entry, const QString& title)
    {
        const Node create = who.WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "push button" && n.description == U("创建群组、聊吧");
        });
        if (create.role.isEmpty())
            return Node();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            who.Raise(create);
            e2e::input::Click(create.Centre());
            QThread::msleep(400 * attempt * e2e::Slowdown());
            for (int i = 0; i < entry; ++i)
                e2e::input::Key("Down");
            e2e::input::Key("Return");
            const Node opened = who.WaitNode(e2e::Role("dialog", title), 5000);
            if (!opened.role.isEmpty())
                return opened;
            e2e::input::Key("Escape");
        }
        return Node();
    }

    // Ticks the friend named `name` in the member picker titled `title`. The row's name is painted
    // by the widget laid over it, whose check box sits at its left after a margin of 25 pixels.
    static void Tick(const Person& who, const QString& title, const QString& name)
    {
        const Node row = InTitled(who, title, e2e::Role("table cell", name));
        ASSERT_FALSE(row.role.isEmpty()) << Tree(who);
        who.Raise(row);
        e2e::input::Click(QPoint(row.rect.x() + 32, row.Centre().y()));
    }

    // The row named `name` of the person's group tab, opened by a double click; the chat window,
    // moved to the person's chat place.
    static Node OpenFromTab(Person& who, const QString& name)
    {
        const Node row = who.WaitNode(
            [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == name; },
            20000);
        if (row.role.isEmpty())
            return Node();
        who.Raise(row);
        e2e::input::DoubleClick(row.Centre());
        return ChatWindow(who, name, 20000);
    }

    // The copy of a message view shows `text` after the sender's name.
    static bool ShowsFrom(const Person& who, const Node& chat, const QString& sender, const QString& text)
    {
        const auto copy = e2e::WaitCopy(who, chat, [&](const QString& t, const QString&) {
            return t.contains(text) && t.indexOf(sender) >= 0 && t.indexOf(sender) < t.indexOf(text);
        });
        return copy.first.contains(text) && copy.first.indexOf(sender) < copy.first.indexOf(text);
    }
};

TEST_F(Groups, AGroupMadeInTheTabTakesTheInvitedFriendInAndBothTalkInItsWindow)
{
    // alice: the create menu's first entry, a name, and the creation notice's "添加成员".
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    ASSERT_FALSE(CreateFromMenu(*alice, 1, U("创建群组")).role.isEmpty()) << Tree(*alice);
    ASSERT_FALSE(PlacedWindow(*alice, U("创建群组"), 20000).role.isEmpty()) << Tree(*alice);
    const Node name = InTitled(*alice, U("创建群组"), [](const Node& n) {
        return n.role == "text" && n.description == U("群名称最多10个字");
    });
    ASSERT_FALSE(name.role.isEmpty()) << Tree(*alice);
    alice->Raise(name);
    e2e::input::Click(name.Centre());
    e2e::input::Type("Weekend Hikers");
    ASSERT_TRUE(Press(*alice, U("创建群组"), U("创建")));
    EXPECT_FALSE(
        InTitled(*alice, U("创建群"), LabelHas(U("您已成功创建群Weekend Hikers")), 30000).role.isEmpty())
        << Tree(*alice);
    screen.Shot("group-created");
    ASSERT_TRUE(Press(*alice, U("创建群"), U("添加成员"))) << Tree(*alice);

    // The picker lists her friends; bob ticked shows among the chosen.
    ASSERT_FALSE(PlacedWindow(*alice, U("选择群成员"), 20000).role.isEmpty()) << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(Tick(*alice, U("选择群成员"), "Bob"));
    EXPECT_FALSE(InTitled(*alice, U("选择群成员"), LabelHas(U("已选择 1 位好友"))).role.isEmpty())
        << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("选择群成员"), U("确定")));

    // bob is asked at once (there is no tray here to wait in) and agrees; both are told.
    const Node asked = InTitled(*bob, U("提示"), LabelHas(U("邀请您加入群Weekend Hikers")), 30000);
    ASSERT_FALSE(asked.role.isEmpty()) << Tree(*bob);
    EXPECT_TRUE(asked.name.contains("Alice")) << asked.name.toStdString();
    screen.Shot("group-invitation");
    ASSERT_TRUE(Press(*bob, U("提示"), U("同意")));
    EXPECT_FALSE(InTitled(*bob, U("提示"), LabelHas(U("您已加入群Weekend Hikers")), 30000).role.isEmpty())
        << Tree(*bob);
    ASSERT_TRUE(Press(*bob, U("提示"), U("确定")));
    EXPECT_FALSE(InTitled(*alice, U("提示"), LabelHas(U("已同意加入群Weekend Hikers")), 30000).role.isEmpty())
        << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("提示"), U("确定")));

    // The group's chat window from each tab: its member panel lists both.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("群组")));
    const Node chat = OpenFromTab(*alice, "Weekend Hikers");
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*alice);
    EXPECT_FALSE(InTitled(*alice, "Weekend Hikers", e2e::Role("table cell", "Bob"), 20000).role.isEmpty())
        << Tree(*alice);
    e2e::SendText(*alice, chat, "hello hikers");
    EXPECT_TRUE(Shows(*alice, chat, "hello hikers"));

    const Node bobChat = OpenFromTab(*bob, "Weekend Hikers");
    ASSERT_FALSE(bobChat.role.isEmpty()) << Tree(*bob);
    EXPECT_TRUE(ShowsFrom(*bob, bobChat, "Alice", "hello hikers"));
    e2e::SendText(*bob, bobChat, "hi alice");
    EXPECT_TRUE(ShowsFrom(*alice, chat, "Bob", "hi alice"));
    screen.Shot("group-chat");
}

TEST_F(Groups, AChatBarMadeFromAOneToOneChatOpensAtOnceAndCarriesMessagesBothWays)
{
    // alice's chat with bob: "创建聊吧" in its title bar opens the picker with bob ticked.
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, "Bob", Tip(U("创建聊吧")))) << Tree(*alice);
    ASSERT_FALSE(PlacedWindow(*alice, U("创建聊吧"), 20000).role.isEmpty()) << Tree(*alice);
    EXPECT_FALSE(InTitled(*alice, U("创建聊吧"), LabelHas(U("已选择 1 位好友")), 20000).role.isEmpty())
        << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("创建聊吧"), U("确定")));

    // Without a typed name the chat bar is named after its members, the user first.
    const QString bar = U("聊吧:Alice，Bob");
    ASSERT_FALSE(alice->WaitNode(e2e::Role("dialog", bar), 30000).role.isEmpty()) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, "Bob", Tip(U("关闭"))));
    const Node barChat = ChatWindow(*alice, bar, 20000);
    ASSERT_FALSE(barChat.role.isEmpty()) << Tree(*alice);
    e2e::SendText(*alice, barChat, "trail at nine");
    EXPECT_TRUE(Shows(*alice, barChat, "trail at nine"));

    // bob's chat-bar page lists it; its window shows alice's message, and his answer reaches her.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("聊吧")));
    const Node bobChat = OpenFromTab(*bob, bar);
    ASSERT_FALSE(bobChat.role.isEmpty()) << Tree(*bob);
    EXPECT_TRUE(ShowsFrom(*bob, bobChat, "Alice", "trail at nine"));
    e2e::SendText(*bob, bobChat, "see you there");
    EXPECT_TRUE(ShowsFrom(*alice, barChat, "Bob", "see you there"));
    screen.Shot("chat-bar");
}

}  // namespace
