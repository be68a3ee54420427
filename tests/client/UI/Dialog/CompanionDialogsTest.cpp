// The main window's companion dialogs: the close choice, the friend-online toast, the what's-new
// slides and the first-login assistant.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/InstructionForWin7.h"
#include "client/UI/Dialog/NewCharacteristicsDlg.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/Dialog/QuitOrMinDlg.h"
#include "client/UI/Dialog/ui_OnlineTipsDlg.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// A work area that does not start at the origin.
class CompanionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QRect counts its edges inclusively, so this area spans x 100 to 1099 and y 50 to 749.
        // The position checks below build on 1099 and 749; a dialog placed from width and height
        // alone would miss them by the offset.
        KOVXU::ScreenInfo::setProvider([] { return QRect(100, 50, 1000, 700); });
    }
    // The provider is global state: an empty one takes the fixed area out again, so that later
    // tests do not inherit it.
    void TearDown() override { KOVXU::ScreenInfo::setProvider({}); }
};

// Delivers one mouse event straight to the widget, with pos in that widget's own coordinates. The
// handler has finished when this returns, so a check can follow on the next line.
void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    // The buttons argument is the state after the event: a release reports none held, a press or
    // double click reports its own button. A move sent with NoButton therefore counts as hovering.
    QMouseEvent event(
        type, pos, w->mapToGlobal(pos), button,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button),
        Qt::NoModifier);
    // The event may live on the stack because sendEvent delivers it before returning and takes no
    // ownership; postEvent would need one from the heap.
    QApplication::sendEvent(w, &event);
}

TEST_F(CompanionTest, CloseChoiceReportsTheChoice)
{
    struct Case
    {
        bool quit;
        bool noRemind;
        const char* button;
        int result;
    };
    // OK gives 1, Cancel and the close button give 0. The last two rows change an option and then
    // dismiss the dialog, so the options must read back the same whichever button ended it.
    const Case cases[] = {{false, false, "pushButtonOk", 1},
                          {true, true, "pushButtonOk", 1},
                          {true, false, "pushButtonCancel", 0},
                          {false, true, "pushButtonClose", 0}};
    for (const Case& c : cases) {
        KOVXU::QuitOrMinDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("关闭提示"));
        EXPECT_EQ(dialog.size(), QSize(330, 180));
        EXPECT_TRUE(dialog.radioButtonMin->isChecked());
        EXPECT_FALSE(dialog.checkBox->isChecked());
        // The icon place beside the question is not left empty.
        ASSERT_NE(dialog.label->pixmap(), nullptr);
        EXPECT_FALSE(dialog.label->pixmap()->isNull());
        EXPECT_EQ(dialog.bottomButtonGroup->find(0), dialog.pushButtonOk);
        EXPECT_EQ(dialog.bottomButtonGroup->find(1), dialog.pushButtonCancel);
        dialog.setWindowModality(Qt::WindowModal);
        // exec() blocks in its own event loop, so the clicks have to be arranged before it is
        // called. The captured references stay good because exec() returns within the same loop
        // pass.
        uitest::WhenModalShows([&](QDialog* box) {
            // Clicked on their indicators: a click beyond a button's text does not hit it.
            if (c.quit)
                QTest::mouseClick(dialog.radioButtonQuit, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(8, dialog.radioButtonQuit->height() / 2));
            if (c.noRemind)
                QTest::mouseClick(dialog.checkBox, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(8, dialog.checkBox->height() / 2));
            QTest::mouseClick(box->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.exec(), c.result);
        // The first entry stands for minimising, hence the negation: the row {true, true} must
        // read back as {false, true}, and the untouched first row as {true, false}.
        EXPECT_EQ(dialog.getCheckedStates(), (QList<bool>{!c.quit, c.noRemind}));
        EXPECT_NE(dialog.radioButtonMin->isChecked(), dialog.radioButtonQuit->isChecked());
    }
}

class ToastTest : public CompanionTest
{
protected:
    // This override replaces the base one, so it has to call it, or the toast would be placed on
    // the real screen's work area. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        CompanionTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The picture is larger than the 48 by 48 the toast shows, so the size check on the head
        // label also proves that it was scaled.
        QImage head(64, 64, QImage::Format_RGB32);
        head.fill(QColor(10, 120, 200));
        ASSERT_TRUE(head.save(m_dir.filePath("head.png")));
    }
    QTemporaryDir m_dir;
};

