#include "client/UI/Widget/Voip/KovVoiceSliderWidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace eLum {

namespace {

const QColor kPen(244, 149, 101);
const QColor kTrack(255, 213, 163);
const QColor kFilled(253, 186, 107);

}  // namespace

KovVoiceSliderWidget::KovVoiceSliderWidget(QWidget* parent) : QWidget(parent)
{
    setMaximumHeight(14);
}

void KovVoiceSliderWidget::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void KovVoiceSliderWidget::setValue(int v)
{
    if (!hasSpan()) {
        m_knobX = 6;
        m_fill = m_knobX;
        update();
        return;
    }
    const int low = std::min(m_minimum, m_maximum);
    const int high = std::max(m_minimum, m_maximum);
    v = std::max(low, std::min(high, v));
    m_knobX =
        static_cast<int>(static_cast<double>(width() - 12) * (v - m_minimum) / (m_maximum - m_minimum)) + 6;
    m_fill = m_knobX;
    update();
}

int KovVoiceSliderWidget::value() const
{
    if (!hasSpan())
        return m_minimum;
    const float ratio = static_cast<float>(m_knobX - 6) / static_cast<float>(width() - 12);
    return static_cast<int>(static_cast<float>(m_maximum - m_minimum) * ratio +
                            static_cast<float>(m_minimum));
}

void KovVoiceSliderWidget::clampKnob(const QPoint& mouse)
{
    if (m_knobX < 5) {
        m_knobX = 5;
        m_fill = 0;
    } else if (m_knobX > width() - 8) {
        m_knobX = width() - 8;
        m_fill = width();
    } else {
        m_fill = m_knobX;
        m_lastPoint = mouse;
    }
}

void KovVoiceSliderWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_lastPoint = event->pos();
    QWidget::mousePressEvent(event);
}

void KovVoiceSliderWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed) {
        m_knobX += event->pos().x() - m_lastPoint.x();
        clampKnob(event->pos());
        update();
        emit valueChanged(value());
    }
    QWidget::mouseMoveEvent(event);
}

void KovVoiceSliderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed) {
        m_pressed = false;
        m_knobX = event->pos().x();
        clampKnob(event->pos());
        update();
        emit valueChanged(value());
    }
    QWidget::mouseReleaseEvent(event);
}

void KovVoiceSliderWidget::paintEvent(QPaintEvent* event)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kPen);
    painter.setBrush(kTrack);
    painter.drawRoundedRect(QRect(0, 5, w - 1, h - 10), 1, 1);
    painter.setBrush(kFilled);
    painter.drawRoundedRect(QRect(0, 5, m_fill, h - 10), 1, 1);
    painter.setBrush(kTrack);
    painter.drawEllipse(QPoint(m_knobX + 1, h / 2), 6, 6);
    painter.end();
    QWidget::paintEvent(event);
}

}  // namespace eLum
