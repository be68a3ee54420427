// alice and carol, who are no friends yet, each with a Mirel of their own against one local
// operator. alice opens the find dialog from the friends tab's add button, finds carol by her
// account and asks "加为好友" with a text; carol's program shows the request with that text
// (whether she was online or logged in later) and she accepts it; both friend lists then show the
// other, online. alice's profile of a found person shows the name the address book gives; a mobile number
// nobody has leads to the main menu's invitation window, whose invitation the portal takes; the
// group page finds a group by a part of its name and opens its details window, whose join button
// joins the open group; a signature changed in the own profile shows on
// the panel, to a friend and again after a new login; an approval carol never asked for adds
// nobody to her list. Read as a screen reader reads the windows.
#include "tests/common/OperatorXmppLink.h"
#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <algorithm>
#include <memory>

namespace {

using e2e::Node;
using e2e::Nodes;
using e2e::Person;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The demo accounts (carol is nobody's friend) and an open group of carol's.
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol Chen", "mobile": "+8613800000003", "email": "carol@mirel.test", "friends": []}
  ],
  "groups": [{"id": "hikers", "name": "Weekend Hikers", "owner": "carol", "type": "open"}],
  "sections": [{"prefix": "138", "province": "北京", "city": "北京"},
               {"prefix": "139", "province": "广东", "city": "深圳"}]
}
)";

