#include "client/UI/Widget/ClickLabel.h"

#include <QtGui/QMouseEvent>

namespace KOVXU {

ClickLabel::ClickLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

ClickLabel::ClickLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags), m_clickText(text)
{
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        m_pressedInside = true;
        m_buttonDown = true;
    }
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    m_buttonDown = false;
    if (event->button() != Qt::LeftButton || !m_pressedInside)
        return;
    if (rect().contains(event->pos())) {
        emit clicked();
        emit sl_clicked(m_clickText);
    } else {
        m_pressedInside = false;
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace KOVXU
