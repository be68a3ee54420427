// Groups as three people use them, each with a Mirel of their own against one local operator:
// alice's group "Weekend Hikers" has bob and carol, who is nobody's friend. carol's group chat counts
// the members online as it opens and follows bob leaving the group from his tab; carol's message
// shows in alice's recent list under the group's name. alice's find dialog shows a found group's
// number, category and tag, and, opened again from the group tab, opens the details of a group she
// is in and the profile of a person found there; a message setting chosen in those details shows on
// the group's row at once, before the operator has answered; one of her group rows is lit at a
// time, the one under the pointer or else the one she chose, and the category list of her
// group's details drops down at its field. bob is told when alice removes him from a group and
// when she dissolves one; a nick she gives him shows in both their chat windows of the group. Read
// as a screen reader reads the windows, and the row's mark and fill as they are painted. After the
// operator restarts, carol's count has bob online again within a minute.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/groups/GroupSteps.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <csignal>
#include <memory>

namespace {

using e2e::GroupSteps;
using e2e::Node;
using e2e::Person;
using e2e::U;

// The category "技术联盟" is the 14th of the list (13 from 0), "其他" the last (20).
const char kAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "friends": ["bob"]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol Chen", "mobile": "+8613800000003", "friends": []}
  ],
  "groups": [
    {"id": "hikers", "name": "Weekend Hikers", "owner": "alice", "type": "open", "members": ["bob", "carol"]},
    {"id": "coders", "name": "Code Club", "owner": "carol", "type": "open", "desc": "We write code",
     "label": "cpp,qt", "sort": "13"},
    {"id": "quiet", "name": "Quiet Readers", "owner": "alice", "type": "close", "sort": "20"},
    {"id": "runners", "name": "Dawn Runners", "owner": "alice", "type": "open", "members": ["bob"]}
  ]
}
)";

