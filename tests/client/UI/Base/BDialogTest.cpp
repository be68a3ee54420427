// The frameless dialog base: centring by the design size, dragging by the top strip, the title-bar
// buttons, focus handed back after a title-bar minimise, placing beside a window, and the main
// panel as the owner of the dialogs without a parent.
#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/ScreenInfo.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// A work area with a task bar at the top and at the left.
class BDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KOVXU::ScreenInfo::setProvider([] { return QRect(60, 40, 1000, 700); });
    }
    void TearDown() override { KOVXU::ScreenInfo::setProvider({}); }
};

void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QPushButton* TitleButton(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(name);
}

TEST_F(BDialogTest, CentredOnTheWorkAreaByTheDesignSizeWithoutItsOffset)
{
    KOVXU::BDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(304, 390));
    EXPECT_EQ(dialog.pos(), QPoint((1000 - 304) / 2, (700 - 390) / 2));
    EXPECT_EQ(dialog.windowFlags(),
              Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_EQ(dialog.objectName(), "BDialog");
    EXPECT_EQ(dialog.mWorkWidget, dialog.findChild<QWidget*>("workWidget"));
    EXPECT_TRUE(TitleButton(&dialog, "pushButtonMIN")->isHidden());
    EXPECT_TRUE(TitleButton(&dialog, "pushButtonMax")->isHidden());
    EXPECT_FALSE(TitleButton(&dialog, "pushButtonClose")->isHidden());
    EXPECT_TRUE(TitleButton(&dialog, "titleIcon")->isHidden());
    KOVXU::BDialog opaque(nullptr, false);
    EXPECT_FALSE(opaque.testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(BDialogTest, DragsByTheTopStripOnly)
{
    KOVXU::BDialog dialog;
    dialog.show();
    const QPoint start = dialog.pos();
    struct Case
    {
        int y;
        Qt::MouseButtons held;
        bool drags;
    };
    const Case cases[] = {{29, Qt::LeftButton, true},
                          {30, Qt::LeftButton, false},
                          {10, Qt::LeftButton | Qt::RightButton, false}};
    for (const Case& c : cases) {
        dialog.move(start);
        const QPoint press(100, c.y);
        SendMouse(&dialog, QEvent::MouseButtonPress, press, Qt::LeftButton, c.held);
        const QPoint target = dialog.mapToGlobal(press) + QPoint(37, 21);
        QMouseEvent move(QEvent::MouseMove, press + QPoint(37, 21), target, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
        if (c.drags) {
            // The pressed point stays under the cursor.
            EXPECT_EQ(dialog.pos(), target - press) << "y " << c.y;
        } else {
            EXPECT_EQ(dialog.pos(), start) << "y " << c.y;
        }
        SendMouse(&dialog, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
        // After the release, moving no longer drags.
        const QPoint after = dialog.pos();
        QMouseEvent loose(QEvent::MouseMove, QPoint(5, 5), QPoint(900, 600), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&dialog, &loose);
        EXPECT_EQ(dialog.pos(), after);
    }
}

TEST_F(BDialogTest, CloseButtonRejectsAModalDialogAndClosesAModelessOne)
{
    KOVXU::BDialog modal;
    modal.setWindowModality(Qt::WindowModal);
    QTimer::singleShot(0, &modal, [&modal] { TitleButton(&modal, "pushButtonClose")->click(); });
    EXPECT_EQ(modal.exec(), QDialog::Rejected);

    KOVXU::BDialog modeless;
    modeless.show();
    QSignalSpy finished(&modeless, &QDialog::finished);
    QTest::mouseClick(TitleButton(&modeless, "pushButtonClose"), Qt::LeftButton);
    EXPECT_FALSE(modeless.isVisible());
}

TEST_F(BDialogTest, TitleBarMinimiseHandsTheFocusBackAfterRestore)
{
    KOVXU::BDialog dialog;
    dialog.setMinButtonHidden(false);
    auto* layout = new QVBoxLayout(dialog.mWorkWidget);
    auto* edit = new QLineEdit(dialog.mWorkWidget);
    auto* other = new QLineEdit(dialog.mWorkWidget);
    layout->addWidget(edit);
    layout->addWidget(other);
    ASSERT_TRUE(uitest::ShowActive(&dialog));
    edit->setFocus();
    ASSERT_TRUE(mireltest::WaitFor([&] { return edit->hasFocus(); }));
    QSignalSpy closeClicks(TitleButton(&dialog, "pushButtonClose"), &QPushButton::clicked);

    QTest::mouseClick(TitleButton(&dialog, "pushButtonMIN"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isMinimized());
    other->setFocus();                         // the focus wanders while the dialog is away
    dialog.setWindowState(Qt::WindowNoState);  // the task bar restores it
    ASSERT_TRUE(mireltest::WaitFor([&] { return closeClicks.count() == 1; }));
    EXPECT_TRUE(mireltest::WaitFor([&] { return edit->hasFocus(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isMinimized());

    // Minimised and restored by the task bar: nothing is simulated.
    dialog.setWindowState(Qt::WindowMinimized);
    dialog.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(closeClicks.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(BDialogTest, TitleSettersAndTheMaximiseButton)
{
    KOVXU::BDialog dialog;
    auto* title = dialog.findChild<QLabel*>("labelTitle");
    EXPECT_EQ(title->text(), QString::fromUtf8("录制视频"));
    dialog.setTitle(QString::fromUtf8("设置"));
    EXPECT_EQ(title->text(), QString::fromUtf8("设置"));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("设置"));

    dialog.setWindowTitle("Tip", "missing-icon.png");  // a picture that does not load is no error
    EXPECT_EQ(title->text(), "Tip");
    EXPECT_EQ(dialog.windowTitle(), "Tip");
    EXPECT_TRUE(TitleButton(&dialog, "titleIcon")->isHidden());
    dialog.setTitleIcon("missing-icon.png");
    EXPECT_FALSE(TitleButton(&dialog, "titleIcon")->isHidden());
    dialog.setTitleIconVisible(false);
    EXPECT_TRUE(TitleButton(&dialog, "titleIcon")->isHidden());

    dialog.showMaxButton();
    dialog.show();
    QPushButton* max = TitleButton(&dialog, "pushButtonMax");
    EXPECT_FALSE(max->isHidden());
    max->click();
    EXPECT_TRUE(dialog.isMaximized());
    max->click();
    EXPECT_FALSE(dialog.isMaximized());

    dialog.setTranslucent(false);
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.styleSheet(), "KOVXU--BDialog #outWidget{border-radius:0px;}");
}

TEST_F(BDialogTest, MovesBesideARectangle)
{
    KOVXU::BDialog dialog;
    dialog.resize(300, 400);
    // No room on the left: to the right of the rectangle.
    dialog.moveBesideRect(QRect(0, 100, 280, 500));
    EXPECT_EQ(dialog.pos(), QPoint(281, 150));
    // Room on the left: to its left.
    dialog.moveBesideRect(QRect(500, 100, 280, 500));
    EXPECT_EQ(dialog.pos(), QPoint(500 - 300 - 1, 150));
    // Near the bottom: the dialog's bottom meets the work area's bottom edge (y 739).
    dialog.moveBesideRect(QRect(500, 600, 280, 100));
    EXPECT_EQ(dialog.pos(), QPoint(199, 739 - 400));
}

// A dialog without a parent window is shown as the panel's transient (the window manager keeps it
// above the panel); one with a parent keeps its parent, a standalone window stacks on its own, and
// without a shown panel a dialog has no owner.
TEST_F(BDialogTest, ADialogWithoutAParentBelongsToTheShownMainPanel)
{
    QWidget panel;
    panel.show();
    KOVXU::BDialog::setMainPanel(&panel);
    QWidget chat;
    chat.show();
    KOVXU::BDialog loose;
    KOVXU::BDialog boxed(&chat);
    KOVXU::BDialog standalone;
    standalone.setStandaloneWindow(true);
    loose.show();
    boxed.show();
    standalone.show();
    ASSERT_TRUE(loose.windowHandle() && boxed.windowHandle() && standalone.windowHandle());
    EXPECT_EQ(loose.windowHandle()->transientParent(), panel.windowHandle());
    EXPECT_EQ(boxed.windowHandle()->transientParent(), chat.windowHandle());
    EXPECT_EQ(standalone.windowHandle()->transientParent(), nullptr);
    loose.hide();
    panel.hide();
    loose.show();
    EXPECT_EQ(loose.windowHandle()->transientParent(), nullptr);
    KOVXU::BDialog::setMainPanel(nullptr);
}

}  // namespace
