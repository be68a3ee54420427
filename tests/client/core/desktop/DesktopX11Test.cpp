// Global hot keys, the full-screen test and idle time against a private X server.
#include "client/core/desktop/KovDesktopScreen.h"
#include "client/core/desktop/KovHotKey.h"
#include "platform/x11/GlobalHotKey.h"
#include "platform/x11/IdleTime.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>

#include <cstdlib>
#include <cstring>

namespace {

// Runs the desktop functions against a live X server and checks their answers from outside. A
// second connection plays the other program: it grabs keys, writes the window properties that a
// window manager would write, and moves the pointer. Since requests on one connection are only
// queued, the tests force a round trip before asking the code under test. The server's key grabs
// and root window are shared between tests, so the hot key and full-screen tests remove their
// registrations and the active-window property before they end.
const uint32_t kCtrlAlt = win::kModControl | win::kModAlt;

// A second X client, as another program on the same desktop.
class OtherClient
{
public:
    // With null arguments xcb takes the display from the DISPLAY variable and reports no screen
    // number; the root window below is that of the first screen.
    OtherClient() : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_c); }
    xcb_connection_t* c() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t Atom(const char* name)
    {
        // The 0 makes the server create the atom if nobody has used the name yet. The reply is
        // malloc memory that belongs to the caller.
        auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr);
        xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }
    xcb_window_t Window()
    {
        xcb_window_t w = xcb_generate_id(m_c);
        // The window is never mapped; it only has to exist so that properties can be set on it.
        // The server destroys it when the connection closes.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    void Set(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format, const void* data,
             uint32_t count)
    {
        // `count` is in units of `format` bits, so it is bytes for 8 and whole ids for 32. Waiting
        // for a reply afterwards proves that the server has handled the change, so a query over
        // another connection sees it.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));  // round trip
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
};

TEST(DesktopX11, HotKeysRegisterReleaseAndDetectOwners)
{
    // On another Qt platform there is no X connection to grab keys with, so nothing below would
    // mean anything.
    ASSERT_TRUE(QX11Info::isPlatformX11());
    QWidget window;
    EXPECT_TRUE(RegisterGlobalHotKey(&window, 1, kCtrlAlt, 'K'));
    EXPECT_FALSE(RegisterGlobalHotKey(&window, 1, kCtrlAlt, 'L'));  // id in use
    EXPECT_TRUE(UnregisterGlobalHotKey(&window, 1));
    EXPECT_FALSE(UnregisterGlobalHotKey(&window, 1));

    EXPECT_FALSE(IsHotKeyReg(&window, 2, 0, 'K'));
    EXPECT_FALSE(IsHotKeyReg(&window, 2, kCtrlAlt, 0));
    // True means that the combination can be had, not that it is taken: 'K' was released above,
    // while 'J' below gives false as long as the other client holds it.
    EXPECT_TRUE(IsHotKeyReg(&window, 2, kCtrlAlt, 'K'));
    EXPECT_TRUE(RegisterGlobalHotKey(&window, 2, kCtrlAlt, 'K'));  // the test left it free
    EXPECT_TRUE(UnregisterGlobalHotKey(&window, 2));

    OtherClient other;
    // X lets only one client grab a given key and modifiers on a window, so a grab on the root
    // shuts out the whole desktop.
    ASSERT_TRUE(win::GrabHotKey(other.c(), other.root(), kCtrlAlt, 'J'));
    EXPECT_FALSE(IsHotKeyReg(&window, 3, kCtrlAlt, 'J'));
    EXPECT_FALSE(RegisterGlobalHotKey(&window, 3, kCtrlAlt, 'J'));
    ASSERT_TRUE(win::UngrabHotKey(other.c(), other.root(), kCtrlAlt, 'J'));
    EXPECT_TRUE(IsHotKeyReg(&window, 3, kCtrlAlt, 'J'));
}

