// The volume slider: the value mapping, the drag limits and the guard of a range or a width with
// no span.
#include "client/UI/Widget/Voip/KovVoiceSliderWidget.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

struct Slider
{
    explicit Slider(int width, int minimum = 1, int maximum = 100)
    {
        widget.resize(width, 14);
        widget.setRange(minimum, maximum);
    }
    void Drag(int from, std::initializer_list<int> through)
    {
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(from, 7));
        for (int x : through) {
            QMouseEvent move(QEvent::MouseMove, QPoint(x, 7), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &move);
        }
    }
    eLum::KovVoiceSliderWidget widget;
};

TEST(VoiceSlider, ValueAndKnobPlaces)
{
    Slider s(112);
    EXPECT_EQ(s.widget.maximumHeight(), 14);
    const struct
    {
        int set;
        int knob;
        int value;
    } cases[] = {
        {1, 6, 1}, {100, 106, 100}, {50, 55, 49}, {-1, 6, 1}, {500, 106, 100},
    };
    for (const auto& c : cases) {
        s.widget.setValue(c.set);
        EXPECT_EQ(s.widget.knobX(), c.knob) << c.set;
        EXPECT_EQ(s.widget.fill(), c.knob) << c.set;
        EXPECT_EQ(s.widget.value(), c.value) << c.set;
    }
    // setRange leaves the knob where it is.
    s.widget.setRange(0, 10);
    EXPECT_EQ(s.widget.knobX(), 106);
}

TEST(VoiceSlider, DragsReportEveryMoveAndStopAtTheLimits)
{
    Slider s(112);
    s.widget.setValue(50);
    QSignalSpy values(&s.widget, &eLum::KovVoiceSliderWidget::valueChanged);
    // Far left: the knob stops at 5, which maps below the minimum (0 mutes).
    s.Drag(55, {30, -40});
    EXPECT_EQ(s.widget.knobX(), 5);
    EXPECT_EQ(s.widget.fill(), 0);
    ASSERT_EQ(values.count(), 2);
    EXPECT_EQ(values.last().at(0).toInt(), 0);
    // Back the other way: the last point stayed at 30, so the knob moves by the way from there.
    QMouseEvent back(QEvent::MouseMove, QPoint(40, 7), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.widget, &back);
    EXPECT_EQ(s.widget.knobX(), 5 + 10 + 0) << "moved from the last in-range point";
    // Far right: the knob stops at w - 8, which maps to 98.
    QMouseEvent right(QEvent::MouseMove, QPoint(400, 7), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.widget, &right);
    EXPECT_EQ(s.widget.knobX(), 104);
    EXPECT_EQ(s.widget.value(), 98);
    // A click without a drag jumps the knob to the place.
    QTest::mouseRelease(&s.widget, Qt::LeftButton, Qt::NoModifier, QPoint(400, 7));
    QTest::mouseClick(&s.widget, Qt::LeftButton, Qt::NoModifier, QPoint(56, 7));
    EXPECT_EQ(s.widget.knobX(), 56);
    EXPECT_EQ(values.last().at(0).toInt(), s.widget.value());
    // Disabled, it takes no mouse.
    const int before = values.count();
    s.widget.setEnabled(false);
    s.Drag(56, {90});
    EXPECT_EQ(values.count(), before);
}

TEST(VoiceSlider, NoSpanGivesTheMinimumAtTheLeft)
{
    for (const auto& c :
         {std::make_tuple(112, 5, 5), std::make_tuple(12, 1, 100), std::make_tuple(8, 1, 100)}) {
        Slider s(std::get<0>(c), std::get<1>(c), std::get<2>(c));
        s.widget.setValue(50);
        EXPECT_EQ(s.widget.knobX(), 6);
        EXPECT_EQ(s.widget.value(), std::get<1>(c));
        s.Drag(6, {20});
        QTest::mouseRelease(&s.widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
        EXPECT_EQ(s.widget.value(), std::get<1>(c));
        // It paints without dividing by zero.
        EXPECT_FALSE(s.widget.grab().isNull());
    }
}

}  // namespace
