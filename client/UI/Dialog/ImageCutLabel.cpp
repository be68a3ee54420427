/*
 * Lets the user frame a square part of a picture and computes the matching part of the original.
 * setCutPixmap fits the picture and places the square, the mouse and wheel handlers change the
 * square, and currentCutPixmap maps its geometry from label pixels back to source pixels. This
 * relies on the label having exactly the size of the fitted picture, so that limits at the label's
 * edges are limits at the picture's edges. A drag moves the square silently; the new cut is
 * emitted on release.
 */
#include "client/UI/Dialog/ImageCutLabel.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>

namespace KOVXU {

namespace {
// Below this side the picture gets a square of its shorter side; above it a square of 100.
const int kSmallPictureSide = 120;
const int kDefaultSquareSide = 100;
// The wheel never shrinks the square below this side (unless the label is smaller).
const int kMinimumSquareSide = 52;
}  // namespace

ImageCutLabel::ImageCutLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags), m_square(nullptr), m_dragging(false)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void ImageCutLabel::setCutPixmap(const QPixmap& picture, const QSize& area)
{
    m_source = picture;
    // Pictures are shrunk but never enlarged: for an area of 400 by 400, one of 800 by 400 becomes
    // 400 by 200, and one of 300 by 200 stays as it is.
    if (picture.height() > area.height() || picture.width() > area.width())
        m_fitted = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else
        m_fitted = picture;
    const int w = m_fitted.width();
    const int h = m_fitted.height();
    setFixedSize(w, h);
    m_shown = QPixmap::fromImage(m_fitted.toImage());
    setPixmap(m_shown);

    if (!m_square) {
        // Made once and reused for later pictures. It handles no mouse events itself, so those
        // over it pass on to this label, with positions in label coordinates.
        m_square = new QLabel(this);
        m_square->setObjectName(QStringLiteral("_labelCut"));
        m_square->setStyleSheet(QStringLiteral("#_labelCut {border:1px solid #0a7cca;}"));
        m_square->setCursor(Qt::SizeAllCursor);
        m_square->show();
    }
    if (w < kSmallPictureSide || h < kSmallPictureSide) {
        // One short side is enough to land here: 119 by 300 gives a square of 119, while 120 by
        // 300 gets the default 100.
        const int side = std::min(w, h);
        m_square->resize(side, side);
    } else {
        m_square->resize(kDefaultSquareSide, kDefaultSquareSide);
    }
    const int m = std::min(area.width(), area.height());
    // This is the wheel's upper limit. It comes from the area, not the picture, so wheelEvent
    // checks the label's edges as well.
    m_square->setMaximumSize(m, m);
    m_square->move((width() - m_square->width()) / 2, (height() - m_square->height()) / 2);
    emit signalCurrentPixmap(currentCutPixmap());
}

QPixmap ImageCutLabel::currentCutPixmap() const
{
    // The check for a null picture also keeps the division by the fitted width from dividing by
    // zero.
    if (m_fitted.isNull() || !m_square)
        return QPixmap();
    const QRect s = m_square->geometry();
    const QRect p((width() - m_fitted.width()) / 2, (height() - m_fitted.height()) / 2, m_fitted.width(),
                  m_fitted.height());
    const QRect i = p.intersected(s);
    const QRect q = i.translated(-p.topLeft());
    // One ratio serves both axes because the fitting kept the proportions. With a source 800 wide
    // shown at 400, r is 2, and a square of 100 at (30, 40) reads 200 by 200 source pixels from
    // (60, 80).
    const double r = static_cast<double>(m_source.width()) / m_fitted.width();
    const auto scaled = [r](int v) { return static_cast<int>(v * r); };

    const QRect sourceRect(scaled(q.x()), scaled(q.y()), scaled(q.width()), scaled(q.height()));
    QPixmap part(sourceRect.size());
    part.fill(Qt::lightGray);
    {
        // The inner scope ends the painter before the pixmap it paints on is drawn into another
        // one.
        QPainter painter(&part);
        painter.drawPixmap(QPoint(0, 0), m_source, sourceRect);
    }
    // The cut has the size of the whole square; any part of the square beyond the picture stays
    // white.
    QPixmap cut(scaled(s.width()), scaled(s.height()));
    cut.fill(Qt::white);
    {
        QPainter painter(&cut);
        painter.drawPixmap(scaled(i.x() - s.x()), scaled(i.y() - s.y()), part);
    }
    return cut;
}

void ImageCutLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (m_square && event->button() == Qt::LeftButton && m_square->geometry().contains(event->pos())) {
        m_dragging = true;
        // Keeping the grip point stops the square from jumping to the pointer: pressed at (150,
        // 120) on a square at (100, 100), the offset is (50, 20), and moving to (180, 130) puts
        // the square at (130, 110).
        m_dragOffset = event->pos() - m_square->pos();
    } else {
        m_dragging = false;
    }
    if (m_square) {
        const QRect g = m_square->geometry();
        emit signalPointSize(g.x(), g.y(), g.width(), g.height());
    }
}

void ImageCutLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (!m_dragging || !m_square)
        return;
    QPoint to = event->pos() - m_dragOffset;
    to.setX(std::max(to.x(), 0));
    to.setY(std::max(to.y(), 0));
    if (to.x() + m_square->width() > width())
        to.setX(width() - m_square->width());
    if (to.y() + m_square->height() > height())
        to.setY(height() - m_square->height());
    m_square->move(to);
}

void ImageCutLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!m_square)
        return;
    if (event->button() == Qt::LeftButton && m_square->geometry().contains(event->pos()))
        m_dragging = false;
    emit signalCurrentPixmap(currentCutPixmap());
}

void ImageCutLabel::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    if (!m_square)
        return;
    // Integer division drops small turns: a usual notch of 120 gives 2 steps, so 20 pixels, while
    // a delta below 52 adds nothing.
    const int step = event->angleDelta().y() / 52;
    QSize candidate = m_square->size() + QSize(step * 10, step * 10);
    if (candidate.width() > m_square->maximumWidth())
        candidate = m_square->maximumSize();
    else if (candidate.width() < kMinimumSquareSide)
        candidate = QSize(kMinimumSquareSide, kMinimumSquareSide);
    // The square grows from its top left corner, so the room to the right and below limits it.
    // Both checks set both sides to keep it square, and the second can only shrink it, so the
    // first still holds. In a label of 300 by 200, a square of 50 at (240, 150) asks for 70, is
    // cut to 60 by the width and to 50 by the height. Coming last, these checks may go below the
    // minimum side.
    const QPoint at = m_square->pos();
    if (at.x() + candidate.width() > width()) {
        candidate.setWidth(width() - at.x());
        candidate.setHeight(candidate.width());
    }
    if (at.y() + candidate.height() > height()) {
        candidate.setHeight(height() - at.y());
        candidate.setWidth(candidate.height());
    }
    m_square->resize(candidate);
    emit signalCurrentPixmap(currentCutPixmap());
}

}  // namespace KOVXU