class GroupsInUse : public ::testing::Test, public GroupSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        bob = std::make_unique<Person>("bob", "bob-password", screen, op);
        carol = std::make_unique<Person>("carol", "carol-password", screen, op);
    }

    // The member count under the group chat's title once it reads `count` ("online/total").
    static bool CountReads(const Person& who, const QString& title, const QString& count, int ms)
    {
        return !InTitled(who, title, LabelHas(U("群成员(") + count + ")"), ms).role.isEmpty();
    }

    // The find dialog's page tab named `tab`, then `keyword` searched on it.
    static void Search(const Person& who, const QString& tab, const QString& keyword)
    {
        const Node page = InTitled(who, U("查找"), e2e::Role("page tab", tab));
        ASSERT_FALSE(page.role.isEmpty()) << Tree(who);
        who.Raise(page);
        e2e::input::Click(page.Centre());
        Node field;
        for (const Node& n : who.Tree())
            if (n.window == U("查找") && n.role == "text" && n.Has("showing") &&
                (field.role.isEmpty() || n.rect.top() < field.rect.top()))
                field = n;
        ASSERT_FALSE(field.role.isEmpty()) << Tree(who);
        e2e::input::Click(field.Centre());
        e2e::input::Key("ctrl+a");
        e2e::input::Type(keyword);
        e2e::input::Key("Return");
    }

    // The found row named `name` chosen and the button `button` pressed.
    static void Choose(const Person& who, const QString& name, const QString& button)
    {
        const Node found = InTitled(who, U("查找"), e2e::Role("list item", name), 20000);
        ASSERT_FALSE(found.role.isEmpty()) << Tree(who);
        who.Raise(found);
        e2e::input::Click(found.Centre());
        const Node b = InTitled(who, U("查找"), e2e::Role("push button", button));
        ASSERT_FALSE(b.role.isEmpty()) << Tree(who);
        e2e::input::Click(b.Centre());
    }

    // The group row's muted mark: the red stroke of the badge over the head at the row's left, also
    // as a chosen row tints it.
    bool RowMuted(const Node& row) const
    {
        const QImage image = screen.Grab(row.rect);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < qMin(80, image.width()); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.red() - c.green() > 50 && c.red() - c.blue() > 40;
            }
        return red >= 3;
    }

    bool RowShowsMuted(const Person& who, const QString& group, bool muted, int ms) const
    {
        return mireltest::WaitFor(
            [&] {
                const Node row = who.WaitNode(
                    [&](const Node& n) {
                        return n.windowIndex == 0 && n.role == "table cell" && n.name == group;
                    },
                    1000);
                return !row.role.isEmpty() && RowMuted(row) == muted;
            },
            ms * e2e::Slowdown());
    }

    // Whether a group row shows the lit fill along its text, right of the head.
    bool RowLit(const Node& row) const
    {
        const QImage image = screen.Grab(row.rect);
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 80; x < image.width(); ++x)
                lit += image.pixelColor(x, y) == QColor("#fff4dc");
        return lit > image.height() * 10;
    }

    // Whether the indentation left of a group row is painted as chosen.
    bool IndentMarked(const Node& row) const
    {
        const QImage image =
            screen.Grab(QRect(row.rect.left() - 10, row.rect.top() + 4, 8, row.rect.height() - 8));
        const QColor white(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != white)
                    return true;
        return false;
    }

    // The operator's process, stopped while this lives: what the programs send waits unanswered.
    class OperatorHeld
    {
    public:
        explicit OperatorHeld(const e2e::Operator& op)
        {
            const QString data = op.DataFolder();
            for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile cmdline("/proc/" + entry + "/cmdline");
                if (!cmdline.open(QIODevice::ReadOnly))
                    continue;
                const QList<QByteArray> args = cmdline.readAll().split('\0');
                if (!args.isEmpty() && args.first().endsWith("mirel-operator") &&
                    args.contains(data.toUtf8()))
                    m_pid = entry.toInt();
            }
            if (m_pid > 0)
                ::kill(m_pid, SIGSTOP);
        }
        ~OperatorHeld()
        {
            if (m_pid > 0)
                ::kill(m_pid, SIGCONT);
        }
        bool Held() const { return m_pid > 0; }

    private:
        int m_pid = 0;
    };

    // The message setting `setting` chosen on the settings page of the details window `title` and
    // confirmed.
    static void ChooseSetting(const Person& who, const QString& title, const QString& setting)
    {
        ASSERT_TRUE(Press(who, title, e2e::Role("check box", U("群设置")))) << Tree(who);
        ASSERT_TRUE(Press(who, title, e2e::Role("radio button", setting))) << Tree(who);
        const Node ok = InTitled(who, title, e2e::Role("push button", U("确定")));
        ASSERT_FALSE(ok.role.isEmpty()) << Tree(who);
        who.Raise(ok);
        e2e::input::Click(ok.Centre());
    }

    e2e::Screen screen;
    e2e::Operator op{kAccounts};
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> bob;
    std::unique_ptr<Person> carol;
};

