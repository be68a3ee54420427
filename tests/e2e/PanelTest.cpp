// alice's main panel against the local operator; bob is a plain XMPP link of the test. The feed
// server's notice that a friend broadcast something (a message of type "im-fndbrdcst", which the
// local operator does not send by itself, so bob's link sends it) lights the broadcast button of
// alice's panel (read from screen grabs of the button); her unread mail brings the new-mail popup
// and the mail button the operator's web mail; the person card follows the pointer over the head
// pictures. A login of the same account elsewhere shows its notice above the other windows, its
// text read with it.
#include "tests/common/OperatorXmppLink.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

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

// The person card follows the pointer: up over alice's own head picture at the top of the panel,
// gone once the pointer leaves the panel; up over a friend's head picture, gone once the pointer
// is over the empty part of the friend list below the rows.
TEST_F(Panel, ThePersonCardShowsOverAHeadPictureAndGoesWithThePointer)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const auto card = [&](const QString& id, bool shown) {
        return mireltest::WaitFor([&] { return alice->Showing(e2e::Role("label", "(" + id + ")")) == shown; },
                                  5000 * e2e::Slowdown());
    };
    const auto pointTo = [](const QPoint& at) {
        e2e::input::Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
    };
    const Node row = alice->WaitNode(e2e::Role("table cell", "Bob"));
    ASSERT_FALSE(row.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(row);
    // The own head picture lies at the panel's top left, above the mail button.
    const Node mail = alice->WaitNode([](const Node& n) {
        return n.windowIndex == 0 && n.role == "push button" && n.description == U("邮箱");
    });
    ASSERT_FALSE(mail.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const QPoint head = mail.rect.topLeft() + QPoint(12, -42);
    pointTo(head);
    pointTo(head + QPoint(2, 2));
    EXPECT_TRUE(card("alice", true)) << e2e::Describe(alice->Tree()).toStdString();
    pointTo(QPoint(row.rect.right() + 300, head.y() + 200));
    EXPECT_TRUE(card("alice", false));

    // A friend's head picture is the left end of the friend's row.
    pointTo(QPoint(row.rect.x() + row.rect.height() / 2, row.rect.center().y()));
    pointTo(QPoint(row.rect.x() + row.rect.height() / 2 + 1, row.rect.center().y()));
    ASSERT_TRUE(card("bob", true)) << e2e::Describe(alice->Tree()).toStdString();
    const e2e::Nodes rows = e2e::FriendRows(*alice);
    ASSERT_FALSE(rows.empty());
    pointTo(QPoint(rows.back().rect.center().x(), rows.back().rect.bottom() + 40));
    pointTo(QPoint(rows.back().rect.center().x() + 1, rows.back().rect.bottom() + 41));
    EXPECT_TRUE(card("bob", false)) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

// The card of a group in the group tab goes once the pointer leaves the main panel.
TEST_F(Panel, AGroupsCardGoesWhenThePointerLeavesThePanel)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const Node tab = alice->WaitNode(e2e::Tip(U("群组")));
    ASSERT_FALSE(tab.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(tab);
    e2e::input::Click(tab.Centre());
    // alice's groups: the enterprise groups she owns, "Mirel Test" among them.
    const Node row = alice->WaitNode(
        [](const Node& n) {
            return n.windowIndex == 0 && n.role == "table cell" && n.name.startsWith("Mirel Test");
        },
        15000);
    ASSERT_FALSE(row.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const QPoint head(row.rect.x() + row.rect.height() / 2, row.rect.center().y());
    const auto shown = [&] {
        // The card's own name is its window's (its name line is painted, not listed).
        return alice->Showing([](const Node& n) { return n.name == "FGrpTipsWidget" && n.Has("showing"); });
    };
    e2e::input::Xdo({"mousemove", QString::number(head.x()), QString::number(head.y())});
    e2e::input::Xdo({"mousemove", QString::number(head.x() + 1), QString::number(head.y() + 1)});
    ASSERT_TRUE(mireltest::WaitFor(shown, 5000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Xdo({"mousemove", QString::number(row.rect.right() + 400), QString::number(head.y())});
    EXPECT_TRUE(mireltest::WaitFor([&] { return !shown(); }, 5000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
}

// alice has two unread mails at the local operator: her login brings the new-mail popup.
TEST_F(Panel, ALoginWithUnreadMailBringsTheNewMailPopup)
{
    // The suite keeps the popup off; a new user's program has it on.
    QFile config(alice->ProgramFolder() + "/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray settings = config.readAll().replace("MailTipSwitch=0", "MailTipSwitch=1");
    config.close();
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(settings);
    config.close();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const Node subject = alice->WaitNode(e2e::NameHas(U("您有2封未读邮件")), 15000);
    ASSERT_FALSE(subject.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(alice->WaitNode(e2e::NameHas(U("来自 <Mirel邮箱>")), 2000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
}

// The panel's mail button opens the web mail's login page, which the local operator serves (its
// login answer names the address). Without a browser on the machine the program says which page
// it could not open.
TEST_F(Panel, TheMailButtonOpensTheWebMailPageTheLocalOperatorServes)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const Node button = alice->WaitNode([](const Node& n) {
        return n.windowIndex == 0 && n.role == "push button" && n.description == U("邮箱");
    });
    ASSERT_FALSE(button.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(button);
    e2e::input::Click(button.Centre());
    const QRegularExpression page("https?://[^\\s]*/mail/login\\.action");
    const Node box = alice->WaitNode(
        [&](const Node& n) { return page.match(n.name).hasMatch() || page.match(n.text).hasMatch(); }, 10000);
    if (box.role.isEmpty())
        GTEST_SKIP() << "a browser took the page";
    const QRegularExpressionMatch match = page.match(box.name + "\n" + box.text);
    const QString address = match.captured(0);
    EXPECT_TRUE(address.startsWith("http://" + op.Address("startpics") + "/")) << address.toStdString();
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(address)));
    ASSERT_TRUE(mireltest::WaitFor([&] { return reply->isFinished(); }, 10000 * e2e::Slowdown()));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(QString::fromUtf8(reply->readAll()).contains(U("邮箱")));
    delete reply;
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
