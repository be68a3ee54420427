// The main window under a private X server with a real window manager (openbox): the window
// manager moves the frameless window when it is dragged by its body, staying on top reaches the
// window manager as the window's above state, and docking at the top edge slides the window up
// when the pointer leaves and back when it enters, on top meanwhile.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/core/desktop/KovWindowLayer.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/common/TestSupport.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include "tests/client/UI/MainWindow/MainWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(mwtest::InstallWindowServices);

class X11
{
public:
    X11() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~X11() { xcb_disconnect(m_c); }
    bool ok() const { return xcb_connection_has_error(m_c) == 0; }

    xcb_atom_t atom(const char* name)
    {
        auto* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    // The atoms (or windows) of a property, empty when it is missing.
    std::basic_string<uint32_t> values(xcb_window_t window, const char* property, xcb_atom_t type)
    {
        auto* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(property), type, 0, 256), nullptr);
        std::basic_string<uint32_t> out;
        if (reply) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            out.assign(data, size_t(xcb_get_property_value_length(reply)) / 4);
            std::free(reply);
        }
        return out;
    }
    bool hasState(xcb_window_t window, const char* state)
    {
        return values(window, "_NET_WM_STATE", XCB_ATOM_ATOM).find(atom(state)) !=
               std::basic_string<uint32_t>::npos;
    }
    // Pointer moves and button presses as a mouse would send them.
    void pointerTo(QPoint p)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(p.x()),
                            int16_t(p.y()), 0);
        sync();
    }
    void button(bool press)
    {
        xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root(),
                            0, 0, 0);
        sync();
    }
    // True once another client (the window manager moving a window) holds the pointer.
    bool pointerGrabbedElsewhere()
    {
        auto* reply = xcb_grab_pointer_reply(
            m_c,
            xcb_grab_pointer(m_c, 0, root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                             XCB_CURRENT_TIME),
            nullptr);
        const bool elsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            xcb_ungrab_pointer(m_c, XCB_CURRENT_TIME);
        std::free(reply);
        sync();
        return elsewhere;
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_connection_t* m_c;
};

class UnderWindowManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok());
        // The wrapper (tests/run-under-xvfb-wm) started the window manager before this program.
        ASSERT_FALSE(x.values(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty());
        ASSERT_NE(x.values(x.root(), "_NET_SUPPORTED", XCB_ATOM_ATOM).find(x.atom("_NET_WM_MOVERESIZE")),
                  std::basic_string<uint32_t>::npos);
    }
    // Shows the window and waits until the window manager has taken it.
    void showManaged(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(mireltest::WaitFor(
            [&] { return !x.values(w.winId(), "WM_STATE", x.atom("WM_STATE")).empty(); }, 10000));
    }

    X11 x;
    mwtest::FakeServices services;
};

TEST_F(UnderWindowManager, DraggingTheBodyLetsTheWindowManagerMoveIt)
{
    KOVXU::KovMainWindow w;
    showManaged(w);
    w.move(200, 100);
    ASSERT_TRUE(mireltest::WaitFor([&] { return w.frameGeometry().topLeft() == QPoint(200, 100); }));
    const QPoint start = w.frameGeometry().topLeft();
    x.pointerTo(start + QPoint(150, 150));
    ASSERT_TRUE(mireltest::WaitFor([&] { return QCursor::pos() == start + QPoint(150, 150); }));
    struct Presses : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++count;
            return false;
        }
    } presses;
    w.installEventFilter(&presses);
    // Under this window manager a click may first only activate the window: the drag is tried
    // until a press reaches the window and the window follows the pointer.
    QPoint moved;
    for (int attempt = 0; attempt < 3 && moved.isNull(); ++attempt) {
        const QPoint from = w.frameGeometry().topLeft();
        x.pointerTo(from + QPoint(150, 150));
        const int before = presses.count;
        x.button(true);
        if (!mireltest::WaitFor([&] { return presses.count > before; }, 2000)) {
            x.button(false);
            continue;
        }
        for (int step = 1; step <= 6; ++step) {
            x.pointerTo(from + QPoint(150 + 10 * step, 150 + 5 * step));
            mireltest::WaitFor([] { return false; }, 30);  // lets the window manager follow each step
        }
        x.button(false);
        // The window manager follows the pointer from the moment it took the move over, which may
        // be after the first step: the window moves with the pointer, most of the way.
        mireltest::WaitFor(
            [&] {
                moved = w.frameGeometry().topLeft() - from;
                return moved.x() >= 40 && moved.x() <= 60 && moved.x() == 2 * moved.y();
            },
            2000);
    }
    EXPECT_TRUE(moved.x() >= 40 && moved.x() <= 60 && moved.x() == 2 * moved.y())
        << moved.x() << "," << moved.y();
}

