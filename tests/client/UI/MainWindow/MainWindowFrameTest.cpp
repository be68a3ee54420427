// The main window as a frame: the close policy with its dialog, quitting with open chats, the
// start position and its write-back, the size rule of the two sides, following the work area,
// docking at the top edge, the first-login companions, the custom status text and the busy
// status while another application runs full screen.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Dialog/InstructionForWin7.h"
#include "client/UI/Dialog/NewCharacteristicsDlg.h"
#include "client/UI/Dialog/QuitOrMinDlg.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/core/desktop/KovWindowLayer.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

#include <memory>

namespace {

using KOVXU::KovMainWindow;
using KOVXU::kUserScope;

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KOVXU::ScreenInfo::setProvider([this] { return area; });
    }
    void TearDown() override { KOVXU::ScreenInfo::setProvider({}); }

    QRect area{0, 0, 1280, 984};
    mwtest::FakeServices services;
};

TEST_F(FrameTest, ClosePolicyWithoutTheDialog)
{
    struct Case
    {
        int policy;
        bool quits;
    };
    // An exit policy other than 0 or 1 acts as quit.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{5, true}}) {
        services.calls.clear();
        services.values[kUserScope]["CloseMainWindowTipsOption"] = 0;
        services.values[kUserScope]["MirelExitPolicyOnCloseMainGui"] = c.policy;
        KovMainWindow w;
        w.show();
        // (A dialog would wait for an answer here and the suite would time out.)
        w.on_workAreaButtonGroup_clicked(2);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(services.calls.contains("quit"), c.quits) << c.policy;
    }
}

