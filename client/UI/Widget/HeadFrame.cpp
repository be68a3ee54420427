#include "client/UI/Widget/HeadFrame.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

HeadFrame::HeadFrame(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {}

void HeadFrame::setHeadPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void HeadFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit signalClickedLabel();
}

void HeadFrame::mouseMoveEvent(QMouseEvent*) {}

void HeadFrame::paintEvent(QPaintEvent*)
{
    // A null picture would make a black texture; nothing is painted for it.
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    QPainterPath path;
    const QRect area = rect();
    path.addRoundedRect(QRectF(area.left() + 0.5, area.top() + 0.5, area.width(), area.height()), 8, 8,
                        Qt::AbsoluteSize);
    // The picture fills the frame: a texture brush would repeat a smaller one and cut a larger one.
    const QPixmap fitted =
        m_pixmap.size() == area.size()
            ? m_pixmap
            : m_pixmap.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBrush brush(fitted);
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    painter.fillPath(path, brush);
}
