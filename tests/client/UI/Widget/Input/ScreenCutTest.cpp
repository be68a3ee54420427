// The screen capture dialog over a known desktop picture: dragging from any corner, the tool bar's
// place, re-capture, the ways to finish and to quit, and the pixels handed out.
#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "tests/client/UI/Widget/Input/InputTestSupport.h"
#include "tests/client/UI/common/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

namespace {

// Every pixel tells its place: red = x % 256, green = y % 256, blue 200.
QImage Desktop()
{
    const QSize size = QApplication::desktop()->geometry().size();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 200));
    return image;
}

class ScreenCut : public ::testing::Test
{
protected:
    void SetUp() override { ScreenCutDialog::setGrabSource(&Desktop); }
    void TearDown() override { ScreenCutDialog::setGrabSource(nullptr); }
    static int ScreenHeight() { return QApplication::desktop()->geometry().height(); }
};

using inputtest::Drag;

TEST_F(ScreenCut, DragFromAnyCornerGivesTheSameRectangle)
{
    const QRect expected(QPoint(20, 30), QPoint(120, 80));
    const QPair<QPoint, QPoint> drags[] = {
        {{20, 30}, {120, 80}}, {{120, 80}, {20, 30}}, {{120, 30}, {20, 80}}, {{20, 80}, {120, 30}}};
    for (const auto& d : drags) {
        ScreenCutDialog dialog;
        dialog.show();
        Drag(&dialog, d.first, d.second);
        EXPECT_EQ(dialog.selection(), expected);
        EXPECT_TRUE(dialog.isFixed());
        EXPECT_TRUE(dialog.toolBar()->isVisible());
    }
}

TEST_F(ScreenCut, ClickWithoutMovingFixesNothing)
{
    ScreenCutDialog dialog;
    dialog.show();
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(dialog.isFixed());
    EXPECT_FALSE(dialog.toolBar()->isVisible());
    Drag(&dialog, QPoint(50, 50), QPoint(60, 70));
    EXPECT_TRUE(dialog.isFixed());
}

TEST_F(ScreenCut, ToolBarPlaces)
{
    const int h = ScreenHeight();
    ScreenCutDialog probe;
    probe.show();
    Drag(&probe, QPoint(300, 100), QPoint(400, 200));
    const int barW = probe.toolBar()->width();
    const int barH = probe.toolBar()->height();
    ASSERT_GT(barW, 20);
    struct Case
    {
        QPoint a;
        QPoint b;
        QPoint bar;
    };
    const Case cases[] = {
        // Room below: just below, right edges aligned.
        {{300, 100}, {400, 200}, {401 - barW, 202}},
        // Down to the bottom: just above.
        {{300, 100}, {400, h - 1}, {401 - barW, 100 - barH - 1}},
        // The whole height: inside, one pixel below the top edge.
        {{300, 0}, {400, h - 1}, {401 - barW, 1}},
        // At the left edge and narrower than the bar: at x 0.
        {{0, 100}, {10, 120}, {0, 122}},
    };
    for (const Case& c : cases) {
        ScreenCutDialog dialog;
        dialog.show();
        Drag(&dialog, c.a, c.b);
        EXPECT_EQ(dialog.toolBar()->pos(), c.bar)
            << c.a.x() << "," << c.a.y() << " " << c.b.x() << "," << c.b.y();
    }
}

TEST_F(ScreenCut, RightButtonRecapturesOrQuits)
{
    ScreenCutDialog dialog;
    dialog.show();
    Drag(&dialog, QPoint(10, 10), QPoint(100, 100));
    QTest::mouseClick(&dialog, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_FALSE(dialog.isFixed());
    EXPECT_FALSE(dialog.toolBar()->isVisible());
    EXPECT_TRUE(dialog.selection().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());

    // Inside a fixed rectangle the right button opens the menu; its finish entry accepts.
    Drag(&dialog, QPoint(10, 10), QPoint(100, 100));
    QTest::mouseClick(&dialog, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    auto* menu = dialog.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"重新截图", "完成截图", "退出截图"}));
    menu->hide();
    menu->actions().at(1)->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Before any rectangle the right button rejects.
    ScreenCutDialog other;
    uitest::WhenModalShows(
        [](QDialog* d) { QTest::mouseClick(d, Qt::RightButton, Qt::NoModifier, QPoint(5, 5)); });
    EXPECT_EQ(other.exec(), QDialog::Rejected);
}

TEST_F(ScreenCut, ToolBarActionsAndKeys)
{
    struct Case
    {
        int action;
        int result;
    };
    for (const Case c : {Case{1, QDialog::Accepted}, Case{2, QDialog::Rejected}}) {
        ScreenCutDialog dialog;
        uitest::WhenModalShows([c](QDialog* d) {
            Drag(d, QPoint(10, 10), QPoint(50, 50));
            auto* bar = d->findChild<QToolBar*>(QStringLiteral("toolBar"));
            bar->actions().at(0)->trigger();  // re-capture, then a new rectangle
            Drag(d, QPoint(60, 60), QPoint(90, 90));
            bar->actions().at(c.action)->trigger();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(dialog.selection(), QRect(QPoint(60, 60), QPoint(90, 90)));
    }
    ScreenCutDialog escaped;
    uitest::WhenModalShows([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(escaped.exec(), QDialog::Rejected);
}

TEST_F(ScreenCut, CutHoldsTheDesktopPixelsAndDimmingHalvesEveryByte)
{
    ScreenCutDialog dialog;
    dialog.show();
    Drag(&dialog, QPoint(250, 40), QPoint(299, 59));
    const QImage cut = dialog.cutPixmap().toImage();
    ASSERT_EQ(cut.size(), QSize(50, 20));
    EXPECT_EQ(QColor(cut.pixel(0, 0)), QColor(250, 40, 200));
    EXPECT_EQ(QColor(cut.pixel(49, 19)), QColor(299 % 256, 59, 200));

    const QImage shown = dialog.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(270, 50)), QColor(270 % 256, 50, 200));  // inside: bright
    EXPECT_EQ(QColor(shown.pixel(200, 300)), QColor(100, 22, 100));       // outside: dimmed

    QImage odd(3, 1, QImage::Format_RGB888);  // a line whose bytes are no multiple of eight
    odd.setPixel(0, 0, qRgb(255, 1, 128));
    odd.setPixel(2, 0, qRgb(3, 254, 77));
    const QImage dim = DimImage(odd);
    EXPECT_EQ(QColor(dim.pixel(0, 0)), QColor(127, 0, 64));
    EXPECT_EQ(QColor(dim.pixel(2, 0)), QColor(1, 127, 38));
}

}  // namespace