TEST_F(GroupsInUse, MembersShowOnlineAtOnceACountFollowsALeaverAndTheRecentListNamesTheGroup)
{
    // Two programs share the screen at a time: bob and carol first, then alice in bob's place.
    ASSERT_NO_FATAL_FAILURE(LogIn(*bob, 0));
    ASSERT_NO_FATAL_FAILURE(LogIn(*carol, 1));
    const QString group = "Weekend Hikers";

    // carol knows neither of the others, yet her chat window counts bob online at once.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*carol, U("群组")));
    const Node chat = OpenFromTab(*carol, group);
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*carol);
    EXPECT_TRUE(CountReads(*carol, group, "2/3", 30000)) << Tree(*carol);

    // bob writes in the group, so that his recent list has its row, and leaves from his tab's menu
    // (its fourth entry); carol's count follows.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("群组")));
    const Node bobChat = OpenFromTab(*bob, group);
    ASSERT_FALSE(bobChat.role.isEmpty()) << Tree(*bob);
    e2e::SendText(*bob, bobChat, "bye hikers");
    ASSERT_TRUE(e2e::Shows(*bob, bobChat, "bye hikers"));
    const auto bobsRow = [](const Node& n) { return n.role == "list item" && n.name.contains("bye hikers"); };
    ASSERT_NO_FATAL_FAILURE(OpenRecentTab(*bob));
    ASSERT_FALSE(bob->WaitNode(bobsRow, 20000).role.isEmpty()) << Tree(*bob);
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("群组")));
    const Node row = bob->WaitNode(
        [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == group; },
        20000);
    ASSERT_FALSE(row.role.isEmpty()) << Tree(*bob);
    e2e::ChooseFromMenuUntil(*bob, row, 4, U("提示"));
    // The question puts its second sentence on a line of its own, with no gap of blanks.
    const Node question = InTitled(*bob, U("提示"), LabelHas(U("您真的要退出该群吗？")));
    EXPECT_TRUE(question.name.contains(U("吗？\n退出后"))) << question.name.toStdString();
    screen.Shot("group-leave-question");
    ASSERT_TRUE(Press(*bob, U("提示"), U("确定"))) << Tree(*bob);
    EXPECT_TRUE(CountReads(*carol, group, "1/2", 30000)) << Tree(*carol);
    // The note that he left waits for its button (and holds the panel's clicks until then).
    ASSERT_FALSE(InTitled(*bob, U("提示"), LabelHas(U("您已成功退出群")), 20000).role.isEmpty())
        << Tree(*bob);
    ASSERT_TRUE(Press(*bob, U("提示"), U("确定"))) << Tree(*bob);
    ASSERT_NO_FATAL_FAILURE(OpenRecentTab(*bob));
    // The group is gone from bob's recent list too, the secretary's row still shown: no row left
    // to open a window of a group he is no longer in.
    const auto secretary = [](const Node& n) {
        return n.windowIndex == 0 && n.role == "list item" && n.name.startsWith(U("Mirel小秘书"));
    };
    EXPECT_TRUE(mireltest::WaitFor([&] { return !bob->Showing(bobsRow) && bob->Showing(secretary); },
                                   20000 * e2e::Slowdown()))
        << Tree(*bob);
    // His program is done with.
    bob->Kill();

    // alice comes; carol writes while alice's window is closed, and alice's recent list names the
    // group.
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    e2e::SendText(*carol, chat, "hello hikers");
    ASSERT_NO_FATAL_FAILURE(OpenRecentTab(*alice));
    const Node recent = alice->WaitNode(
        [](const Node& n) { return n.role == "list item" && n.name.contains("hello hikers"); }, 30000);
    ASSERT_FALSE(recent.role.isEmpty()) << Tree(*alice);
    EXPECT_TRUE(recent.name.startsWith(group)) << recent.name.toStdString();
    screen.Shot("recent-list-group");
    EXPECT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_TRUE(carol->Quit()) << carol->Error().toStdString();
}

TEST_F(GroupsInUse, AMemberWhoIsNoFriendShowsOnlineAgainSoonAfterTheOperatorRestarts)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*bob, 0));
    ASSERT_NO_FATAL_FAILURE(LogIn(*carol, 1));
    const QString group = "Weekend Hikers";
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*carol, U("群组")));
    const Node chat = OpenFromTab(*carol, group);
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*carol);
    ASSERT_TRUE(CountReads(*carol, group, "2/3", 30000)) << Tree(*carol);

    // Both programs come back by themselves; bob, who is not carol's friend, is counted online
    // again within a minute, not at the next five-minute poll.
    ASSERT_TRUE(op.Restart(false)) << op.Output().toStdString();
    EXPECT_TRUE(CountReads(*carol, group, "2/3", 60000)) << Tree(*carol);
    screen.Shot("group-count-after-restart");
}