TEST_F(ToastTest, FriendNoticeAtTheBottomRightHeldByAClickOpenedByADoubleClick)
{
    KOVXU::OnlineTipsDlg toast;
    EXPECT_EQ(toast.size(), QSize(280, 120));
    // That is (819, 629), the toast's bottom right corner touching that of the work area.
    EXPECT_EQ(toast.pos(), QPoint(1099 - 280, 749 - 120));
    EXPECT_EQ(toast.windowFlags(), Qt::FramelessWindowHint | Qt::ToolTip | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(toast.windowTitle(), QString::fromUtf8("上线提醒"));
    EXPECT_TRUE(toast.hideTimer()->isActive());
    EXPECT_EQ(toast.hideTimer()->interval(), 3000);

    toast.setTipInfo("sys1", "10001", "<a style='color:#508ecd;'>Ann(10001)</a><br>上线了",
                     m_dir.filePath("head.png"));
    toast.show();
    EXPECT_EQ(toast.form()->labelHead->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
    EXPECT_TRUE(toast.form()->label->text().contains("Ann(10001)"));
    // A second friend within the three seconds restarts them.
    ASSERT_TRUE(mireltest::WaitFor([&] { return toast.hideTimer()->remainingTime() < 2500; }));
    // Measured against a clock of the test's own: a restarted three-second timer (a coarse one,
    // which may be set up to 5% short) has at least 2850 ms left less the time since the restart,
    // however slowly the machine runs; the old one had less than 2500 ms left.
    QElapsedTimer sinceRestart;
    // Started before the restart, so its reading is never less than the time the new timer has
    // run, and the bound below can only err on the lenient side.
    sinceRestart.start();
    toast.setTipInfo("sys2", "10002", "Bob", m_dir.filePath("head.png"));
    const int remaining = toast.hideTimer()->remainingTime();
    // The extra 1 absorbs millisecond rounding. With 5 ms elapsed the bound is 2844, still well
    // above the 2500 the first countdown had fallen below.
    EXPECT_GE(remaining, 2850 - static_cast<int>(sinceRestart.elapsed()) - 1);

    // A click holds it; losing activation lets it go again three seconds later.
    Send(&toast, QEvent::MouseButtonPress, QPoint(100, 80), Qt::LeftButton);
    EXPECT_FALSE(toast.hideTimer()->isActive());
    // Sent by hand, so that the test does not depend on a window manager moving the activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&toast, &deactivate);
    EXPECT_TRUE(toast.hideTimer()->isActive());

    QSignalSpy open(&toast, &KOVXU::OnlineTipsDlg::sig_openFriendProInfo);
    Send(&toast, QEvent::MouseButtonDblClick, QPoint(100, 80), Qt::LeftButton);
    ASSERT_EQ(open.count(), 1);
    // The ids are those of the second notice: a double click opens the friend shown last.
    EXPECT_EQ(open.at(0).at(0).toString(), "sys2");
    EXPECT_EQ(open.at(0).at(1).toString(), "10002");
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(ToastTest, ConnectionNoticeIsNotHeldAndHidesAfterThreeSeconds)
{
    KOVXU::OnlineTipsDlg toast;
    // With both ids empty there is no friend to open, so the press must leave the timer running
    // and the double click must neither emit the signal nor hide the toast.
    toast.setTipInfo(QString(), QString(), QString::fromUtf8("网络连接已断开"),
                     ":/Other/Skins_1/Icon/icon_Failure.png");
    toast.show();
    QSignalSpy open(&toast, &KOVXU::OnlineTipsDlg::sig_openFriendProInfo);
    Send(&toast, QEvent::MouseButtonPress, QPoint(100, 80), Qt::LeftButton);
    EXPECT_TRUE(toast.hideTimer()->isActive());
    Send(&toast, QEvent::MouseButtonDblClick, QPoint(100, 80), Qt::LeftButton);
    EXPECT_EQ(open.count(), 0);
    EXPECT_TRUE(toast.isVisible());
    // The limit leaves two seconds beyond the three-second interval for a slow machine.
    EXPECT_TRUE(mireltest::WaitFor([&] { return !toast.isVisible(); }, 5000));
    EXPECT_FALSE(toast.hideTimer()->isActive());
}

TEST_F(CompanionTest, SlidesPageWithoutWrappingOneDotAtATime)
{
    // Allocated on the heap because closing deletes the dialog; one on the stack would be
    // destroyed twice. The QPointer turns null at that moment and is the only one to use
    // afterwards.
    auto* slides = new KOVXU::NewCharacteristicsDlg;
    QPointer<KOVXU::NewCharacteristicsDlg> alive(slides);
    EXPECT_EQ(slides->windowTitle(), QString::fromUtf8("Mirel新特性"));
    EXPECT_EQ(slides->size(), QSize(462, 367));
    EXPECT_TRUE(slides->label->pixmap(Qt::ReturnByValue).isNull());  // no picture files here
    EXPECT_EQ(slides->Page1->styleSheet(), "#Page1\n{\nbackground:rgb(96, 89, 96);\n}");
    EXPECT_EQ(slides->label->styleSheet(), "#label \n{\nbackground:rgb(96, 89, 96);\n}");
    QPushButton* dots[] = {slides->pushButton, slides->pushButton_2, slides->pushButton_3,
                           slides->pushButton_4};
    // Gives the index of the one checked dot, or -2 when none or several are checked. Since -2
    // matches no expected index, two lit dots fail the test just as a wrong one does.
    const auto checkedDot = [&] {
        int checked = -1;
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (dots[i]->isChecked()) {
                checked = i;
                ++count;
            }
        }
        return count == 1 ? checked : -2;
    };
    slides->show();
    EXPECT_EQ(slides->stackedWidget->currentIndex(), 0);
    EXPECT_EQ(checkedDot(), 0);
    slides->pushButtonPre->click();
    EXPECT_EQ(slides->stackedWidget->currentIndex(), 0);
    // Four clicks for three steps: the pages go 1, 2, 3, and the fourth click must stay on 3
    // instead of wrapping to 0.
    for (int i = 1; i <= 4; ++i)
        slides->pushButtonNext->click();
    EXPECT_EQ(slides->stackedWidget->currentIndex(), 3);
    EXPECT_EQ(checkedDot(), 3);
    slides->pushButtonPre->click();
    EXPECT_EQ(checkedDot(), 2);
    // The dots only show the state.
    EXPECT_FALSE(dots[0]->isEnabled());
    QTest::mouseClick(dots[0], Qt::LeftButton);
    EXPECT_EQ(checkedDot(), 2);

    slides->findChild<QPushButton*>("pushButtonClose")->click();
    EXPECT_FALSE(slides->isVisible());
    // The test body runs no event loop that would carry out a deleteLater(), so the pending
    // deletions are flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // deleted on close
}

TEST_F(CompanionTest, AssistantClosesBySpotOrTimer)
{
    auto* assistant = new eLum::InstructionForWin7;
    QPointer<eLum::InstructionForWin7> alive(assistant);
    EXPECT_EQ(assistant->windowTitle(), QString::fromUtf8("小助手"));
    EXPECT_TRUE(assistant->moviePath().endsWith("Resources/Skins_1/flash/win7Assist.swf"));
    // That is (679, 447), two pixels in from the right and bottom edges.
    EXPECT_EQ(assistant->pos(), QPoint(1099 - 418 - 2, 749 - 300 - 2));
    assistant->show();

    QWidget* top = assistant->topBarWidget();
    Send(top, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);         // outside the spot
    Send(top, QEvent::MouseButtonPress, QPoint(418 - 30, 10), Qt::RightButton);  // wrong button
    EXPECT_TRUE(assistant->isVisible());
    // Qt passes a move without a held button to a widget's handler only if mouse tracking is on,
    // so this also relies on the bar having it enabled.
    Send(top, QEvent::MouseMove, QPoint(418 - 30, 10), Qt::NoButton);
    EXPECT_EQ(assistant->cursor().shape(), Qt::PointingHandCursor);
    Send(top, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(assistant->cursor().shape(), Qt::ArrowCursor);
    Send(top, QEvent::MouseButtonPress, QPoint(418 - 30, 10), Qt::LeftButton);
    EXPECT_FALSE(assistant->isVisible());
    EXPECT_FALSE(alive.isNull());  // only hidden
    // Shown again to try the second spot, on the bottom widget; this works only because the first
    // click left the object alive.
    assistant->show();
    Send(assistant->bottomWidget(), QEvent::MouseButtonPress, QPoint(418 - 50, 15), Qt::LeftButton);
    EXPECT_FALSE(assistant->isVisible());

    // The 30-second timer closes it, hidden or not, and it is deleted.
    auto* timer = assistant->findChild<QTimer*>("closeTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_TRUE(timer->isSingleShot());
    // start(0) also overwrites the interval, so the check for 30000 has to come before it.
    timer->start(0);  // let the time pass at once
    EXPECT_TRUE(mireltest::WaitFor([&] { return alive.isNull(); }));
}

}  // namespace
