// The two global hot keys of the main panel under a private X server: the stored defaults are
// grabbed when the main panel shows, a press made by xdotool (another program on the desktop)
// reaches the window, "无" releases a key and a new combination replaces the old one.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/core/desktop/KovHotKey.h"
#include "platform/x11/GlobalHotKey.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/FakePanelServices.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QProcess>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

namespace {

using KOVXU::KovMainWindow;

// Presses the combination as another client of the X server does (xdotool's key command).
bool Press(const char* keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}) ==
           0;
}

// The ids the window heard, in order, as the program's application object passes them on.
QList<int> PressesOf(KovMainWindow& w, QList<int>& heard)
{
    QObject::connect(&KovHotKeyFilter::Instance(), &KovHotKeyFilter::sigHotKeyCombination, &w,
                     [&w, &heard](QWidget* window, int id, uint modifiers, uint key) {
                         if (window != &w)
                             return;
                         heard << id;
                         w.slot_HotKeytoggle(id, modifiers, key);
                     });
    return heard;
}

TEST(MainPanelHotKeys, DefaultsAreGrabbedAndAnswerARealPress)
{
    ASSERT_TRUE(QX11Info::isPlatformX11());
    mwtest::FakeServices services;
    uitest::FakePanelServices session;  // no stored combination: the defaults apply
    KovMainWindow w;
    QList<int> heard;
    PressesOf(w, heard);
    QSignalSpy back(&w, &KovMainWindow::signalSetHotKeyBackToSys);

    w.outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
    // Another program can no longer take the combination: the window holds it.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    EXPECT_FALSE(win::GrabHotKey(other, root, win::kModControl | win::kModAlt, 'Z'));
    xcb_disconnect(other);

    w.hide();
    ASSERT_TRUE(Press("ctrl+alt+z"));
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::processEvents();
        return back.count() == 1;
    }));
    EXPECT_EQ(heard, QList<int>{2000});
    EXPECT_EQ(back.at(0).at(0).toInt(), 2000);
    EXPECT_TRUE(w.isVisible());

    // "无" releases the message key; the feeds key still answers (online: the broadcast window,
    // which the program does not have yet, so nothing opens) and reports its id back.
    w.slot_setHotKey(2000, QStringLiteral("无"));
    ASSERT_TRUE(Press("ctrl+alt+z"));
    ASSERT_TRUE(Press("ctrl+alt+t"));
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::processEvents();
        return back.count() == 2;
    }));
    EXPECT_EQ(heard, (QList<int>{2000, 4000}));  // the released key's press went elsewhere

    // A new combination replaces the old one; setting it twice leaves one registration.
    w.slot_setHotKey(4000, QStringLiteral("Ctrl+Shift+F5"));
    w.slot_setHotKey(4000, QStringLiteral("Ctrl+Shift+F5"));
    ASSERT_TRUE(Press("ctrl+alt+t"));
    ASSERT_TRUE(Press("ctrl+shift+F5"));
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::processEvents();
        return back.count() == 3;
    }));
    EXPECT_EQ(heard, (QList<int>{2000, 4000, 4000}));
    EXPECT_FALSE(UnregisterGlobalHotKey(&w, 2000));  // released above
}

}  // namespace
