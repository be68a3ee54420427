// The screen capture dialog on a real X server: the desktop is grabbed at construction, so a
// window painted in known colours before it shows up in the cut at full brightness.
#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "tests/client/UI/Widget/Input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

class Stripes : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), QColor(250, 20, 20));
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(20, 20, 250));
    }
};

TEST(ScreenCutX11, CutHoldsWhatWasOnTheScreen)
{
    Stripes window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(0);
    QApplication::processEvents();

    ScreenCutDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    inputtest::Drag(&dialog, QPoint(150, 120), QPoint(249, 159));
    const QImage cut = dialog.cutPixmap().toImage();
    ASSERT_EQ(cut.size(), QSize(100, 40));
    EXPECT_EQ(QColor(cut.pixel(10, 10)), QColor(250, 20, 20));
    EXPECT_EQ(QColor(cut.pixel(90, 30)), QColor(20, 20, 250));
}

}  // namespace
