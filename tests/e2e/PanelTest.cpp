// alice against the local operator; bob is a plain XMPP link of the test. The feed server's notice
// that a friend broadcast something (a message of type "im-fndbrdcst", which the local operator
// does not send by itself, so bob's link sends it) lights the broadcast button of alice's panel.
// Read from screen grabs of the button. A login of the same account elsewhere shows its notice above
// the other windows, its text read with it.
#include "tests/common/OperatorXmppLink.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QImage>

namespace {

using e2e::Node;
using e2e::U;

class Panel : public e2e::TwoPeople
{
protected:
    // The panel's broadcast button as it is painted now, with the pointer away from it.
    QImage BroadcastButton() const
    {
        const Node button = alice->WaitNode([](const Node& n) {
            return n.windowIndex == 0 && n.role == "push button" && n.description == U("广播");
        });
        if (button.role.isEmpty())
            return QImage();
        e2e::input::Xdo({"mousemove", "1200", "1000"});
        QThread::msleep(300 * e2e::Slowdown());
        return screen.Grab(button.rect);
    }
};

TEST_F(Panel, AFriendsBroadcastNoticeLightsTheBroadcastButton)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const QImage unlit = BroadcastButton();
    ASSERT_FALSE(unlit.isNull()) << e2e::Describe(alice->Tree()).toStdString();

    const QString xmpp = op.Address("xmpp");
    mireltest::OperatorXmppLink bob(static_cast<quint16>(xmpp.section(':', 1).toUInt()), "bob",
                                    "bob-password");
    ASSERT_TRUE(bob.LoggedIn());
    bob.Send("<presence><show>online</show></presence>");
    bob.Send(
        "<message type=\"im-fndbrdcst\" to=\"alice@mirel.test\" id=\"feed-1\"><body>new</body></message>");
    EXPECT_TRUE(mireltest::WaitFor([&] { return BroadcastButton() != unlit; }, 10000 * e2e::Slowdown()));
    screen.Shot("panel-broadcast-lit");
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

TEST_F(Panel, ALoginElsewhereShowsItsNoticeAboveTheOtherWindowsWithItsText)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    // alice logs in at a second installation, whose window she is working in then.
    e2e::Person elsewhere("alice", "alice-password", screen, op);
    ASSERT_TRUE(elsewhere.Start()) << elsewhere.Error().toStdString();
    elsewhere.Arrange(1);
    ASSERT_TRUE(elsewhere.LogIn()) << elsewhere.Error().toStdString();
    // The first program tells her in a box that is the active window, and a screen reader gets its
    // text with it, not only its button.
    const Node box = alice->WaitNode(
        [](const Node& n) { return n.role == "dialog" && n.description.contains(U("您的帐号已在别处登录")); },
        30000);
    ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            for (const Node& n : alice->Tree())
                if (n.role == "dialog" && n.windowIndex == box.windowIndex)
                    return n.Has("active");
            return false;
        },
        10000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(elsewhere.Quit()) << elsewhere.Error().toStdString();
}

}  // namespace
