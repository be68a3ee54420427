#include "client/UI/Widget/SignalShowWidget.h"

#include <QtGui/QPainter>

namespace eLum {

SignalShowWidget::SignalShowWidget(QWidget* parent, int barCount)
    : QWidget(parent, Qt::WindowFlags()), m_count(barCount), m_level(0)
{
}

void SignalShowWidget::setLevel(int value)
{
    m_level = value < 6 ? value : 5;
}

void SignalShowWidget::paintEvent(QPaintEvent*)
{
    m_bars.clear();
    if (m_count <= 0)
        return;
    const int h = height();
    const int pitch = (width() - 3) / m_count;
    for (int i = 0; i < m_count; ++i) {
        const int top = static_cast<int>(static_cast<double>(h) * (m_count - i - 1) / m_count);
        m_bars.append(QRect(i * pitch, top, pitch * 2 / 3, h - top));
    }
    QPainter painter(this);
    painter.setPen(QColor(61, 156, 35));
    painter.setBrush(QBrush(QColor(61, 156, 35), Qt::SolidPattern));
    for (int i = 0; i < m_bars.size(); ++i) {
        if (i == m_level) {
            painter.setPen(QColor(219, 219, 219));
            painter.setBrush(QBrush(QColor(226, 226, 226), Qt::SolidPattern));
        }
        painter.drawRect(m_bars.at(i));
    }
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(QPoint(width() - 1, static_cast<int>(h * 0.1)),
                     QPoint(width() - 1, static_cast<int>(h * 0.9)));
}

}  // namespace eLum