TEST(DesktopX11, KeyPressOfARegisteredCombinationIsSignalled)
{
    QWidget window;
    ASSERT_TRUE(RegisterGlobalHotKey(&window, 7, kCtrlAlt, 'M'));
    QSignalSpy spy(&KovHotKeyFilter::Instance(), &KovHotKeyFilter::sigHotKeyPressed);
    uint8_t keycode = 0;
    uint16_t mask = 0;
    // The keycode depends on the server's keyboard map, so it is looked up rather than written
    // down.
    ASSERT_TRUE(win::HotKeyToX(QX11Info::connection(), kCtrlAlt, 'M', &keycode, &mask));
    xcb_key_press_event_t event{};
    event.response_type = XCB_KEY_PRESS;
    event.detail = keycode;
    // Lock state arrives in the same field as Ctrl and Alt, so the filter has to match without it.
    // Returning true tells Qt that the event is consumed.
    event.state = mask | XCB_MOD_MASK_LOCK;  // Caps Lock on
    EXPECT_TRUE(KovHotKeyFilter::Instance().nativeEventFilter("xcb_generic_event_t", &event, nullptr));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QWidget*>(), &window);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 7);
    event.state = XCB_MOD_MASK_CONTROL;  // another combination
    EXPECT_FALSE(KovHotKeyFilter::Instance().nativeEventFilter("xcb_generic_event_t", &event, nullptr));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(UnregisterGlobalHotKey(&window, 7));
}

TEST(DesktopX11, WindowInFrontIsFullScreenUnlessDesktop)
{
    OtherClient other;
    const xcb_atom_t active = other.Atom("_NET_ACTIVE_WINDOW");
    xcb_delete_property(other.c(), other.root(), active);
    free(xcb_get_input_focus_reply(other.c(), xcb_get_input_focus(other.c()), nullptr));
    EXPECT_FALSE(IsFullScreenApp());  // nothing in front

    const xcb_window_t front = other.Window();
    other.Set(other.root(), active, XCB_ATOM_WINDOW, 32, &front, 1);
    // WM_CLASS holds two strings, instance and class, each with its zero byte: 5 + 8 = 13 here, 7
    // + 7 = 14 below. The embedded zero rules out strlen.
    other.Set(front, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, "desk\0WorkerW\0", 13);
    EXPECT_FALSE(IsFullScreenApp());
    other.Set(front, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, "player\0Player\0", 14);
    EXPECT_TRUE(IsFullScreenApp());
    const xcb_atom_t desktop = other.Atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    // The class is still Player, so the window type alone turns the answer back to false.
    other.Set(front, other.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, &desktop, 1);
    EXPECT_FALSE(IsFullScreenApp());
    xcb_delete_property(other.c(), other.root(), active);
    free(xcb_get_input_focus_reply(other.c(), xcb_get_input_focus(other.c()), nullptr));
}

TEST(DesktopX11, IdleTimeCountsFromTheLastInput)
{
    // A pointer movement as another program (or the user) would make it; the server's idle
    // counter starts again from it.
    OtherClient other;
    // Taken before the input is sent, so the time since `sent` can only be longer than the real
    // idle time and serves as its upper bound.
    const auto sent = std::chrono::steady_clock::now();
    xcb_test_fake_input(other.c(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, other.root(), 17, 23, 0);
    free(xcb_get_input_focus_reply(other.c(), xcb_get_input_focus(other.c()), nullptr));  // round trip
    const auto sinceInput = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent)
            .count();
    };
    uint64_t idle = 0;
    ASSERT_TRUE(win::UserIdleMilliseconds(&idle));
    // Never more than the time since that input (the server counts in whole milliseconds).
    EXPECT_LE(idle, static_cast<uint64_t>(sinceInput() + 2));
    // Without further input it grows: a whole second shows in the seconds the program reads.
    ASSERT_TRUE(mireltest::WaitFor([] { return GetIdleSeconds() >= 1; }, 20000));
    ASSERT_TRUE(win::UserIdleMilliseconds(&idle));
    EXPECT_GE(idle, 1000u);
    EXPECT_LE(idle, static_cast<uint64_t>(sinceInput() + 2));
}

TEST(DesktopX11, ToolbarRegistration)
{
    QWidget window;
    EXPECT_TRUE(RegisterAppBar(&window));
}

}  // namespace
