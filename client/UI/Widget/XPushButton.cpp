/*
 * Adds a close strip to the right end of a push button. Painting, pointer shape and press handling
 * each work from the button's current width, so the strip follows a resize.
 */
#include "client/UI/Widget/XPushButton.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace KOVXU {

namespace {
const QPixmap& CloseCross()
{
    // Loaded at the first paint, when the application object that QPixmap needs exists, and shared
    // by the buttons.
    static const QPixmap pixmap(QStringLiteral(":/Other/Skins_1/Icon/btn_ChatsDelete.png"));
    return pixmap;
}
}  // namespace

XPushButton::XPushButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(30);
    setMouseTracking(true);
}

bool XPushButton::inCloseStrip(const QPoint& pos) const
{
    return pos.x() >= width() - 20;
}

void XPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The base class does not see a press in the strip, so the button is neither pressed nor
    // toggled.
    if (inCloseStrip(event->pos()))
        emit clickedX(isChecked());
    else
        QAbstractButton::mousePressEvent(event);
}

void XPushButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    if (inCloseStrip(event->pos())) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(tr("关闭"));
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void XPushButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    const QPixmap& cross = CloseCross();
    if (cross.isNull())
        return;
    QPainter painter(this);
    // At 100 x 24 the cross is drawn 8 x 8 at (82, 8), inside the strip that begins at 80.
    painter.drawPixmap(rect().adjusted(width() - 18, 8, -10, -8), cross);
}

}  // namespace KOVXU