TEST_F(FrameTest, CloseChoiceIsAppliedAndStored)
{
    struct Case
    {
        int policy;          // stored before the close
        bool quit;           // the user picks quit
        bool noRemind;       // ticks "不再提醒"
        const char* button;  // the button pressed
        bool preselectQuit;  // the dialog opened with quit selected
        int tips;            // stored tips option afterwards (-100: never written)
        int policyAfter;
        bool hidden;
        bool quits;
    };
    const Case cases[] = {
        {1, false, false, "pushButtonOk", true, -100, 0, true, false},       // minimise, ask again next time
        {0, true, true, "pushButtonOk", false, 0, 1, true, true},            // quit, never ask again
        {0, false, true, "pushButtonOk", false, 0, 0, true, false},          // minimise, never ask again
        {1, false, false, "pushButtonCancel", true, -100, 1, false, false},  // cancelled: nothing changes
        {7, false, false, "pushButtonCancel", true, -100, 7, false, false},
    };
    for (const Case& c : cases) {
        services.values[kUserScope].clear();
        services.values[kUserScope]["MirelExitPolicyOnCloseMainGui"] = c.policy;
        services.calls.clear();
        KovMainWindow w;
        w.show();
        bool preselectedQuit = false;
        uitest::WhenModalShows([&](QDialog* box) {
            auto* dialog = qobject_cast<KOVXU::QuitOrMinDlg*>(box);
            ASSERT_NE(dialog, nullptr);
            preselectedQuit = dialog->radioButtonQuit->isChecked();
            (c.quit ? dialog->radioButtonQuit : dialog->radioButtonMin)->setChecked(true);
            dialog->checkBox->setChecked(c.noRemind);
            QTest::mouseClick(box->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        w.on_workAreaButtonGroup_clicked(2);
        EXPECT_EQ(preselectedQuit, c.preselectQuit) << c.policy;
        EXPECT_EQ(services.user("CloseMainWindowTipsOption"), c.tips) << c.policy;
        EXPECT_EQ(services.user("MirelExitPolicyOnCloseMainGui"), c.policyAfter) << c.policy;
        EXPECT_EQ(w.isHidden(), c.hidden) << c.policy;
        EXPECT_EQ(services.calls.contains("quit"), c.quits) << c.policy;
        EXPECT_TRUE(w.findChildren<KOVXU::QuitOrMinDlg*>().isEmpty());
    }
}

TEST_F(FrameTest, WithoutATrayMinimisingGoesToTheTaskBar)
{
    services.tray = false;
    // The title's minimise button, the close policy without a dialog, and the dialog's choice.
    for (int way = 0; way < 3; ++way) {
        services.values[kUserScope].clear();
        services.values[kUserScope]["CloseMainWindowTipsOption"] = way == 2 ? 1 : 0;
        services.calls.clear();
        KovMainWindow w;
        w.show();
        QString choice;
        if (way == 2)
            uitest::WhenModalShows([&](QDialog* box) {
                auto* dialog = qobject_cast<KOVXU::QuitOrMinDlg*>(box);
                ASSERT_NE(dialog, nullptr);
                choice = dialog->radioButtonMin->text();
                // Minimising is the choice offered first.
                EXPECT_TRUE(dialog->radioButtonMin->isChecked());
                QTest::mouseClick(box->findChild<QPushButton*>("pushButtonOk"), Qt::LeftButton);
            });
        w.on_workAreaButtonGroup_clicked(way == 0 ? 0 : 2);
        EXPECT_TRUE(w.isVisible()) << way;
        EXPECT_TRUE(w.isMinimized()) << way;
        EXPECT_FALSE(services.calls.contains("quit")) << way;
        if (way == 2) {
            EXPECT_EQ(choice, QString::fromUtf8("最小化到任务栏，不退出程序"));
            EXPECT_EQ(services.user("MirelExitPolicyOnCloseMainGui"), 0);
        }
    }
}

TEST_F(FrameTest, TitleButtonsOfBothSides)
{
    KovMainWindow w;
    services.calls.clear();
    w.show();
    w.on_loginTitleButtonGroup_clicked(1);
    EXPECT_TRUE(w.isVisible());
    w.on_loginTitleButtonGroup_clicked(0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(services.calls.isEmpty());
    w.show();
    // The login side's close quits without asking.
    // (A dialog would wait for an answer here and the suite would time out.)
    w.on_loginTitleButtonGroup_clicked(2);
    EXPECT_EQ(services.calls, (QStringList{"trim", "logout", "closeAll", "closeMini", "quit"}));
    w.show();
    w.on_workAreaButtonGroup_clicked(0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FrameTest, QuittingWithOpenChatsAsksFirst)
{
    for (const char* answer : {"pushButtonCancel", "pushButtonOk"}) {
        services.calls.clear();
        KovMainWindow w;
        // Two chat windows opened from the friend list (they delete themselves when closed).
        w.friendsListWidget->AddChatDlg(QStringLiteral("alice"), new KOVXU::KovChatDlg(nullptr));
        w.friendsListWidget->AddChatDlg(QStringLiteral("bob"), new KOVXU::KovChatDlg(nullptr));
        w.show();
        QString question;
        uitest::WhenModalShows([&](QDialog* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text().contains(QString::fromUtf8("会话窗口")))
                    question = label->text();
            QTest::mouseClick(box->findChild<QPushButton*>(answer), Qt::LeftButton);
        });
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(question, QString::fromUtf8("您还有会话窗口未关闭，确认要退出Mirel？"));
        const bool quit = std::string(answer) == "pushButtonOk";
        EXPECT_EQ(w.isVisible(), !quit);
        EXPECT_EQ(w.friendsListWidget->hasOpenChatDlg(), !quit);
        EXPECT_EQ(services.calls.contains("quit"), quit);
    }
}

TEST_F(FrameTest, StartPositionIsStoredAndWrittenBack)
{
    {
        // Nothing stored: the default place is stored at once.
        KovMainWindow w;
        EXPECT_EQ(w.pos(), QPoint(930, 20));
        EXPECT_FALSE(w.positionRestored);
        EXPECT_EQ(services.storedX, 930);
        EXPECT_EQ(services.storedY, 20);
        EXPECT_GE(services.writes, 1);
    }
    services.storedX = 400;
    services.storedY = 100;
    services.calls.clear();
    KovMainWindow w;
    EXPECT_EQ(w.pos(), QPoint(410, 110));
    EXPECT_TRUE(w.positionRestored);
    EXPECT_EQ(services.storedX, 410);
    // Moving the window does not change what is stored; a clean exit puts the read values back.
    w.move(600, 300);
    w.show();
    w.close();
    EXPECT_EQ(services.storedX, 400);
    EXPECT_EQ(services.storedY, 100);
}

TEST_F(FrameTest, SizeRuleOfTheTwoSidesMakesOneGrip)
{
    area = QRect(0, 0, 1024, 560);
    KovMainWindow w;
    // First sized to 292 x 520, then held by the login side's limits.
    EXPECT_EQ(w.size(), QSize(293, 600));
    EXPECT_EQ(w.minimumSize(), QSize(293, 600));
    EXPECT_EQ(w.maximumSize(), QSize(293, 600));
    for (int round = 0; round < 2; ++round) {
        w.outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
        EXPECT_EQ(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        EXPECT_EQ(w.minimumSize(), QSize(0, 0));
        // One grip row below the panel and one grip at the end of the bottom bar, however often
        // the panel comes back.
        EXPECT_EQ(w.findChildren<QStatusBar*>().size(), 2);
        ASSERT_NE(w.resizeGripCorner(), nullptr);
        EXPECT_EQ(w.resizeGripCorner()->parentWidget(), w.bottomWidget);
        const int last = w.hBottomWidgetLayout_0->count() - 1;
        EXPECT_EQ(w.hBottomWidgetLayout_0->itemAt(last)->widget(), w.resizeGripCorner());
        EXPECT_EQ(w.resizeGripBar()->height(), 20);
        w.outStackedWidget->setCurrentIndex(KovMainWindow::kLoginPage);
        EXPECT_EQ(w.maximumSize(), QSize(293, 600));
    }
}

TEST_F(FrameTest, FollowsTheWorkArea)
{
    KovMainWindow w;
    w.outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
    w.setGeometry(QRect(area.right() - 30 - 292, 100, 293, 600));
    area = QRect(0, 0, 1600, 984);
    w.onDesktopWorkAreaResized(0);
    EXPECT_EQ(area.right() - w.geometry().right(), 31);  // x = right - width - 30
    EXPECT_EQ(w.workArea, area);
    w.setMinimumHeight(400);
    w.setGeometry(QRect(100, 200, 293, 700));
    area = QRect(0, 0, 1024, 700);
    w.onDesktopWorkAreaResized(0);
    EXPECT_EQ(w.geometry(), QRect(100, 200, 293, 400));
    area = QRect(0, 0, 1024, 500);
    w.onDesktopWorkAreaResized(0);
    EXPECT_EQ(w.geometry(), QRect(100, 100, 293, 400));
}

TEST_F(FrameTest, DocksAtTheTopEdge)
{
    services.values[kUserScope]["AutoHideOnDockSide"] = 1;
    services.values[kUserScope]["AlwaysOnFront"] = 0;
    KovMainWindow w;
    w.outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
    w.show();
    w.setGeometry(QRect(500, -3, 293, 600));
    QCursor::setPos(50, 700);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_FALSE(w.animationIdle);
    ASSERT_TRUE(mireltest::WaitFor([&] { return w.animationIdle; }));
    EXPECT_EQ(w.frameGeometry().top(), 8 - 600);
    EXPECT_TRUE(IsWindowTopmost(&w));
    EXPECT_TRUE(w.topmostWhileDocked);

    QCursor::setPos(600, 2);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&w, &enter);
    ASSERT_TRUE(mireltest::WaitFor([&] { return w.animationIdle; }));
    EXPECT_EQ(w.frameGeometry().top(), 0);

    // Dragged down: the next leave gives the on-top state back.
    w.move(500, 50);
    QCursor::setPos(50, 900);
    QApplication::sendEvent(&w, &leave);
    EXPECT_TRUE(w.animationIdle);
    EXPECT_FALSE(IsWindowTopmost(&w));
    EXPECT_FALSE(w.topmostWhileDocked);
    EXPECT_EQ(w.frameGeometry().top(), 50);
}

TEST_F(FrameTest, PressOnTheAddressBookDoesNotMoveTheWindow)
{
    KovMainWindow w;
    w.outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
    w.mianStackedWidget->setCurrentIndex(2);
    w.resize(293, 600);
    w.show();
    const QPoint start = w.pos();
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    QTest::mouseMove(&w, QPoint(160, 260));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(160, 260));
    EXPECT_EQ(w.pos(), start);
    // Elsewhere the window follows the mouse (no window manager moves it offscreen).
    w.mianStackedWidget->setCurrentIndex(0);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 20), w.mapToGlobal(QPoint(100, 20)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent move(QEvent::MouseMove, QPoint(140, 50), w.mapToGlobal(QPoint(140, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    EXPECT_EQ(w.pos(), start + QPoint(40, 30));
}

TEST_F(FrameTest, FirstLoginOpensOneOfEachCompanion)
{
    for (const bool windows7 : {false, true}) {
        services.windows7 = windows7;
        KovMainWindow w;
        w.onFirstLogin();
        ASSERT_NE(w.newCharacteristicsDlg, nullptr);
        EXPECT_TRUE(w.newCharacteristicsDlg->isVisible());
        EXPECT_EQ(w.win7AssistantDlg != nullptr, windows7);
        // A second event brings the open windows back instead of opening others.
        QPointer<QWidget> slides = static_cast<QWidget*>(w.newCharacteristicsDlg);
        QPointer<QWidget> assistant = static_cast<QWidget*>(w.win7AssistantDlg);
        slides->hide();
        if (assistant)
            assistant->hide();
        w.onFirstLogin();
        EXPECT_EQ(static_cast<QWidget*>(w.newCharacteristicsDlg), slides.data());
        EXPECT_TRUE(slides->isVisible());
        if (windows7) {
            EXPECT_EQ(static_cast<QWidget*>(w.win7AssistantDlg), assistant.data());
            EXPECT_TRUE(assistant->isVisible());
            // Closed, it deletes itself and the next event makes a new one.
            assistant->close();
            ASSERT_TRUE(mireltest::WaitFor([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return assistant.isNull();
            }));
            EXPECT_EQ(w.win7AssistantDlg, nullptr);
        }
        slides->close();
        ASSERT_TRUE(mireltest::WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return slides.isNull();
        }));
        EXPECT_EQ(w.newCharacteristicsDlg, nullptr);
        w.onFirstLogin();
        EXPECT_NE(w.newCharacteristicsDlg, nullptr);
        EXPECT_EQ(w.win7AssistantDlg != nullptr, windows7);
        delete static_cast<QWidget*>(w.newCharacteristicsDlg);
        delete static_cast<QWidget*>(w.win7AssistantDlg);
    }
}

TEST_F(FrameTest, CustomStatusText)
{
    KovMainWindow w;
    w.SlotSetCustomStatus(true, QString::fromUtf8("一二三四五六七八"));
    EXPECT_EQ(w.labelZhuangtai->text(), QString::fromUtf8("[一二三四五六七八]"));
    w.SlotSetCustomStatus(true, QString::fromUtf8("一二三四五六七八九"));
    EXPECT_EQ(w.labelZhuangtai->text(), QString::fromUtf8("[一二三四五六...]"));
    EXPECT_EQ(w.labelZhuangtai->toolTip(), QString::fromUtf8("一二三四五六七八九"));
    EXPECT_EQ(w.customStatus, QString::fromUtf8("一二三四五六七八九"));
    w.SlotSetCustomStatus(false, QStringLiteral("x"));
    EXPECT_EQ(w.customStatus, QString::fromUtf8("一二三四五六七八九"));
}

TEST_F(FrameTest, BusyWhileAnotherApplicationRunsFullScreen)
{
    KovMainWindow w;
    services.status = 7;
    w.fullScreenAppEvent(true);
    EXPECT_TRUE(w.busyForFullScreen);
    EXPECT_EQ(services.status, 4);
    w.fullScreenAppEvent(false);
    EXPECT_FALSE(w.busyForFullScreen);
    EXPECT_EQ(services.status, 7);
    // Not while the user chose another presence, nor with the setting off, nor for the desktop.
    services.status = 3;
    w.fullScreenAppEvent(true);
    EXPECT_EQ(services.status, 3);
    w.fullScreenAppEvent(false);
    EXPECT_EQ(services.status, 3);
    services.status = 7;
    services.values[kUserScope]["BusyOnRunOtherFullScreenApp"] = 0;
    w.fullScreenAppEvent(true);
    EXPECT_EQ(services.status, 7);
    services.values[kUserScope].clear();
    services.frontIsApp = false;
    w.fullScreenAppEvent(true);
    EXPECT_EQ(services.status, 7);
    EXPECT_FALSE(w.busyForFullScreen);
}

TEST_F(FrameTest, TrayAndMenus)
{
    KovMainWindow w;
    QStringList tray;
    for (QAction* action : w.trayMenu->actions())
        tray << action->text();
    EXPECT_EQ(tray, (QStringList{QString::fromUtf8("打开主面板"), QString::fromUtf8("退出")}));
    EXPECT_EQ(w.statusMenu->actions(), (QList<QAction*>{w.actionOnline, w.actionHiding}));
    EXPECT_EQ(w.titleStatusToolButton->actions(),
              (QList<QAction*>{w.actionOnline, w.actionHiding, w.actionOffline, w.action_CloseVoice}));
    QList<QAction*> bottom = w.bottomMenu->actions();
    ASSERT_EQ(bottom.size(), 10);
    EXPECT_EQ(bottom[0], w.actionLinkToMirelHomePage);
    EXPECT_TRUE(bottom[3]->isSeparator());
    EXPECT_EQ(bottom[4]->menu(), w.helpMenu);
    EXPECT_EQ(w.helpMenu->title(), QString::fromUtf8("帮助"));
    EXPECT_EQ(w.helpMenu->actions(), (QList<QAction*>{w.actionShowNewFeature, w.actionAboutMirel}));
    EXPECT_EQ(bottom[9], w.actionExitProgress);
    // The window is frameless, never maximises, and the form's hidden parts stay hidden.
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.pushButtonMax_2->isHidden());
    EXPECT_TRUE(w.Verifywidget->isHidden());
    EXPECT_TRUE(w.widgetPwdTip->isHidden());
    EXPECT_TRUE(w.lineEditZhuangtai->isHidden());
    EXPECT_EQ(w.presence, 7);
    EXPECT_TRUE(w.messageBoxTimer->isActive());
    EXPECT_EQ(w.messageBoxTimer->interval(), 500);
    // The close-all-sounds entry carries its check mark from the setting.
    // (The press pops the presence menu up at once; it is closed as soon as it shows.)
    services.values[kUserScope]["CloseAllSounds"] = 1;
    w.show();
    bool popped = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    closer.start(20);
    QTest::mousePress(w.titleStatusToolButton, Qt::LeftButton);
    closer.stop();
    EXPECT_TRUE(popped);
    EXPECT_FALSE(w.action_CloseVoice->icon().isNull());
}

}  // namespace
