// alice and bob, friends, each with a Mirel of their own against one local operator. alice makes a
// group from the group tab's create menu, adds bob with the member picker the creation notice
// offers, and bob takes the invitation: the group then shows in his group tab. alice opens the
// group's chat window from her tab and writes; bob's window, opened from his tab, shows her message
// under her name, and his answer reaches her window. A chat bar made from alice's one-to-one chat
// with bob (bob ticked in advance, the name made up from the members) opens its window at once,
// tells both who came in, shows in bob's chat-bar page and carries messages both ways. A notice
// alice publishes for her enterprise group from its details window shows in the group's chat
// windows, bob's and hers. Read as a screen reader reads the windows and, for the messages, as a
// person copies a message view.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"
#include "tests/e2e/groups/GroupSteps.h"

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
class Groups : public e2e::TwoPeople, public e2e::GroupSteps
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
    // Its introduction, in the lowest text field.
    Node intro;
    for (const Node& n : alice->Tree())
        if (n.window == U("创建群组") && n.role == "text" && n.Has("showing") &&
            (intro.role.isEmpty() || n.rect.top() > intro.rect.top()))
            intro = n;
    ASSERT_FALSE(intro.role.isEmpty()) << Tree(*alice);
    e2e::input::Click(intro.Centre());
    e2e::input::Type("Hills every weekend");
    ASSERT_TRUE(Press(*alice, U("创建群组"), U("创建")));
    EXPECT_FALSE(
        InTitled(*alice, U("创建群"), LabelHas(U("您已成功创建群Weekend Hikers")), 30000).role.isEmpty())
        << Tree(*alice);
    screen.Shot("group-created");
    ASSERT_TRUE(Press(*alice, U("创建群"), U("添加成员"))) << Tree(*alice);

    // The picker opens beside her panel, where she sees it; it lists her friends; bob ticked shows
    // among the chosen.
    EXPECT_TRUE(e2e::OpensBesidePanel(*alice, U("选择群成员"), 20000)) << Tree(*alice);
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
    // bob joined by the invitation: his window shows the group's introduction, not the
    // placeholder of a group without one.
    EXPECT_FALSE(e2e::InWindow(*bob, bobChat, LabelHas("Hills every weekend"), 20000).role.isEmpty())
        << Tree(*bob);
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
    // The bar tells her who came in.
    EXPECT_TRUE(Shows(*alice, barChat, U("Bob加入了聊吧")));
    e2e::SendText(*alice, barChat, "trail at nine");
    EXPECT_TRUE(Shows(*alice, barChat, "trail at nine"));

    // bob's chat-bar page lists it; its window shows that he was brought in, alice's message, and
    // his answer reaches her.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("聊吧")));
    const Node bobChat = OpenFromTab(*bob, bar);
    ASSERT_FALSE(bobChat.role.isEmpty()) << Tree(*bob);
    EXPECT_TRUE(Shows(*bob, bobChat, U("邀请您加入聊吧")));
    EXPECT_TRUE(ShowsFrom(*bob, bobChat, "Alice", "trail at nine"));
    e2e::SendText(*bob, bobChat, "see you there");
    EXPECT_TRUE(ShowsFrom(*alice, barChat, "Bob", "see you there"));
    screen.Shot("chat-bar");

    // From her chat-bar page the bar's menu (its second entry from the end, inviting friends)
    // opens the member picker beside her panel, as the group tab's other pickers do.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("聊吧")));
    const Node row = alice->WaitNode(
        [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == bar; }, 20000);
    ASSERT_FALSE(row.role.isEmpty()) << Tree(*alice);
    e2e::ChooseFromMenuUntil(*alice, row, -2, U("选择聊吧成员"));
    EXPECT_TRUE(e2e::OpensBesidePanel(*alice, U("选择聊吧成员"), 20000)) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("选择聊吧成员"), U("取消"))) << Tree(*alice);
}

}  // namespace
namespace {

// alice publishes a notice for her enterprise group "Mirel Test" from its details window: after
// "群公告已发送！" the group's chat window shows it as its notice, bob's and her own.
TEST_F(Groups, ANoticeOfAnEnterpriseGroupShowsInTheMembersChatWindows)
{
    const QString group = "Mirel Test";
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("群组")));
    const Node bobChat = OpenFromTab(*bob, group);
    ASSERT_FALSE(bobChat.role.isEmpty()) << Tree(*bob);

    // The row's menu: its third entry, "查看群资料"; the notices page; "发布群公告".
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    const Node row = alice->WaitNode(
        [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == group; },
        20000);
    ASSERT_FALSE(row.role.isEmpty()) << Tree(*alice);
    const QString details = U("群资料-") + group;
    e2e::ChooseFromMenuUntil(*alice, row, 3, details);
    ASSERT_TRUE(Press(*alice, details, e2e::Role("check box", U("群公告")))) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, details, U("发布群公告"))) << Tree(*alice);

    // The groups to tell: the group itself, ticked at the left of its row.
    const QString choose = U("选择发公告企业群");
    ASSERT_FALSE(PlacedWindow(*alice, choose, 20000).role.isEmpty()) << Tree(*alice);
    const Node target = InTitled(*alice, choose, [&](const Node& n) { return n.name == group; });
    ASSERT_FALSE(target.role.isEmpty()) << Tree(*alice);
    alice->Raise(target);
    e2e::input::Click(QPoint(target.rect.x() + 8, target.Centre().y()));
    EXPECT_FALSE(InTitled(*alice, choose, LabelHas(U("已选择1个群"))).role.isEmpty()) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, choose, U("确定")));

    const QString compose = U("发布群公告");
    ASSERT_FALSE(PlacedWindow(*alice, compose, 20000).role.isEmpty()) << Tree(*alice);
    const Node text = InTitled(*alice, compose, e2e::Role("text"));
    ASSERT_FALSE(text.role.isEmpty()) << Tree(*alice);
    alice->Raise(text);
    e2e::input::Click(text.Centre());
    e2e::input::Type("Meeting at ten");
    ASSERT_TRUE(Press(*alice, compose, U("确定"))) << Tree(*alice);
    EXPECT_FALSE(alice->WaitNode(LabelHas(U("群公告已发送")), 20000).role.isEmpty()) << Tree(*alice);
    const Node done = InTitled(*alice, U("提示"), e2e::Role("push button", U("确定")));
    ASSERT_FALSE(done.role.isEmpty()) << Tree(*alice);
    e2e::input::Click(done.Centre());

    // The notice bar of bob's window, and of alice's once she opens hers.
    const auto notice = [](const Node& n) { return n.name.contains(U("群公告：Meeting at ten")); };
    EXPECT_FALSE(e2e::InWindow(*bob, bobChat, notice, 30000).role.isEmpty()) << Tree(*bob);
    screen.Shot("group-notice");
    // The notice only updates the group: it leaves no counted row in the recent list.
    ASSERT_NO_FATAL_FAILURE(OpenRecentTab(*alice));
    const auto counted = [](const Node& n) { return n.role == "list item" && n.name.contains(" (1)"); };
    EXPECT_FALSE(mireltest::WaitFor([&] { return alice->Showing(counted); }, 5000 * e2e::Slowdown()))
        << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    const Node chat = OpenFromTab(*alice, group);
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*alice);
    EXPECT_FALSE(e2e::InWindow(*alice, chat, notice, 30000).role.isEmpty()) << Tree(*alice);
}

}  // namespace