TEST_F(GroupsInUse,
       TheFindDialogShowsAFoundGroupWhole_AndOpenedAgainStillOpensDetailsAndProfiles_WhoseSettingTheListShows)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));

    // From the friends tab's add button: carol's group, found by name, with its number, category
    // and tag in its details.
    const Node add = alice->WaitNode([](const Node& n) {
        return n.role == "push button" && n.name == U("添加好友") && n.windowIndex == 0;
    });
    ASSERT_FALSE(add.role.isEmpty()) << Tree(*alice);
    alice->Raise(add);
    e2e::input::Click(add.Centre());
    ASSERT_FALSE(alice->WaitNode(e2e::Role("dialog", U("查找"))).role.isEmpty()) << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(Search(*alice, U("找群"), "Code"));
    ASSERT_NO_FATAL_FAILURE(Choose(*alice, "Code Club (coders)", U("查看群资料")));
    const QString details = U("群资料-Code Club");
    EXPECT_FALSE(InTitled(*alice, details, e2e::Role("label", "coders"), 20000).role.isEmpty())
        << Tree(*alice);
    EXPECT_FALSE(InTitled(*alice, details, e2e::Role("combo box", U("技术联盟"))).role.isEmpty())
        << Tree(*alice);
    EXPECT_FALSE(
        InTitled(*alice, details, [](const Node& n) { return n.role == "text" && n.text == "cpp,qt"; })
            .role.isEmpty())
        << Tree(*alice);
    screen.Shot("find-group-card");
    ASSERT_TRUE(Press(*alice, details, e2e::Tip(U("关闭")))) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("查找"), e2e::Tip(U("关闭")))) << Tree(*alice);
    ASSERT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(e2e::Role("dialog", U("查找"))); },
                                   10000 * e2e::Slowdown()));

    // Again, from the group tab's search button: a group she is in opens its details, and a person
    // found on the other page opens a profile.
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    const Node find = alice->WaitNode([](const Node& n) {
        return n.windowIndex == 0 && n.role == "push button" && n.description == U("查找群组");
    });
    ASSERT_FALSE(find.role.isEmpty()) << Tree(*alice);
    alice->Raise(find);
    e2e::input::Click(find.Centre());
    ASSERT_FALSE(alice->WaitNode(e2e::Role("dialog", U("查找"))).role.isEmpty()) << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(Search(*alice, U("找群"), "hikers"));
    ASSERT_NO_FATAL_FAILURE(Choose(*alice, "Weekend Hikers (hikers)", U("查看群资料")));
    const QString hikers = U("群资料-Weekend Hikers");
    EXPECT_FALSE(alice->WaitNode(e2e::Role("dialog", hikers), 20000).role.isEmpty()) << Tree(*alice);
    EXPECT_FALSE(InTitled(*alice, hikers, e2e::Role("label", "hikers"), 20000).role.isEmpty())
        << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(Search(*alice, U("找人"), "carol"));
    ASSERT_NO_FATAL_FAILURE(Choose(*alice, U("Carol Chen (carol)"), U("查看资料")));
    EXPECT_FALSE(alice->WaitNode(e2e::Role("dialog", U("Carol Chen的资料")), 20000).role.isEmpty())
        << Tree(*alice);

    // Those details are the group list's: messages blocked there mark the group's row.
    const QString group = "Weekend Hikers";
    EXPECT_TRUE(RowShowsMuted(*alice, group, false, 5000)) << Tree(*alice);
    ASSERT_NO_FATAL_FAILURE(ChooseSetting(*alice, hikers, U("完全阻止消息")));
    EXPECT_TRUE(RowShowsMuted(*alice, group, true, 20000)) << Tree(*alice);
    screen.Shot("group-row-muted");

    // Again from the row's menu (its third entry): the row follows the window itself, while the
    // operator has not answered yet.
    const Node row = alice->WaitNode(
        [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == group; });
    ASSERT_FALSE(row.role.isEmpty()) << Tree(*alice);
    e2e::ChooseFromMenuUntil(*alice, row, 3, hikers);
    {
        OperatorHeld held(op);
        ASSERT_TRUE(held.Held());
        ASSERT_NO_FATAL_FAILURE(ChooseSetting(*alice, hikers, U("接收并提示消息")));
        EXPECT_TRUE(RowShowsMuted(*alice, group, false, 5000)) << Tree(*alice);
    }
}

