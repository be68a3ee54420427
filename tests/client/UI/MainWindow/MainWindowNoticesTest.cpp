// The main window's side of the pending events: the message box popup with its entries and
// buttons, the tray picture and its flashing on the window's tray icon, the message box shown by
// the tray, a tray double-click opening the first event, the friend-online toast, the feed button
// and the sound player.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainWindowNotices.h"
#include "client/UI/MainWindow/NoticeListWidget.h"
#include "client/UI/MainWindow/NoticeSoundPlayer.h"
#include "client/logic/Notify/PendingEvents.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/logic/fakes/FakeNoticeEnvironment.h"
#include "tests/client/logic/fakes/FakeSoundPlayer.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTimer>
#include <QtMultimedia/QSoundEffect>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include "tests/client/UI/MainWindow/MainWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(mwtest::InstallWindowServices);

using KOVXU::KovMainWindow;
using KOVXU::NoticeListWidget;

CMessage FromPeer(const QString& id, const QString& peer)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_eType = MessageKind_OneToOne;
    m.m_fromMessagePartner = CMessagePartner(peer, Partner_User);
    return m;
}

TEST(NoticeListWidget, EntriesCountsAndButtons)
{
    NoticeListWidget box;
    EXPECT_EQ(box.title(), QStringLiteral("消息盒子(0)"));
    box.InsertNoticeItem({"200", "<b>Ann</b>", "", "1", 0});
    box.InsertNoticeItem({"g1", "Team", "", "1", 1});
    box.InsertNoticeItem({"200", "<b>Ann</b>", "", "1", 0});  // same id and type: updated
    EXPECT_EQ(box.itemCount(), 2);
    EXPECT_EQ(box.title(), QStringLiteral("消息盒子(2)"));
    box.SetMsgNum("200", "3", 0);
    EXPECT_EQ(box.entryText("200", 0),
              IsolatePeerText(QStringLiteral("<b>Ann</b>")) + QStringLiteral("(3条)"));
    EXPECT_EQ(box.list()->item(0)->text(), IsolatePeerText(QStringLiteral("Team")));  // the newest at the top

    QSignalSpy popUp(&box, &NoticeListWidget::signalMsgBoxPopUp);
    box.show();
    emit box.list()->itemDoubleClicked(box.list()->item(1));
    ASSERT_EQ(popUp.size(), 1);
    EXPECT_EQ(popUp.at(0).at(0).toString(), QStringLiteral("200"));
    EXPECT_EQ(popUp.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.itemCount(), 1);

    QSignalSpy openAll(&box, &NoticeListWidget::signalOpenAll);
    QSignalSpy cancel(&box, &NoticeListWidget::signalCancelFlicker);
    box.cancelButton()->click();
    EXPECT_EQ(cancel.size(), 1);
    box.openAllButton()->click();
    ASSERT_EQ(openAll.size(), 1);
    EXPECT_EQ(openAll.at(0).at(0).toInt(), 1);
    EXPECT_EQ(box.itemCount(), 0);
}

class NoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KOVXU::ScreenInfo::setProvider([] { return QRect(0, 0, 1280, 984); });
        window = std::make_unique<KovMainWindow>();
        notices = window->notices();
        notices->setTrayGeometrySource([this] { return tray; });
        notices->setCursorSource([this] { return cursor; });
        // The sounds are recorded here; the player of the program has a test of its own.
        notices->events()->sound.setPlayer(&player);
        env.addFriend("200", "Ann", QString());
    }
    void TearDown() override
    {
        window.reset();
        KOVXU::ScreenInfo::setProvider({});
    }

    mwtest::FakeServices services;
    fakes::FakeNoticeEnvironment env;
    fakes::FakeSoundPlayer player;
    std::unique_ptr<KovMainWindow> window;
    KOVXU::MainWindowNotices* notices = nullptr;
    QRect tray{1200, 990, 24, 24};
    QPoint cursor{10, 10};
};

