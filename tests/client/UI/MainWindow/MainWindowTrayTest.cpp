// The tray icon of the main window on a desktop with a tray: a StatusNotifier host (this test's
// own, on a private session bus) takes the window's item, hears of every new picture while events
// wait and flash, and a click on the item opens the pending event. The test prints which host
// the tray used.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/MainWindow/NoticeListWidget.h"
#include "client/logic/Notify/PendingEvents.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/MainWindow/FakeTrayHost.h"
#include "tests/client/logic/fakes/FakeNoticeEnvironment.h"
#include "tests/client/logic/fakes/FakeSoundPlayer.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTimer>
#include <QtWidgets/QSystemTrayIcon>

#include <iostream>
#include "tests/client/UI/MainWindow/MainWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(mwtest::InstallWindowServices);

CMessage FromPeer(const QString& id, const QString& peer)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_eType = MessageKind_OneToOne;
    m.m_fromMessagePartner = CMessagePartner(peer, Partner_User);
    return m;
}

TEST(MainWindowTray, StatusNotifierHostShowsAndOpensThePendingEvents)
{
#if defined(__SANITIZE_THREAD__)
    // The test's own host runs its bus connection on a thread of its own beside the item's
    // connection on the GUI thread; the reports lie wholly in libdbus's string buffers
    // (_dbus_string_copy_len on both sides, no frame of ours or of Qt), which libdbus hands over
    // under its own locking, not instrumented for ThreadSanitizer.
    GTEST_SKIP() << "libdbus's own buffers, shared by the test's host and the tray item, are invisible to "
                    "ThreadSanitizer";
#endif
    traytest::FakeTrayHost host;
    ASSERT_TRUE(host.start()) << "no session bus for the tray host";
    mwtest::FakeServices services;
    fakes::FakeNoticeEnvironment env;
    env.addFriend("200", "Ann", QString());
    fakes::FakeSoundPlayer player;  // recorded, not played: the sound player has a suite of its own

    // The window's tray icon is the first of the process: Qt picks the StatusNotifier item since
    // a host is registered.
    KOVXU::KovMainWindow window;
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_TRUE(mireltest::WaitFor([&host] { return !host.itemService().isEmpty(); }));
    std::cout << "tray host used: StatusNotifier (item " << host.itemService().toStdString() << ")"
              << std::endl;
    RecordProperty("tray_host", "StatusNotifier");

    KOVXU::MainWindowNotices* notices = window.notices();
    notices->events()->sound.setPlayer(&player);
    notices->onLoginSucceeded();
    notices->events()->onRecvIMMessage(FromPeer("m1", "200"));
    notices->events()->onRecvIMMessage(FromPeer("m2", "300"));
    ASSERT_TRUE(notices->events()->flashTimer->isActive());
    // The host hears of the new picture and of the flashing (picture, blank, picture ...).
    const int before = host.newIcons();
    ASSERT_TRUE(mireltest::WaitFor([&] { return host.newIcons() >= before + 2; }));

    // A click on the item opens the newest event; the window stays hidden.
    window.hide();
    host.activate(10, 10);
    ASSERT_TRUE(mireltest::WaitFor([&] { return notices->events()->m_msgBoxList.size() == 1; }));
    EXPECT_EQ(notices->events()->m_msgBoxList.first().m_strId, QStringLiteral("200"));
    EXPECT_FALSE(window.isVisible());
    host.activate(10, 10);
    ASSERT_TRUE(mireltest::WaitFor([&] { return notices->events()->m_msgBoxList.isEmpty(); }));
    EXPECT_FALSE(notices->events()->flashTimer->isActive());
    // With nothing waiting a click brings the main window.
    host.activate(10, 10);
    EXPECT_TRUE(mireltest::WaitFor([&window] { return window.isVisible(); }));
}

}  // namespace
