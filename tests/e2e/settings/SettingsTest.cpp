// alice opens the system settings from the main panel of the real program, changes a local and a
// server-side setting and saves them; after the program restarts and she logs in again the dialog
// shows both kept, and likewise her do-not-disturb period. A save that never showed the page with
// "接收所有广播" leaves her broadcasts on at the operator, and a friend's broadcast reaches her. On the login
// page she sets an HTTP proxy (tinyproxy with Basic authentication) in the network dialog: her login and her
// chat with bob then go through it, encrypted end to end (the bytes through the proxy hold neither the
// login's token nor a message), with a wrong proxy password nothing passes, and back to "no proxy" the login
// is direct again. Read as a screen reader reads the windows.
#include "operator/common/OperatorStore.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"
#include "tests/peers/ByteRelay.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <algorithm>

namespace {

using e2e::InWindow;
using e2e::Node;
using e2e::Person;
using e2e::U;

class Settings : public e2e::TwoPeople
{
protected:
    static std::function<bool(const Node&)> Named(const QString& name)
    {
        return [name](const Node& n) { return n.name == name; };
    }
    static std::function<bool(const Node&)> CheckBox(const QString& name)
    {
        return [name](const Node& n) { return n.role == "check box" && n.name == name; };
    }

    // Opens the settings dialog with the panel's settings button; the dialog's node.
    static Node OpenSettings(const Person& who)
    {
        const Node button = who.WaitNode(
            [](const Node& n) { return n.role == "push button" && n.description == U("系统设置"); });
        if (button.role.isEmpty())
            return Node();
        who.Raise(button);
        e2e::input::Click(button.Centre());
        return who.WaitNode(e2e::Role("dialog", U("系统设置")));
    }

    static void ClickNode(const Person& who, const Node& node)
    {
        who.Raise(node);
        e2e::input::Click(node.Centre());
        QThread::msleep(300 * e2e::Slowdown());
    }

    static QString kDndBox() { return U("开启短信免打扰时段(北京时间)"); }