class FindFriend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        carol = std::make_unique<Person>("carol", "carol-password", screen, op);
    }

    static void LogIn(Person& who, int column)
    {
        ASSERT_TRUE(who.Start()) << who.Error().toStdString();
        who.Arrange(column);
        ASSERT_TRUE(who.LogIn()) << who.Error().toStdString();
    }

    // The first node of the window titled `title` that matches, waiting up to `ms`.
    static Node InWindow(const Person& who, const QString& title,
                         const std::function<bool(const Node&)>& match, int ms = 10000)
    {
        return who.WaitNode([&](const Node& n) { return n.window == title && match(n); }, ms);
    }

    // The editable texts of the window titled `title`, top to bottom.
    static Nodes Texts(const Person& who, const QString& title)
    {
        Nodes texts;
        for (const Node& n : who.Tree())
            if (n.window == title && n.role == "text" && n.Has("showing"))
                texts.push_back(n);
        std::sort(texts.begin(), texts.end(),
                  [](const Node& a, const Node& b) { return a.rect.top() < b.rect.top(); });
        return texts;
    }

    static void ClickAndType(const Person& who, const Node& field, const QString& text)
    {
        who.Raise(field);
        e2e::input::Click(field.Centre());
        e2e::input::Key("ctrl+a");
        e2e::input::Type(text);
    }

    static bool Press(const Person& who, const QString& title, const QString& button)
    {
        const Node b = InWindow(who, title, e2e::Role("push button", button));
        if (b.role.isEmpty())
            return false;
        who.Raise(b);
        e2e::input::Click(b.Centre());
        return true;
    }

    // The find dialog, opened with the friends tab's add button ("添加好友"); its window node.
    static Node OpenFindDialog(const Person& who)
    {
        const Node add = who.WaitNode([](const Node& n) {
            return n.role == "push button" && n.name == U("添加好友") && n.windowIndex == 0;
        });
        if (add.role.isEmpty())
            return Node();
        who.Raise(add);
        e2e::input::Click(add.Centre());
        return who.WaitNode(e2e::Role("dialog", U("查找")));
    }

    // The program's main panel (its first window) does not cover the dialog: the panel may stay
    // on top of every other window.
    static bool BesideThePanel(const Person& who, const Node& dialog)
    {
        for (const Node& n : who.Tree())
            if (n.depth == 1 && n.windowIndex == 0)
                return !n.rect.intersects(dialog.rect);
        return false;
    }

    // alice finds carol by account in the find dialog and asks her with `text`.
    void AliceAsksCarol(const QString& text)
    {
        const Node find = OpenFindDialog(*alice);
        ASSERT_FALSE(find.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        EXPECT_TRUE(BesideThePanel(*alice, find)) << e2e::Describe(alice->Tree()).toStdString();
        const Nodes fields = Texts(*alice, U("查找"));
        ASSERT_EQ(fields.size(), 2u) << e2e::Describe(alice->Tree()).toStdString();  // keyword, text
        ClickAndType(*alice, fields.front(), "carol");
        e2e::input::Key("Return");
        const Node found =
            InWindow(*alice, U("查找"), e2e::Role("list item", U("Carol Chen (carol)")), 20000);
        ASSERT_FALSE(found.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        e2e::input::Click(found.Centre());
        ClickAndType(*alice, fields.back(), text);
        ASSERT_TRUE(Press(*alice, U("查找"), U("加为好友")));
        const Node sent = InWindow(
            *alice, U("查找"), [](const Node& n) { return n.role == "label" && n.name.contains("carol"); });
        EXPECT_FALSE(sent.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    }

    // carol's add-friend dialog with alice's request and its text; she accepts.
    void CarolAccepts(const QString& text)
    {
        const Node request = InWindow(
            *carol, U("添加好友"),
            [&](const Node& n) { return n.role == "label" && n.name.contains(U("请求添加您为好友")); },
            30000);
        ASSERT_FALSE(request.role.isEmpty()) << e2e::Describe(carol->Tree()).toStdString();
        EXPECT_TRUE(request.name.contains(text)) << request.name.toStdString();
        const Node who = InWindow(*carol, U("添加好友"), [](const Node& n) {
            return n.role == "label" && n.name.contains("alice");
        });
        EXPECT_FALSE(who.role.isEmpty()) << e2e::Describe(carol->Tree()).toStdString();
        ASSERT_TRUE(Press(*carol, U("添加好友"), U("接受")));
    }

    // Both friend lists show the other.
    void BothAreFriends()
    {
        EXPECT_FALSE(alice->WaitNode(e2e::Role("table cell", U("Carol Chen")), 30000).role.isEmpty())
            << e2e::Describe(alice->Tree()).toStdString();
        EXPECT_FALSE(carol->WaitNode(e2e::Role("table cell", "Alice"), 30000).role.isEmpty())
            << e2e::Describe(carol->Tree()).toStdString();
        // Each sees the new friend online at once, without a new login.
        EXPECT_EQ(alice->WaitRowPresence(U("Carol Chen"), "online", 10000), QString("online"));
        EXPECT_EQ(carol->WaitRowPresence("Alice", "online", 10000), QString("online"));
    }

    e2e::Screen screen;
    e2e::Operator op{kAccounts};
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> carol;
};

TEST_F(FindFriend, FoundByAccountAskedWithATextAndAcceptedWhileBothAreOnline)
{
    LogIn(*alice, 0);
    LogIn(*carol, 1);
    AliceAsksCarol("hello from alice");
    screen.Shot("find-friend-asked");
    CarolAccepts("hello from alice");
    screen.Shot("find-friend-request");
    BothAreFriends();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(carol->Quit()) << carol->Error().toStdString();
}

TEST_F(FindFriend, ARequestSentWhileTheOtherIsAwayIsShownAtHerLogin)
{
    LogIn(*alice, 0);
    AliceAsksCarol("asked while you were away");
    LogIn(*carol, 1);
    CarolAccepts("asked while you were away");
    BothAreFriends();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(carol->Quit()) << carol->Error().toStdString();
}

// carol refuses alice's request: alice is told so in her add-friend window, and neither list
// shows the other.
TEST_F(FindFriend, ARefusedRequestIsToldToTheRequester)
{
    LogIn(*alice, 0);
    LogIn(*carol, 1);
    AliceAsksCarol("may I add you");
    const Node request = InWindow(
        *carol, U("添加好友"),
        [](const Node& n) { return n.role == "label" && n.name.contains(U("请求添加您为好友")); }, 30000);
    ASSERT_FALSE(request.role.isEmpty()) << e2e::Describe(carol->Tree()).toStdString();
    ASSERT_TRUE(Press(*carol, U("添加好友"), U("拒绝")));
    const Node told = InWindow(
        *alice, U("添加好友"),
        [](const Node& n) { return n.role == "label" && n.name.contains(U("对方拒绝了您的好友请求")); },
        30000);
    EXPECT_FALSE(told.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(alice->Showing(e2e::Role("table cell", U("Carol Chen"))));
    EXPECT_FALSE(carol->Showing(e2e::Role("table cell", "Alice")));
}

// An approval carol never asked for, sent by another local program in alice's name, makes no
// friend: carol's list does not show alice, also once alice's real request has reached her.
TEST_F(FindFriend, AnApprovalCarolNeverAskedForAddsNobodyToHerList)
{
    LogIn(*carol, 1);
    const QString xmpp = op.Address("xmpp");
    mireltest::OperatorXmppLink raw(static_cast<quint16>(xmpp.section(':', 1).toUInt()), "alice",
                                    "alice-password");
    ASSERT_TRUE(raw.LoggedIn()) << xmpp.toStdString();
    raw.Send(
        "<presence><show>online</show></presence>"
        "<presence type='subscribed' id='u1' to='carol@mirel.test'/>");
    raw.ReadUntil("id=\"u1\"");
    raw.Send(
        "<presence type='subscribe' id='r1' to='carol@mirel.test'><status>a real request</status>"
        "</presence>");
    const Node request = InWindow(
        *carol, U("添加好友"),
        [](const Node& n) { return n.role == "label" && n.name.contains(U("请求添加您为好友")); }, 30000);
    ASSERT_FALSE(request.role.isEmpty()) << e2e::Describe(carol->Tree()).toStdString();
    EXPECT_TRUE(carol->WaitNode(e2e::Role("table cell", "Alice"), 3000).role.isEmpty())
        << e2e::Describe(carol->Tree()).toStdString();
    ASSERT_TRUE(carol->Quit()) << carol->Error().toStdString();
}

TEST_F(FindFriend, AFoundPersonsProfileAMobileNobodyHasAndAGroupByName)
{
    LogIn(*alice, 0);
    const Node find = OpenFindDialog(*alice);
    ASSERT_FALSE(find.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Nodes fields = Texts(*alice, U("查找"));
    ASSERT_EQ(fields.size(), 2u) << e2e::Describe(alice->Tree()).toStdString();

    // The profile of carol, found by account, with her name from the address book.
    ClickAndType(*alice, fields.front(), "carol");
    e2e::input::Key("Return");
    const Node found = InWindow(*alice, U("查找"), e2e::Role("list item", U("Carol Chen (carol)")), 20000);
    ASSERT_FALSE(found.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(found.Centre());
    ASSERT_TRUE(Press(*alice, U("查找"), U("查看资料")));
    const Node profile = alice->WaitNode(e2e::Role("dialog", U("Carol Chen的资料")), 20000);
    EXPECT_FALSE(profile.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(
        InWindow(*alice, U("Carol Chen的资料"), e2e::Role("push button", U("加为好友"))).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    screen.Shot("find-friend-profile");

    // A mobile number nobody has: the invitation, sent from the main menu's invitation window.
    // The mode box before the keyword is set with the keyboard (its popped-up list is not among
    // the program's windows for the accessibility interface).
    alice->Raise(fields.front());
    e2e::input::Click(fields.front().Centre());
    e2e::input::Key("shift+Tab");
    e2e::input::Key("Down");
    ASSERT_FALSE(InWindow(*alice, U("查找"), e2e::Role("combo box", U("按手机号")), 5000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    ClickAndType(*alice, fields.front(), "13900000009");
    e2e::input::Key("Return");
    const Node nobody = InWindow(
        *alice, U("查找"),
        [](const Node& n) { return n.role == "label" && n.name.contains(U("邀请他注册")); }, 20000);
    ASSERT_FALSE(nobody.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(Press(*alice, U("查找"), U("邀请注册")));
    const Node numbers = InWindow(*alice, U("邀请注册"), [](const Node& n) {
        return n.role == "text" && n.text.contains("13900000009");
    });
    ASSERT_FALSE(numbers.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(Press(*alice, U("邀请注册"), U("发送邀请")));
    EXPECT_FALSE(InWindow(*alice, U("邀请注册"), e2e::Role("label", U("邀请已发送")), 20000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    screen.Shot("find-friend-invitation");

    // The group page finds carol's group by a part of its name.
    const Node groupTab = InWindow(*alice, U("查找"), e2e::Role("page tab", U("找群")));
    ASSERT_FALSE(groupTab.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(groupTab);
    e2e::input::Click(groupTab.Centre());
    const Nodes groupFields = Texts(*alice, U("查找"));
    ASSERT_EQ(groupFields.size(), 1u) << e2e::Describe(alice->Tree()).toStdString();
    ClickAndType(*alice, groupFields.front(), "hikers");
    e2e::input::Key("Return");
    EXPECT_FALSE(
        InWindow(
            *alice, U("查找"),
            [](const Node& n) { return n.role == "list item" && n.name == "Weekend Hikers (hikers)"; }, 20000)
            .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    screen.Shot("find-group");
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

// alice finds carol's open group by its id and opens its details from the find dialog: the group
// details window's search view shows the group's account and name with "申请入群", which
// joins the open group at once.
TEST_F(FindFriend, AFoundGroupsDetailsWindowShowsTheGroupAndItsJoinButtonJoins)
{
    LogIn(*alice, 0);
    ASSERT_FALSE(OpenFindDialog(*alice).role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node groupTab = InWindow(*alice, U("查找"), e2e::Role("page tab", U("找群")));
    ASSERT_FALSE(groupTab.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(groupTab);
    e2e::input::Click(groupTab.Centre());
    const Nodes groupFields = Texts(*alice, U("查找"));
    ASSERT_EQ(groupFields.size(), 1u) << e2e::Describe(alice->Tree()).toStdString();
    ClickAndType(*alice, groupFields.front(), "hikers");
    e2e::input::Key("Return");
    const Node found = InWindow(
        *alice, U("查找"),
        [](const Node& n) { return n.role == "list item" && n.name == "Weekend Hikers (hikers)"; }, 20000);
    ASSERT_FALSE(found.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(found);
    e2e::input::Click(found.Centre());
    ASSERT_TRUE(Press(*alice, U("查找"), U("查看群资料")));

    const QString title = U("群资料-Weekend Hikers");
    const auto label = [&](const QString& text) {
        return !InWindow(
                    *alice, title, [&](const Node& n) { return n.role == "label" && n.name == text; }, 20000)
                    .role.isEmpty();
    };
    EXPECT_TRUE(label(QStringLiteral("hikers"))) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(label(U("创建人："))) << e2e::Describe(alice->Tree()).toStdString();
    screen.Shot("find-group-details");
    ASSERT_TRUE(Press(*alice, title, U("申请入群"))) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(
        InWindow(*alice, U("查找"), e2e::Role("label", U("已申请加入群 hikers")), 20000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

// alice's signature, changed in her own profile (opened with "个人设置" of the main menu), shows
// on her main panel at once, in her friend bob's profile of her, and again after a new login,
// from the address book.
TEST_F(FindFriend, ASignatureChangedInTheOwnProfileShowsOnThePanelToAFriendAndAfterANewLogin)
{
    const auto panelShows = [&](const QString& signature) {
        return !alice
                    ->WaitNode(
                        [&](const Node& n) {
                            return n.windowIndex == 0 && n.role == "text" && n.text == signature;
                        },
                        20000)
                    .role.isEmpty();
    };
    LogIn(*alice, 0);
    const Node menu = alice->WaitNode([](const Node& n) {
        return n.windowIndex == 0 && n.role == "push button" && n.description == U("主菜单");
    });
    ASSERT_FALSE(menu.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(menu);
    e2e::input::Click(menu.Centre());
    QThread::msleep(500 * e2e::Slowdown());
    // "查看Mirel主页", "系统设置", "个人设置": a popped-up menu is chosen with the arrow keys.
    for (int i = 0; i < 3; ++i)
        e2e::input::Key("Down");
    e2e::input::Key("Return");
    const Node profile = alice->WaitNode(e2e::Role("dialog", U("我的资料")));
    ASSERT_FALSE(profile.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Nodes fields = Texts(*alice, U("我的资料"));
    ASSERT_EQ(fields.size(), 2u) << e2e::Describe(alice->Tree()).toStdString();  // nickname, signature
    ClickAndType(*alice, fields.back(), "climbing today");
    ASSERT_TRUE(Press(*alice, U("我的资料"), U("保存")));
    EXPECT_FALSE(InWindow(*alice, U("我的资料"), e2e::Role("label", U("保存成功")), 20000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    screen.Shot("my-profile-saved");
    EXPECT_TRUE(panelShows("climbing today")) << e2e::Describe(alice->Tree()).toStdString();

    // Her friend bob's profile of her shows it ("查看资料" is the fourth entry from the end of a
    // friend's menu, after "修改备注", "移至黑名单" and "删除好友").
    Person bob("bob", "bob-password", screen, op);
    LogIn(bob, 1);
    const Node row = bob.WaitNode(e2e::Role("table cell", "Alice"));
    ASSERT_FALSE(row.role.isEmpty()) << e2e::Describe(bob.Tree()).toStdString();
    bob.Raise(row);
    e2e::input::Click(row.Centre(), 3);
    QThread::msleep(500 * e2e::Slowdown());
    for (int i = 0; i < 4; ++i)
        e2e::input::Key("Up");
    e2e::input::Key("Return");
    EXPECT_FALSE(InWindow(
                     bob, U("Alice的资料"),
                     [](const Node& n) { return n.role == "label" && n.name.contains("climbing today"); },
                     20000)
                     .role.isEmpty())
        << e2e::Describe(bob.Tree()).toStdString();
    screen.Shot("friend-profile-signature");
    ASSERT_TRUE(bob.Quit()) << bob.Error().toStdString();

    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(alice->StartAndLogIn()) << alice->Error().toStdString();
    EXPECT_TRUE(panelShows("climbing today")) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

}  // namespace
