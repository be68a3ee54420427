// Two people, alice and bob, each with a Mirel of their own against one local operator, use the
// program with the mouse and the keyboard; every check reads what their windows show (or, where a
// window shows a file, the program's own files).
#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

using e2e::Node;
using e2e::Person;

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

class Chat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
        ASSERT_TRUE(op.Ready()) << op.Output().toStdString();
        alice = std::make_unique<Person>("alice", "alice-password", screen, op);
        bob = std::make_unique<Person>("bob", "bob-password", screen, op);
    }

    // Both start the program, put their windows side by side and log in, alice first.
    void BothLogIn()
    {
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
        ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
        bob->Arrange(1);
        ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    }

    // The presence `who` shows for the friend row named `name`, once it is `expected` or the bound
    // passes (then what it shows last).
    static QString WaitRowPresence(const Person& who, const QString& name, const QString& expected, int ms)
    {
        QString shown;
        mireltest::WaitFor(
            [&] {
                const Node row = who.WaitNode(e2e::Role("table cell", name), 1000);
                if (row.role.isEmpty())
                    return false;
                who.Raise(row);
                shown = e2e::RowPresence(who.ScreenOf().Grab(row.rect));
                return shown == expected;
            },
            ms * e2e::Slowdown());
        return shown;
    }

    // Picks an entry of the person's own presence menu (the button beside the presence text under
    // the name on the main panel pops it up): its entries are 在线, 隐身, 离线 and the sounds switch.
    // A popped-up menu is not among a program's windows for the accessibility interface, so the
    // entry is chosen with the arrow keys, as a person using the keyboard does, and the presence
    // text shows the result.
    static void ChoosePresence(const Person& who, const QString& entry)
    {
        const QStringList entries = {U("在线"), U("隐身"), U("离线")};
        ASSERT_TRUE(entries.contains(entry));
        const Node button = PresenceButton(who);
        ASSERT_FALSE(button.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(button);
        e2e::input::Click(button.Centre());
        QThread::msleep(300);  // the menu pops up
        for (int i = 0; i <= entries.indexOf(entry); ++i)
            e2e::input::Key("Down");
        e2e::input::Key("Return");
        ASSERT_TRUE(ShowsOwnPresence(who, entry)) << "the main panel does not show " << entry.toStdString();
    }

    // The button that pops up the presence menu: beside the presence text ("[在线]") on the panel.
    static Node PresenceButton(const Person& who)
    {
        const e2e::Nodes tree = who.Tree();
        const Node* shown = nullptr;
        for (const Node& n : tree) {
            if (n.role == "label" && n.windowIndex == 0 && n.name.startsWith('['))
                shown = &n;
        }
        const Node* button = nullptr;
        for (const Node& n : tree) {
            if (shown && n.role == "push button" && n.windowIndex == 0 &&
                qAbs(n.rect.top() - shown->rect.top()) < 6 && n.rect.right() < shown->rect.left() &&
                (!button || n.rect.right() > button->rect.right()))
                button = &n;
        }
        return button ? *button : Node();
    }

    static bool ShowsOwnPresence(const Person& who, const QString& entry)
    {
        return !who.WaitNode([&](const Node& n) { return n.role == "label" && n.name == "[" + entry + "]"; },
                             5000)
                    .role.isEmpty();
    }

    e2e::Screen screen;
    e2e::Operator op;
    std::unique_ptr<Person> alice;
    std::unique_ptr<Person> bob;
};

// Disabled until presence travels between the programs: today neither program receives the other's
// <presence>, so each shows the other offline whatever the other does.
TEST_F(Chat, DISABLED_PresenceReachesTheFriendWithinTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    // Within 2 s of bob's panel showing, each sees the other online.
    QElapsedTimer sinceLogin;
    sinceLogin.start();
    EXPECT_EQ(WaitRowPresence(*alice, "Bob", "online", 2000), QString("online"));
    EXPECT_EQ(WaitRowPresence(*bob, "Alice", "online", 2000), QString("online"));
    EXPECT_LT(sinceLogin.elapsed(), 2000 * e2e::Slowdown() + 1500);  // the reading itself takes a moment

    // Bob watches something full screen: the program turns him busy (the desktop here is shared,
    // so alice's program sees the full-screen window too and turns her busy as well).
    {
        QWidget film;
        film.setWindowTitle("film");
        film.showFullScreen();
        film.activateWindow();
        EXPECT_TRUE(ShowsOwnPresence(*bob, U("忙碌")));
        EXPECT_EQ(WaitRowPresence(*alice, "Bob", "busy", 2000 + 2000),
                  QString("busy"));  // the program looks every 2 s
    }
    // The film ends: back online.
    EXPECT_TRUE(ShowsOwnPresence(*bob, U("在线")));
    ASSERT_NO_FATAL_FAILURE(ChoosePresence(*bob, U("隐身")));
    // Invisible looks like offline to friends.
    EXPECT_EQ(WaitRowPresence(*alice, "Bob", "offline", 2000), QString("offline"));
}

}  // namespace