    // The message settings page, which holds the do-not-disturb period.
    static void OpenDndPage(const Person& who, const Node& dialog)
    {
        const Node group = InWindow(who, dialog, Named(U("好友与聊天")));
        ASSERT_FALSE(group.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        ClickNode(who, group);
        const Node page = InWindow(who, dialog, Named(U("消息设置")));
        ASSERT_FALSE(page.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        ClickNode(who, page);
    }

    // The two time fields of the period, left to right.
    static QList<Node> DndFields(const Person& who, const Node& dialog)
    {
        QList<Node> fields;
        for (const Node& n : who.Tree())
            if (n.windowIndex == dialog.windowIndex && n.role == "spin button" && n.rect.width() > 0)
                fields << n;
        std::sort(fields.begin(), fields.end(),
                  [](const Node& a, const Node& b) { return a.rect.x() < b.rect.x(); });
        return fields;
    }
    static QStringList DndTimes(const Person& who, const Node& dialog)
    {
        QStringList times;
        for (const Node& n : DndFields(who, dialog))
            times << n.text;
        return times;
    }
    // Moves the hours of time field `index` by `steps` with the arrow keys, as a person does with
    // the hour part selected.
    static void StepHours(const Person& who, const Node& dialog, int index, int steps)
    {
        const QList<Node> fields = DndFields(who, dialog);
        ASSERT_EQ(fields.size(), 2) << e2e::Describe(who.Tree()).toStdString();
        const Node& field = fields[index];
        who.Raise(field);
        e2e::input::Click(QPoint(field.rect.x() + 6, field.Centre().y()));
        QThread::msleep(200 * e2e::Slowdown());
        for (int i = 0; i < std::abs(steps); ++i)
            e2e::input::Key(steps > 0 ? "Up" : "Down");
        QThread::msleep(300 * e2e::Slowdown());
    }

    // Types `digits` into the hours of time field `index`, the hour part clicked first.
    static void TypeHours(const Person& who, const Node& dialog, int index, const QString& digits)
    {
        const QList<Node> fields = DndFields(who, dialog);
        ASSERT_EQ(fields.size(), 2) << e2e::Describe(who.Tree()).toStdString();
        const Node& field = fields[index];
        who.Raise(field);
        e2e::input::Click(QPoint(field.rect.x() + 6, field.Centre().y()));
        QThread::msleep(200 * e2e::Slowdown());
        e2e::input::Type(digits);
        QThread::msleep(300 * e2e::Slowdown());
    }

    // On the login page: the network dialog set to `type` (0 none, 1 HTTP) with the proxy's values.
    static bool SetProxy(const Person& who, int type, int port, const QString& user, const QString& password)
    {
        const auto isOpen = [](const Node& n) {
            return n.role == "push button" && n.name.startsWith(U("网络设置"));
        };
        Node open = who.WaitNode(isOpen);
        if (open.role.isEmpty())
            return false;
        // The login window is still being moved to its place: the dialog opens over it, and a click
        // meant for the dialog would land on the login window, which stays on top. The button is
        // taken once it has stood still for a second.
        mireltest::WaitFor(
            [&] {
                QThread::msleep(1000);
                const Node again = who.WaitNode(isOpen);
                const bool still = again.rect == open.rect;
                open = again;
                return still;
            },
            10000 * e2e::Slowdown());
        ClickNode(who, open);
        const Node dialog = who.WaitNode(e2e::Role("dialog", U("网络设置")));
        if (dialog.role.isEmpty())
            return false;
        const Node combo = InWindow(who, dialog, [](const Node& n) { return n.role == "combo box"; });
        ClickNode(who, combo);
        e2e::input::Key("Home");
        for (int i = 0; i < type; ++i)
            e2e::input::Key("Down");
        e2e::input::Key("Return");
        QThread::msleep(300 * e2e::Slowdown());
        if (type == 1) {
            // Address, port, user name and password follow the type in the focus chain.
            const QString values[] = {"127.0.0.1", QString::number(port), user, password};
            for (const QString& value : values) {
                e2e::input::Key("Tab");
                e2e::input::Key("ctrl+a");
                e2e::input::Type(value);
            }
            QThread::msleep(300 * e2e::Slowdown());
        }
        if (type == 1) {
            // The fields show what was typed before the dialog is confirmed (a busy machine may
            // still be handling the keys).
            const QString shown[] = {"127.0.0.1", QString::number(port), user};
            for (const QString& value : shown) {
                if (InWindow(
                        who, dialog, [&](const Node& n) { return n.role == "text" && n.text == value; },
                        10000)
                        .role.isEmpty())
                    return false;
            }
        }
        // A click that a busy machine lost is given again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Node ok = InWindow(who, dialog, e2e::Role("push button", U("确定")));
            if (ok.role.isEmpty())
                break;
            ClickNode(who, ok);
            if (mireltest::WaitFor([&] { return !who.Showing(e2e::Role("dialog", U("网络设置"))); },
                                   5000 * e2e::Slowdown()))
                return true;
        }
        return !who.Showing(e2e::Role("dialog", U("网络设置")));
    }
};

TEST_F(Settings, ChangedSettingsAreKeptAfterARestart)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();