TEST_F(NoticesTest, TrayFollowsTheEventsAfterTheLogin)
{
    // Before the first login there is no message box.
    EXPECT_EQ(notices->messageBox(), nullptr);
    const qint64 before = window->trayIcon->icon().cacheKey();

    notices->onLoginSucceeded();
    ASSERT_NE(notices->messageBox(), nullptr);
    notices->events()->onRecvIMMessage(FromPeer("m2", "300"));
    EXPECT_EQ(player.played.size(), 1);
    const QIcon head = window->trayIcon->icon();
    EXPECT_NE(head.cacheKey(), before);
    EXPECT_FALSE(head.isNull());  // the default head stands in for a missing picture
    EXPECT_TRUE(notices->events()->flashTimer->isActive());
    EXPECT_EQ(notices->messageBox()->itemCount(), 1);

    // One flashing step blanks the icon, the next one shows the picture again.
    notices->events()->sl_trayScintillate();
    const QImage blank = window->trayIcon->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(qAlpha(blank.pixel(8, 8)), 0);
    notices->events()->sl_trayScintillate();
    EXPECT_EQ(window->trayIcon->icon().cacheKey(), window->trayIconImage.cacheKey());

    // A double-click on the tray opens the event and leaves the main window hidden.
    window->hide();
    window->iconIsActived(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(notices->events()->m_msgBoxList.isEmpty() ||
                notices->events()->m_msgBoxList.first().m_strId != QStringLiteral("300"));
    EXPECT_EQ(notices->messageBox()->entryText("300", 0), QString());
    // The next one, with nothing waiting, shows the main window.
    while (!notices->events()->m_msgBoxList.isEmpty())
        window->iconIsActived(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(window->isVisible());
    window->iconIsActived(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(notices->events()->flashTimer->isActive());
}

TEST_F(NoticesTest, MessageBoxShowsWhileTheMouseRestsOnTheTray)
{
    notices->onLoginSucceeded();
    NoticeListWidget* box = notices->messageBox();
    cursor = QPoint(1210, 1000);
    notices->Slot_ShowMessageBox();
    EXPECT_FALSE(box->isVisible());  // no entry yet
    notices->events()->onRecvIMMessage(FromPeer("m1", "200"));
    notices->Slot_ShowMessageBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->pos(), QPoint(1200 - box->width() / 2, 983 - box->height()));
    cursor = QPoint(100, 100);
    notices->Slot_ShowMessageBox();
    EXPECT_FALSE(box->isVisible());
    // The window's 500 ms poll drives it.
    cursor = QPoint(1210, 1000);
    EXPECT_TRUE(mireltest::WaitFor([box] { return box->isVisible(); }));
}

TEST_F(NoticesTest, FriendOnlineToastAtTheBottomRight)
{
    notices->events()->slot_friendOnlineNotify("s1", "200", "A<b>", QString());
    ASSERT_TRUE(window->onlineTipsDlg);
    KOVXU::OnlineTipsDlg* toast = window->onlineTipsDlg;
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->pos(), QPoint(1279 - toast->width(), 983 - toast->height()));
}

TEST_F(NoticesTest, FeedButtonPicture)
{
    const qint64 before = window->toolButtonGuangbo->icon().cacheKey();
    notices->events()->slot_RecvFeed(true);
    EXPECT_NE(window->toolButtonGuangbo->icon().cacheKey(), before);
    EXPECT_FALSE(window->toolButtonGuangbo->icon().isNull());
}

TEST(NoticeSoundPlayer, PlaysTheFileThroughASoundEffect)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("x.wav");
    KOVXU::NoticeSoundPlayer player;
    player.play(path);
    player.play(path);
    ASSERT_NE(player.effect(path), nullptr);
    EXPECT_EQ(player.effect(path)->source(), QUrl::fromLocalFile(path));
}

}  // namespace