// carol asks to join alice's closed group with a verification text: the request window goes as
// the note that the request is out comes up; alice agrees in the window that opens for her, and
// carol's acceptance names the group.
TEST_F(GroupsInUse, AJoinRequestGoesWithItsWindowAndItsAcceptanceNamesTheGroup)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(LogIn(*carol, 1));
    const Node add = carol->WaitNode([](const Node& n) {
        return n.role == "push button" && n.name == U("添加好友") && n.windowIndex == 0;
    });
    ASSERT_FALSE(add.role.isEmpty()) << Tree(*carol);
    carol->Raise(add);
    e2e::input::Click(add.Centre());
    ASSERT_FALSE(carol->WaitNode(e2e::Role("dialog", U("查找"))).role.isEmpty()) << Tree(*carol);
    ASSERT_NO_FATAL_FAILURE(Search(*carol, U("找群"), "Quiet"));
    ASSERT_NO_FATAL_FAILURE(Choose(*carol, "Quiet Readers (quiet)", U("申请加入")));

    const QString request = U("添加群");
    ASSERT_FALSE(InTitled(*carol, request, LabelHas(U("需要验证你的身份")), 20000).role.isEmpty())
        << Tree(*carol);
    // The request names the group by its name.
    EXPECT_FALSE(InTitled(*carol, request, LabelHas(U("您将申请加入群:Quiet Readers"))).role.isEmpty())
        << Tree(*carol);
    const Node text = InTitled(*carol, request, e2e::Role("text"));
    ASSERT_FALSE(text.role.isEmpty()) << Tree(*carol);
    carol->Raise(text);
    e2e::input::Click(text.Centre());
    e2e::input::Type("let me in");
    ASSERT_TRUE(Press(*carol, request, U("发送"))) << Tree(*carol);
    EXPECT_FALSE(InTitled(*carol, request, LabelHas(U("请求已发出，请等候验证")), 20000).role.isEmpty())
        << Tree(*carol);
    EXPECT_TRUE(mireltest::WaitFor([&] { return !carol->Showing(LabelHas(U("需要验证你的身份"))); },
                                   10000 * e2e::Slowdown()))
        << Tree(*carol);
    ASSERT_TRUE(Press(*carol, request, U("确定"))) << Tree(*carol);

    // alice's answer window opens at once (there is no tray here); she agrees.
    const QString answer = U("添加群成员");
    ASSERT_FALSE(InTitled(*alice, answer, LabelHas("let me in"), 30000).role.isEmpty()) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, answer, U("同意"))) << Tree(*alice);
    const Node accepted = InTitled(*carol, U("提示"), LabelHas(U("接受了您的入群申请")), 30000);
    ASSERT_FALSE(accepted.role.isEmpty()) << Tree(*carol);
    EXPECT_TRUE(accepted.name.contains(U("您申请加入的群Quiet Readers(quiet)")))
        << accepted.name.toStdString();
    screen.Shot("join-accepted");
}

TEST_F(GroupsInUse, OneGroupRowIsLitTheOneUnderThePointerElseTheOneChosen)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    const auto row = [&](const QString& name) {
        return alice->WaitNode(
            [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == name; },
            20000);
    };
    const Node hikers = row("Weekend Hikers");
    const Node quiet = row("Quiet Readers");
    const Node node = row(U("我的群"));
    ASSERT_FALSE(hikers.role.isEmpty() || quiet.role.isEmpty() || node.role.isEmpty()) << Tree(*alice);
    alice->Raise(hikers);
    e2e::input::Click(hikers.Centre());
    const auto rest = [](const QPoint& at) {
        e2e::input::Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
    };
    const auto lights = [&](bool hikersLit, bool quietLit) {
        return mireltest::WaitFor([&] { return RowLit(hikers) == hikersLit && RowLit(quiet) == quietLit; },
                                  5000 * e2e::Slowdown());
    };
    EXPECT_TRUE(lights(true, false));

    // The pointer on the other row lights that row alone.
    rest(quiet.Centre());
    EXPECT_TRUE(lights(false, true));
    EXPECT_FALSE(IndentMarked(hikers));
    screen.Shot("group-rows-lit");
    // On the top node, which has no fill, the chosen row is lit again.
    rest(node.Centre());
    EXPECT_TRUE(lights(true, false));
}

