// A painted horizontal volume slider with a round knob, 14 pixels high at most. The knob's centre
// runs from 6 to width - 6 over the value range; a drag moves it by the mouse's movement (within
// the limits 5 and width - 8), a release puts it where the mouse is, and both report the value.
// setValue places the knob without a report. An equal range or a widget of 12 pixels or less has
// no span to map: the knob stays at the left and the value is the minimum.
//
// GUI thread only.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

namespace eLum {

class KovVoiceSliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KovVoiceSliderWidget(QWidget* parent = nullptr);

    // Stores the range; the knob stays where it is.
    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // Places the knob for v, clamped to the range; emits nothing.
    void setValue(int v);
    // The value of the knob's place.
    int value() const;
    int knobX() const { return m_knobX; }
    int fill() const { return m_fill; }

signals:
    void valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Keeps the knob inside the drag limits; a place inside them also becomes the last point.
    void clampKnob(const QPoint& mouse);
    bool hasSpan() const { return m_maximum != m_minimum && width() > 12; }

    bool m_pressed = false;
    QPoint m_lastPoint;
    int m_knobX = 5;
    int m_fill = 0;
    int m_minimum = 0;
    int m_maximum = 10;
};

}  // namespace eLum
