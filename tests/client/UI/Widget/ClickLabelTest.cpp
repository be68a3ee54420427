// The click label: only a left press and release inside the label is a click.
#include "client/UI/Widget/ClickLabel.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

namespace {

// Sends one mouse event straight to the widget, with no window shown. The set of held buttons is
// the one after the event: it holds the button on a press and is empty on a release.
void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    QMouseEvent event(
        type, pos, w->mapToGlobal(pos), button,
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton),
        Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

TEST(ClickLabel, ClicksOnlyOnLeftPressAndReleaseInside)
{
    struct Case
    {
        Qt::MouseButton button;
        QPoint release;
        int clicks;
    };
    const Case cases[] = {{Qt::LeftButton, QPoint(10, 5), 1},
                          {Qt::LeftButton, QPoint(500, 5), 0},
                          {Qt::RightButton, QPoint(10, 5), 0},
                          {Qt::MiddleButton, QPoint(10, 5), 0}};
    for (const Case& c : cases) {
        KOVXU::ClickLabel label("more");
        // The size decides the cases: (10, 5) lies inside 100 by 20, and (500, 5) is past the
        // right edge.
        label.resize(100, 20);
        QSignalSpy clicked(&label, &KOVXU::ClickLabel::clicked);
        QStringList texts;
        // sl_clicked passes its text as a non-const reference, so the lambda must take QString&.
        QObject::connect(&label, &KOVXU::ClickLabel::sl_clicked, [&](QString& text) { texts << text; });
        Send(&label, QEvent::MouseButtonPress, QPoint(10, 5), c.button);
        Send(&label, QEvent::MouseButtonRelease, c.release, c.button);
        EXPECT_EQ(clicked.count(), c.clicks);
        EXPECT_EQ(texts.size(), c.clicks);
        // first() must not be called on an empty list, which is what the rows without a click
        // leave.
        if (c.clicks) {
            EXPECT_EQ(texts.first(), "more");
        }
    }
    // A label made without text clicks with an empty click text, even after its text is set.
    KOVXU::ClickLabel plain;
    plain.setText("shown");
    plain.resize(100, 20);
    QStringList texts;
    QObject::connect(&plain, &KOVXU::ClickLabel::sl_clicked, [&](QString& text) { texts << text; });
    Send(&plain, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    Send(&plain, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton);
    // One entry that is empty: the click did arrive, but without the text "shown".
    EXPECT_EQ(texts, QStringList{QString()});
}

}  // namespace