TEST_F(UnderWindowManager, StayingOnTopReachesTheWindowManager)
{
    KOVXU::KovMainWindow w;
    showManaged(w);
    EXPECT_FALSE(x.hasState(w.winId(), "_NET_WM_STATE_ABOVE"));
    const WId id = w.winId();
    SetWindowTopmost(&w, true);
    EXPECT_TRUE(mireltest::WaitFor([&] { return x.hasState(id, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_EQ(w.winId(), id);  // the native window stays the same
    // Hidden to the tray and shown again, it is still on top.
    w.hide();
    ASSERT_TRUE(mireltest::WaitFor([&] {
        const auto state = x.values(id, "WM_STATE", x.atom("WM_STATE"));
        return state.empty() || state[0] == 0;  // withdrawn
    }));
    showManaged(w);
    EXPECT_TRUE(mireltest::WaitFor([&] { return x.hasState(id, "_NET_WM_STATE_ABOVE"); }));
    SetWindowTopmost(&w, false);
    EXPECT_TRUE(mireltest::WaitFor([&] { return !x.hasState(id, "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(UnderWindowManager, DockedWindowSlidesUpAndBack)
{
    services.values[KOVXU::kUserScope]["AutoHideOnDockSide"] = 1;
    services.values[KOVXU::kUserScope]["AlwaysOnFront"] = 0;
    KOVXU::KovMainWindow w;
    w.outStackedWidget->setCurrentIndex(KOVXU::KovMainWindow::kMainPanel);
    x.pointerTo(QPoint(1000, 900));
    showManaged(w);
    w.setGeometry(300, -3, 293, 600);
    ASSERT_TRUE(mireltest::WaitFor([&] { return w.frameGeometry().top() == -3; }));
    // In and out again: the leave slides it up, 8 pixels stay, and it stays on top meanwhile.
    x.pointerTo(QPoint(400, 200));
    ASSERT_TRUE(mireltest::WaitFor([&] { return w.underMouse(); }));
    // (Under a loaded machine the window manager may leave the window a few slide steps short of
    // the end; the exact end place is checked without a window manager.)
    x.pointerTo(QPoint(1000, 900));
    EXPECT_TRUE(mireltest::WaitFor([&] { return w.animationIdle && w.frameGeometry().top() < -500; }))
        << w.frameGeometry().top();
    EXPECT_GE(w.frameGeometry().top(), 8 - 600);
    EXPECT_TRUE(w.topmostWhileDocked);
    EXPECT_TRUE(mireltest::WaitFor([&] { return x.hasState(w.winId(), "_NET_WM_STATE_ABOVE"); }));
    // The pointer on the visible strip brings it back to the top edge.
    x.pointerTo(QPoint(400, 3));
    EXPECT_TRUE(mireltest::WaitFor([&] { return w.animationIdle && w.frameGeometry().top() == 0; }))
        << w.frameGeometry().top();
    // Leaving at y = 0 slides it up again.
    x.pointerTo(QPoint(1000, 900));
    EXPECT_TRUE(mireltest::WaitFor([&] { return w.animationIdle && w.frameGeometry().top() < -500; }))
        << w.frameGeometry().top();
}

}  // namespace
