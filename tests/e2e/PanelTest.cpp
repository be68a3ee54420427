// alice's main panel against the local operator; bob is a plain XMPP link of the test. The feed
// server's notice that a friend broadcast something (a message of type "im-fndbrdcst", which the
// local operator does not send by itself, so bob's link sends it) lights the broadcast button of
// alice's panel (read from screen grabs of the button); her unread mail brings the new-mail popup
// and the mail button the operator's web mail; the person card follows the pointer over the head
// pictures and the group card goes over the empty part of the group tree. A login of the same
// account elsewhere shows its notice above the other windows, its text read with it; with the
// panel on top, the settings dialog and a call's box show above it with the keyboard (stacking
// order and active window from the X server), and the broadcast window's share picker opens
// beside it.
#include "platform/audiodev/AudioStream.h"
#include "tests/common/OperatorXmppLink.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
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

// A program's standard output once it has ended.
QString Output(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The shown X window of the person's program that holds the point `at` (its decimal id, as xdotool
// gives it): the one titled `title`, or with a null title any but `besides`; empty when none does.
QString WindowAt(const e2e::Person& who, const QString& title, const QPoint& at,
                 const QString& besides = QString())
{
    const QString windows =
        Output("xdotool", {"search", "--onlyvisible", "--pid", QString::number(who.Pid())});
    for (const QString& id : windows.split('\n', Qt::SkipEmptyParts)) {
        if (title.isNull() ? id == besides : Output("xdotool", {"getwindowname", id}).trimmed() != title)
            continue;
        QRect frame;
        for (const QString& line : Output("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            const int value = line.section('=', 1).toInt();
            if (line.startsWith("X="))
                frame.moveLeft(value);
            else if (line.startsWith("Y="))
                frame.moveTop(value);
            else if (line.startsWith("WIDTH="))
                frame.setWidth(value);
            else if (line.startsWith("HEIGHT="))
                frame.setHeight(value);
        }
        if (frame.contains(at))
            return id;
    }
    return QString();
}

// The managed windows from the bottom of the window manager's stack to its top.
QStringList StackingOrder()
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600009"
    const QString list = Output("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList ids;
    for (const QString& hex : list.section('#', 1).split(',', Qt::SkipEmptyParts))
        ids << QString::number(hex.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// Whether the person's window titled `title` stands above her main panel in the window manager's
// stack and has the keyboard (is the active window); what was seen goes to `seen`.
bool AbovePanelWithKeyboard(const e2e::Person& who, const QString& title, QString* seen)
{
    // The panel by one of its buttons (its own node is not listed).
    Node panel, window;
    for (const Node& n : who.Tree()) {
        if (n.windowIndex == 0 && n.role == "push button" && n.Has("showing") && panel.role.isEmpty())
            panel = n;
        if (n.depth == 1 && n.name == title)
            window = n;
    }
    // The panel's untitled window has the program's name on the X server.
    const QString windowId = WindowAt(who, title, window.Centre());
    const QString panelId = WindowAt(who, QString(), panel.Centre(), windowId);
    const QStringList order = StackingOrder();
    const QString active = Output("xdotool", {"getactivewindow"}).trimmed();
    *seen = QString("%1 %2, panel %3, stack %4, active %5")
                .arg(title, windowId, panelId, order.join(','), active);
    if (windowId.isEmpty() || panelId.isEmpty() || !order.contains(panelId))
        return false;
    return order.indexOf(windowId) > order.indexOf(panelId) && active == windowId;
}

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

// The card of a group in the group tab goes once the pointer moves to the empty part of the tree
// below the last row, and once it leaves the main panel.
TEST_F(Panel, AGroupsCardGoesOverTheEmptyTreeAndWhenThePointerLeavesThePanel)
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
    const auto pointTo = [](const QPoint& at) {
        e2e::input::Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
    };
    // The lowest row of the tab's tree, and the panel (the tree ends above its bottom bars).
    Node last = row;
    Node panel;
    for (const Node& n : alice->Tree()) {
        if (n.windowIndex == 0 && n.role == "table cell" && n.rect.left() <= row.rect.center().x() &&
            n.rect.right() >= row.rect.center().x() && n.rect.bottom() > last.rect.bottom())
            last = n;
        if (n.windowIndex == 0 && n.depth == 1)
            panel = n;
    }
    const QPoint belowRows(row.rect.center().x(), last.rect.bottom() + 40);
    ASSERT_LT(belowRows.y(), panel.rect.bottom() - 80) << e2e::Describe(alice->Tree()).toStdString();
    bool looked = false;
    for (const QPoint& away : {belowRows, QPoint(row.rect.right() + 400, head.y())}) {
        pointTo(head);
        pointTo(head + QPoint(1, 1));
        ASSERT_TRUE(mireltest::WaitFor(shown, 5000 * e2e::Slowdown()))
            << e2e::Describe(alice->Tree()).toStdString();
        if (!looked) {
            looked = true;
            // The card is painted white behind its dark texts (a translucent window shows black
            // where its style sheet's rule does not take).
            Node card;
            for (const Node& n : alice->Tree())
                if (n.name == "FGrpTipsWidget" && n.Has("showing"))
                    card = n;
            ASSERT_TRUE(card.rect.isValid()) << e2e::Describe(alice->Tree()).toStdString();
            int white = 0, dark = 0;
            const auto lit = [&] {
                const QImage image = screen.Grab(card.rect.adjusted(2, 2, -2, -2));
                white = dark = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const int v = qGray(image.pixel(x, y));
                        white += v > 240;
                        dark += v < 16;
                    }
                return white > image.width() * image.height() / 2 && dark < white / 4;
            };
            EXPECT_TRUE(mireltest::WaitFor(lit, 3000 * e2e::Slowdown()))
                << "white " << white << ", black " << dark << " of " << card.rect.width() << "x"
                << card.rect.height();
            screen.Shot("group-card");
        }
        pointTo(away);
        pointTo(away + QPoint(1, 1));
        EXPECT_TRUE(mireltest::WaitFor([&] { return !shown(); }, 5000 * e2e::Slowdown()))
            << away.x() << "," << away.y() << "\n"
            << e2e::Describe(alice->Tree()).toStdString();
    }
}

// With the main panel on top (the default) what the program opens over it shows above it and takes
// the keyboard: the settings dialog, which opens over the panel, and on a machine without a sound
// device the box that a call's start puts up. The broadcast window's share picker opens beside the
// panel, as the panel's other pickers do.
TEST_F(Panel, BoxesAndDialogsShowAboveThePanelWithTheKeyboardAndPickersBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const auto press = [](const e2e::Person& who, const Node& node) {
        ASSERT_FALSE(node.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(node);
        e2e::input::Click(node.Centre());
    };
    QString seen;

    press(*alice, alice->WaitNode([](const Node& n) {
        return n.windowIndex == 0 && n.role == "push button" && n.description == U("系统设置");
    }));
    const Node settings = alice->WaitNode(e2e::Role("dialog", U("系统设置")));
    ASSERT_FALSE(settings.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return AbovePanelWithKeyboard(*alice, U("系统设置"), &seen); },
                                   10000 * e2e::Slowdown()))
        << seen.toStdString();
    press(*alice, e2e::InWindow(*alice, settings, e2e::Role("push button", U("取消"))));

    std::unique_ptr<audiodev::StreamBackend> sound = audiodev::createStreamBackend("portaudio");
    if (!sound->initialize() || sound->devices().empty()) {
        const Node chat = e2e::OpenChat(*alice, "Bob");
        ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        press(*alice, e2e::InWindow(*alice, chat, e2e::Tip(U("语音通话"))));
        const Node box =
            alice->WaitNode([](const Node& n) { return n.name == U("请检测您的音频设备是否可用！"); }, 15000);
        ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        EXPECT_TRUE(mireltest::WaitFor([&] { return AbovePanelWithKeyboard(*alice, box.window, &seen); },
                                       10000 * e2e::Slowdown()))
            << seen.toStdString();
        // Its "确定" takes the Return key, the box having the keyboard.
        e2e::input::Key("Return");
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                return !alice->Showing(
                    [](const Node& n) { return n.name == U("请检测您的音频设备是否可用！"); });
            },
            10000 * e2e::Slowdown()));
    }

    // bob broadcasts; alice shares his broadcast from her broadcast window.
    const Node bobs = e2e::PublishBroadcast(*bob, "Kites over the bay");
    ASSERT_FALSE(bobs.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_FALSE(e2e::InWindow(
                     *bob, bobs, [](const Node& n) { return n.text.contains("Kites over the bay"); }, 30000)
                     .role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    const Node alices = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(alices.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node item = e2e::InWindow(
        *alice, alices,
        [](const Node& n) { return n.role == "label" && n.text.contains("Kites over the bay"); }, 30000);
    ASSERT_FALSE(item.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Node share;
    for (const Node& n : alice->Tree())
        if (n.windowIndex == alices.windowIndex && n.description == U("分享") &&
            n.rect.top() > item.rect.top() && (share.role.isEmpty() || n.rect.top() < share.rect.top()))
            share = n;
    press(*alice, share);
    EXPECT_TRUE(e2e::OpensBesidePanel(*alice, U("选择分享对象"), 20000))
        << e2e::Describe(alice->Tree()).toStdString();
}

// The windows the panel staying on top opens come beside it, never under it nor over its
// controls: the what's-new window of the first login, the short-message window and the broadcast
// window.
TEST_F(Panel, TheFirstLoginsNewsTheShortMessageAndTheBroadcastWindowsOpenBesideThePanel)
{
    alice->KeepNewsOpen(true);
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const QString news = U("Mirel新特性");
    EXPECT_TRUE(e2e::OpensBesidePanel(*alice, news, 20000)) << e2e::Describe(alice->Tree()).toStdString();
    screen.Shot("panel-news-beside");
    const Node closeNews = alice->WaitNode([&](const Node& n) {
        return n.window == news && n.role == "push button" && n.description == U("关闭");
    });
    ASSERT_FALSE(closeNews.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(closeNews.Centre());
    for (const char* opened : {"Mirel短信", "广播"}) {
        const Node button = alice->WaitNode([&](const Node& n) {
            return n.windowIndex == 0 && n.role == "push button" && n.description == U(opened);
        });
        ASSERT_FALSE(button.role.isEmpty()) << opened << e2e::Describe(alice->Tree()).toStdString();
        alice->Raise(button);
        e2e::input::Click(button.Centre());
        EXPECT_TRUE(e2e::OpensBesidePanel(*alice, U(opened), 20000))
            << opened << e2e::Describe(alice->Tree()).toStdString();
    }
    screen.Shot("panel-windows-beside");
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
