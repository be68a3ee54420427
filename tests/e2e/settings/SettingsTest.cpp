// alice opens the system settings from the main panel of the real program, changes a local and a
// server-side setting and saves them; after the program restarts and she logs in again the
// dialog shows both kept. On the login page she sets an HTTP proxy (tinyproxy with Basic
// authentication) in the network dialog: the authentication request then goes through it, with a
// wrong proxy password nothing passes, and back to "no proxy" the login is direct again. Read as a
// screen reader reads the windows.
#include "tests/e2e/TwoPeople.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <algorithm>

namespace {

using e2e::Node;
using e2e::Person;
using e2e::U;

class Settings : public e2e::TwoPeople
{
protected:
    // The first node of the window titled `title` that matches.
    static Node InWindow(const Person& who, const Node& window, const std::function<bool(const Node&)>& match,
                         int ms = 5000)
    {
        return who.WaitNode([&](const Node& n) { return n.windowIndex == window.windowIndex && match(n); },
                            ms);
    }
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

// The chat service's own connection does not pass an HTTP proxy yet, so the login as a whole
// ends on the login page; what the dialog decides is the road of the authentication request.
TEST_F(Settings, TheAuthenticationRequestGoesThroughTheProxyOfTheNetworkDialog)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("proxyuser", "proxy-secret"));
    const auto established = [&] { return proxy.Log().count("Established connection"); };

    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(SetProxy(*alice, 1, proxy.Port(), "proxyuser", "proxy-secret"))
        << e2e::Describe(alice->Tree()).toStdString();
    alice->LogIn();
    EXPECT_TRUE(mireltest::WaitFor([&] { return proxy.Log().contains("CONNECT 127.0.0.1:"); }, 5000))
        << proxy.Log().toStdString();
    EXPECT_GE(established(), 1) << proxy.Log().toStdString();
    alice->Kill();

    // A wrong proxy password: the proxy lets nothing through.
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(SetProxy(*alice, 1, proxy.Port(), "proxyuser", "wrong"))
        << e2e::Describe(alice->Tree()).toStdString();
    const int before = established();
    EXPECT_FALSE(alice->LogIn());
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