TEST_F(GroupsInUse, TheCategoryListOfAGroupsDetailsDropsDownAtItsFieldForTheLastCategory)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    const Node row = alice->WaitNode(
        [](const Node& n) {
            return n.windowIndex == 0 && n.role == "table cell" && n.name == "Quiet Readers";
        },
        20000);
    ASSERT_FALSE(row.role.isEmpty()) << Tree(*alice);
    const QString details = U("群资料-Quiet Readers");
    e2e::ChooseFromMenuUntil(*alice, row, 3, details);
    const Node box = InTitled(*alice, details, e2e::Role("combo box", U("其他")), 20000);
    ASSERT_FALSE(box.role.isEmpty()) << Tree(*alice);
    alice->Raise(box);
    // The list opens below its field (or above it), not at the top of the screen with its last
    // entry laid on the field.
    const QRect top(box.rect.left(), 0, box.rect.width(), 40);
    const QImage before = screen.Grab(top);
    const QRect below(box.rect.left(), box.rect.bottom() + 4, box.rect.width(), 60);
    const QImage closed = screen.Grab(below);
    e2e::input::Click(box.Centre());
    EXPECT_TRUE(mireltest::WaitFor([&] { return screen.Grab(below) != closed; }, 5000 * e2e::Slowdown()));
    screen.Shot("group-category-list");
    EXPECT_EQ(screen.Grab(top), before);
    e2e::input::Key("Escape");
}

// alice removes bob from "Dawn Runners" in its chat window's member panel, then dissolves "Weekend
// Hikers" from its row's menu: bob is told of each (with no system tray the notice opens at once).
TEST_F(GroupsInUse, AMemberIsToldThatTheOwnerRemovedHimAndThatSheDissolvedAGroup)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(LogIn(*bob, 1));
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("群组")));
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));

    // The member panel's menu on bob's row, its last entry "移除成员", and the question agreed to.
    const QString runners = "Dawn Runners";
    const Node chat = OpenFromTab(*alice, runners);
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*alice);
    const auto bobsRow = e2e::Role("table cell", "Bob");
    const Node member = InTitled(*alice, runners, bobsRow, 20000);
    ASSERT_FALSE(member.role.isEmpty()) << Tree(*alice);
    e2e::ChooseFromMenuUntil(*alice, member, -1, U("提示"));
    ASSERT_FALSE(InTitled(*alice, U("提示"), LabelHas(U("从本群中移除"))).role.isEmpty()) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("提示"), U("确定"))) << Tree(*alice);
    EXPECT_TRUE(mireltest::WaitFor([&] { return InTitled(*alice, runners, bobsRow, 0).role.isEmpty(); },
                                   20000 * e2e::Slowdown()))
        << Tree(*alice);
    const Node removed = InTitled(*bob, U("提示"), LabelHas(U("群主已将您移出该群")), 30000);
    ASSERT_FALSE(removed.role.isEmpty()) << Tree(*bob);
    EXPECT_TRUE(removed.name.contains(runners)) << removed.name.toStdString();
    screen.Shot("group-removed-notice");
    ASSERT_TRUE(Press(*bob, U("提示"), U("确认"))) << Tree(*bob);

    // The row's fifth entry "解散该群" (after the message settings, sending, the details and the
    // member management), the question agreed to and the note that it is done closed.
    const QString hikers = "Weekend Hikers";
    const Node row = alice->WaitNode(
        [&](const Node& n) { return n.windowIndex == 0 && n.role == "table cell" && n.name == hikers; },
        20000);
    ASSERT_FALSE(row.role.isEmpty()) << Tree(*alice);
    e2e::ChooseFromMenuUntil(*alice, row, 5, U("提示"));
    ASSERT_FALSE(InTitled(*alice, U("提示"), LabelHas(U("您确定要解散群"))).role.isEmpty()) << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("提示"), U("确定"))) << Tree(*alice);
    ASSERT_FALSE(InTitled(*alice, U("提示"), LabelHas(U("已经成功删除")), 30000).role.isEmpty())
        << Tree(*alice);
    ASSERT_TRUE(Press(*alice, U("提示"), U("确定"))) << Tree(*alice);
    const Node dissolved = InTitled(*bob, U("提示"), LabelHas(U("已被群主解散")), 30000);
    ASSERT_FALSE(dissolved.role.isEmpty()) << Tree(*bob);
    EXPECT_TRUE(dissolved.name.contains(hikers)) << dissolved.name.toStdString();
    ASSERT_TRUE(Press(*bob, U("提示"), U("确认"))) << Tree(*bob);
    EXPECT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