    Node dialog = OpenSettings(*alice);
    ASSERT_FALSE(dialog.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    // General page: the mini portal at login, on by default.
    Node web = InWindow(*alice, dialog, CheckBox(U("登录弹出微门户网站")));
    ASSERT_FALSE(web.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(web.Has("checked"));
    ClickNode(*alice, web);
    // Security page: the common configuration on the feed-and-settings server.
    ClickNode(*alice, InWindow(*alice, dialog, Named(U("安全与隐私"))));
    Node stranger = InWindow(*alice, dialog, CheckBox(U("回复陌生人消息自动成为好友")));
    ASSERT_FALSE(stranger.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const bool strangerBefore = stranger.Has("checked");
    ClickNode(*alice, stranger);
    alice->ScreenOf().Shot("settings-before-save");
    ClickNode(*alice, InWindow(*alice, dialog, e2e::Role("push button", U("确定"))));
    // The server has answered before the program goes.
    QThread::msleep(2000 * e2e::Slowdown());

    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    dialog = OpenSettings(*alice);
    ASSERT_FALSE(dialog.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    web = InWindow(*alice, dialog, CheckBox(U("登录弹出微门户网站")));
    ASSERT_FALSE(web.role.isEmpty());
    EXPECT_FALSE(web.Has("checked")) << web.states.join(' ').toStdString();
    ClickNode(*alice, InWindow(*alice, dialog, Named(U("安全与隐私"))));
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            stranger = InWindow(*alice, dialog, CheckBox(U("回复陌生人消息自动成为好友")), 1000);
            return !stranger.role.isEmpty() && stranger.Has("checked") != strangerBefore;
        },
        10000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    ClickNode(*alice, InWindow(*alice, dialog, e2e::Role("push button", U("取消"))));
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

// The operator's "rejectFeed" values of every user who has one (alice is the only one who saves).
QList<int> StoredFeedRejects(const e2e::Operator& op)
{
    QList<int> values;
    mirelpeers::OperatorStore store;
    QString error;
    if (!store.Open(op.DataFolder() + "/operator.db", &error))
        return values;
    for (const QString& name : store.Names("ose/user/")) {
        const QJsonValue reject = store.Get(name).value("common").toObject().value("rejectFeed");
        if (!reject.isUndefined())
            values << reject.toInt();
    }
    return values;
}

// alice changes a setting of the general page and saves with "确定" without opening the page that
// holds "接收所有广播": the operator keeps her broadcasts on and bob's new broadcast reaches her
// broadcast window. The box, once she opens its page, shows what the operator holds, and what she
// chooses there is kept.
TEST_F(Settings, SavingWithoutTheBroadcastPageKeepsAFriendsBroadcastsComing)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());

    Node dialog = OpenSettings(*alice);
    ASSERT_FALSE(dialog.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node web = InWindow(*alice, dialog, CheckBox(U("登录弹出微门户网站")));
    ASSERT_FALSE(web.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ClickNode(*alice, web);
    ClickNode(*alice, InWindow(*alice, dialog, e2e::Role("push button", U("确定"))));
    // The servers have had the save.
    QThread::msleep(3000 * e2e::Slowdown());
    EXPECT_FALSE(StoredFeedRejects(op).contains(1)) << "alice's broadcasts were turned off\n"
                                                    << alice->Logs().toStdString();

    const Node bobs = e2e::PublishBroadcast(*bob, "Lanterns by the river");
    ASSERT_FALSE(bobs.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_FALSE(
        InWindow(
            *bob, bobs, [](const Node& n) { return n.text.contains("Lanterns by the river"); }, 30000)
            .role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();

    const Node alices = e2e::OpenBroadcastWindow(*alice);
    ASSERT_FALSE(alices.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(
        InWindow(
            *alice, alices,
            [](const Node& n) { return n.role == "label" && n.text.contains("Lanterns by the river"); },
            30000)
            .role.isEmpty())
        << "bob's broadcast did not reach alice\n"
        << e2e::Describe(alice->Tree()).toStdString();

    // On its page the box shows the operator's value once it is known (ticked: she receives),
    // and her unticking it is what the operator then holds, shown so on the next opening.
    for (const bool expected : {true, false}) {
        dialog = OpenSettings(*alice);
        ASSERT_FALSE(dialog.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        ClickNode(*alice, InWindow(*alice, dialog, Named(U("好友与聊天"))));
        Node box;
        EXPECT_TRUE(mireltest::WaitFor(
            [&] {
                box = InWindow(*alice, dialog, CheckBox(U("接收所有广播")), 1000);
                return box.Has("enabled") && box.Has("checked") == expected;
            },
            10000 * e2e::Slowdown()))
            << box.states.join(' ').toStdString();
        if (expected)
            ClickNode(*alice, box);
        ClickNode(*alice, InWindow(*alice, dialog, e2e::Role("push button", U(expected ? "确定" : "取消"))));
        if (expected)
            EXPECT_TRUE(mireltest::WaitFor([&] { return StoredFeedRejects(op) == QList<int>{1}; },
                                           10000 * e2e::Slowdown()));
    }
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

// The short-message do-not-disturb period belongs to a number of the operator's own network,
// which alice's is: she turns it on for the night, the feed-and-settings server keeps it (in UTC)
// and after a new login the dialog shows it again.
TEST_F(Settings, TheDoNotDisturbPeriodIsKeptOnTheServer)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    Node dialog = OpenSettings(*alice);
    ASSERT_FALSE(dialog.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenDndPage(*alice, dialog));
    Node box = InWindow(*alice, dialog, CheckBox(kDndBox()));
    ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    // Enabled once the own profile has told where the number belongs.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            box = InWindow(*alice, dialog, CheckBox(kDndBox()), 1000);
            return box.Has("enabled");
        },
        10000 * e2e::Slowdown()))
        << box.states.join(' ').toStdString();
    ASSERT_FALSE(box.Has("checked"));
    ClickNode(*alice, box);
    // From 07:00 to 22:00 typed, and from 09:00 to 07:00 with the arrows, an hour at a time.
    ASSERT_NO_FATAL_FAILURE(TypeHours(*alice, dialog, 0, "22"));
    ASSERT_NO_FATAL_FAILURE(StepHours(*alice, dialog, 1, -2));
    ASSERT_EQ(DndTimes(*alice, dialog), QStringList({"22:00", "07:00"}));
    ClickNode(*alice, InWindow(*alice, dialog, e2e::Role("push button", U("确定"))));

    // The server holds the period in UTC.
    const auto utc = [](int hour) {
        return QDateTime(QDate::currentDate(), QTime(hour, 0), Qt::LocalTime).toUTC().toString("hh:mm");
    };
    const QString period = "0000-00-00 " + utc(22) + "-0000-00-00 " + utc(7);
    QString kept;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            // The feed-and-settings server keeps each user's state in the operator's database.
            kept.clear();
            mirelpeers::OperatorStore store;
            QString error;
            if (!store.Open(op.DataFolder() + "/operator.db", &error))
                return false;
            for (const QString& name : store.Names("ose/user/"))
                kept += QString::fromUtf8(QJsonDocument(store.Get(name)).toJson());
            return kept.contains(period);
        },
        10000 * e2e::Slowdown()))
        << period.toStdString() << "\n"
        << kept.toStdString();

    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    dialog = OpenSettings(*alice);
    ASSERT_FALSE(dialog.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenDndPage(*alice, dialog));
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            box = InWindow(*alice, dialog, CheckBox(kDndBox()), 1000);
            return box.Has("checked") && DndTimes(*alice, dialog) == QStringList({"22:00", "07:00"});
        },
        10000 * e2e::Slowdown()))
        << box.states.join(' ').toStdString() << " " << DndTimes(*alice, dialog).join(' ').toStdString();
    ClickNode(*alice, InWindow(*alice, dialog, e2e::Role("push button", U("取消"))));
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

// The whole login goes through the proxy: the authentication request (a tunnel to the https
// server) and the chat service's connection (its HTTP-bound requests, in a tunnel to the operator's
// https binding, which carry the chat both ways). Every byte between the program and the proxy is
// kept: none of it shows the token, the binding's requests or a message.
TEST_F(Settings, TheLoginAndTheChatGoThroughTheProxyOfTheNetworkDialog)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("proxyuser", "proxy-secret"));
    mirelpeers::ByteRelay path;
    ASSERT_TRUE(path.Start(proxy.Port()));
    const auto established = [&] { return proxy.Log().count("Established connection"); };
    // The operator's HTTP binding, from its "bosh 127.0.0.1:PORT" line.
    const QString bosh = QRegularExpression(R"(^bosh (\S+)$)", QRegularExpression::MultilineOption)
                             .match(op.Output())
                             .captured(1);
    ASSERT_FALSE(bosh.isEmpty()) << op.Output().toStdString();

    ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
    bob->Arrange(1);
    ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(SetProxy(*alice, 1, path.Port(), "proxyuser", "proxy-secret"))
        << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString() << "\n" << proxy.Log().toStdString();
    EXPECT_TRUE(proxy.Log().contains("CONNECT 127.0.0.1:")) << proxy.Log().toStdString();
    EXPECT_TRUE(proxy.Log().contains("CONNECT " + bosh + " ")) << bosh.toStdString() << "\n"
                                                               << proxy.Log().toStdString();
    EXPECT_GE(established(), 1) << proxy.Log().toStdString();

    // Bob writes first: his message reaches alice in an answer the proxy carries, and shows in her
    // recent contacts; from there she answers, and her message goes out through the proxy.
    const Node bobChat = e2e::OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(e2e::SendText(*bob, bobChat, "are you behind the proxy"));
    ClickNode(*alice, alice->WaitNode(e2e::Tip(U("最近联系好友"))));
    const Node recent = alice->WaitNode(
        [](const Node& n) {
            return n.role == "list item" && n.name.startsWith("Bob") &&
                   n.name.contains("are you behind the proxy");
        },
        20000);
    ASSERT_FALSE(recent.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString() << "\n"
                                        << proxy.Log().toStdString();
    const int sentBefore = path.Sent().size();
    alice->Raise(recent);
    e2e::input::DoubleClick(recent.Centre());
    const Node aliceChat = e2e::ChatWindow(*alice, "Bob");
    ASSERT_FALSE(aliceChat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(e2e::SendText(*alice, aliceChat, "yes and it carries this"));
    ClickNode(*bob, bob->WaitNode(e2e::Tip(U("最近联系好友"))));
    EXPECT_FALSE(bob->WaitNode(
                        [](const Node& n) {
                            return n.role == "list item" && n.name.startsWith("Alice") &&
                                   n.name.contains("yes and it carries this");
                        },
                        20000)
                     .role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_GT(path.Sent().size(), sentBefore);
    alice->Kill();

    // What crossed the proxy: its own requests in clear, the chat service's login (its token
    // credential), the upload and feed-settings server's Basic credential, the token in the text of
    // the microblog gateway's requests and messages encrypted.
    const QByteArray sent = path.Sent();
    const QByteArray received = path.Received();
    EXPECT_TRUE(sent.contains("Proxy-Authorization: Basic")) << sent.left(400).constData();
    for (const QByteArray& secret :
         {QByteArray("pc:alice@mirel.test:alice-token").toBase64(),
          QByteArray("alice:alice-token").toBase64(), QByteArray("alice-token"), QByteArray("kovtoken"),
          QByteArray("are you behind the proxy"), QByteArray("yes and it carries this"),
          QByteArray("protocol/httpbind"), QByteArray("mechanism"), QByteArray("alice-password")}) {
        EXPECT_FALSE(sent.contains(secret)) << secret.constData();
        EXPECT_FALSE(received.contains(secret)) << secret.constData();
    }

    // A wrong proxy password: the proxy lets nothing through.
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(SetProxy(*alice, 1, path.Port(), "proxyuser", "wrong"))
        << e2e::Describe(alice->Tree()).toStdString();
    const int before = established();
    EXPECT_FALSE(alice->LogIn(true));
    EXPECT_EQ(established(), before) << proxy.Log().toStdString();
    alice->Kill();

    // No proxy: the login is direct again and succeeds; the proxy sees nothing of it.
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(SetProxy(*alice, 0, 0, QString(), QString()));
    const int size = proxy.Log().size();
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    EXPECT_EQ(proxy.Log().size(), size) << proxy.Log().toStdString();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
}

}  // namespace