// alice, the owner, gives bob a nick in "Weekend Hikers" from her chat window's member panel (the
// menu's second entry on his row): the row shows it in her window and in his, open at the time.
TEST_F(GroupsInUse, ANickTheOwnerGivesAMemberShowsInEveryOpenChatWindowOfTheGroup)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(LogIn(*bob, 1));
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*bob, U("群组")));
    ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*alice, U("群组")));
    const QString hikers = "Weekend Hikers";
    const Node bobChat = OpenFromTab(*bob, hikers);
    ASSERT_FALSE(bobChat.role.isEmpty()) << Tree(*bob);
    const Node chat = OpenFromTab(*alice, hikers);
    ASSERT_FALSE(chat.role.isEmpty()) << Tree(*alice);
    const Node member = InTitled(*alice, hikers, e2e::Role("table cell", "Bob"), 20000);
    ASSERT_FALSE(member.role.isEmpty()) << Tree(*alice);
    e2e::ChooseFromMenuUntil(*alice, member, 2, U("修改备注名"));
    ASSERT_FALSE(alice->WaitNode(e2e::Role("dialog", U("修改备注名")), 10000).role.isEmpty()) << Tree(*alice);
    e2e::input::Key("ctrl+a");
    e2e::input::Type("Bobby");
    ASSERT_TRUE(Press(*alice, U("修改备注名"), U("确定"))) << Tree(*alice);
    EXPECT_FALSE(InTitled(*alice, hikers, e2e::Role("table cell", "Bobby"), 20000).role.isEmpty())
        << Tree(*alice);
    EXPECT_FALSE(InTitled(*bob, hikers, e2e::Role("table cell", "Bobby"), 20000).role.isEmpty())
        << Tree(*bob);
    screen.Shot("group-member-nick");
    EXPECT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

// bob has the details of "Dawn Runners" open while alice, its owner, renames it in hers: his
// window's title and name field follow at once, without his opening it again.
TEST_F(GroupsInUse, AnOpenDetailsWindowFollowsTheOwnersRenameOfTheGroup)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(*alice, 0));
    ASSERT_NO_FATAL_FAILURE(LogIn(*bob, 1));
    const QString before = U("群资料-Dawn Runners");
    const QString after = U("群资料-Dusk Runners");
    const auto nameField = [](const QString& name) {
        return [name](const Node& n) { return n.role == "text" && n.text == name; };
    };
    for (Person* who : {bob.get(), alice.get()}) {
        ASSERT_NO_FATAL_FAILURE(OpenGroupTab(*who, U("群组")));
        const Node row = who->WaitNode(
            [](const Node& n) {
                return n.windowIndex == 0 && n.role == "table cell" && n.name == "Dawn Runners";
            },
            20000);
        ASSERT_FALSE(row.role.isEmpty()) << Tree(*who);
        e2e::ChooseFromMenuUntil(*who, row, 3, before);
        ASSERT_FALSE(InTitled(*who, before, nameField("Dawn Runners"), 20000).role.isEmpty()) << Tree(*who);
    }
    const Node field = InTitled(*alice, before, nameField("Dawn Runners"));
    alice->Raise(field);
    e2e::input::Click(field.Centre());
    e2e::input::Key("ctrl+a");
    e2e::input::Type("Dusk Runners");
    ASSERT_TRUE(Press(*alice, before, U("确定"))) << Tree(*alice);
    EXPECT_FALSE(bob->WaitNode(e2e::Role("dialog", after), 30000).role.isEmpty()) << Tree(*bob);
    EXPECT_FALSE(InTitled(*bob, after, nameField("Dusk Runners"), 10000).role.isEmpty()) << Tree(*bob);
    EXPECT_FALSE(bob->WaitNode(
                        [](const Node& n) {
                            return n.windowIndex == 0 && n.role == "table cell" && n.name == "Dusk Runners";
                        },
                        10000)
                     .role.isEmpty())
        << Tree(*bob);
    screen.Shot("group-details-renamed");
}

}  // namespace
