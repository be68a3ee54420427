// The crop area of the avatar chooser: a label that shows a picture fitted into the area it is
// given, with a square frame over it that the user drags with the left button and resizes with the
// wheel. Whenever the square or the picture changes it emits the cut: the part of the original
// picture under the square, at the original's resolution.
#pragma once

#include <QtCore/QPoint>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace KOVXU {

class ImageCutLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ImageCutLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Shows picture scaled down to fit area (unscaled when it fits), sizes the label to it and
    // centres the square on it; emits signalCurrentPixmap.
    void setCutPixmap(const QPixmap& picture, const QSize& area);
    // The part of the source picture under the square at the source's resolution; null before a
    // picture was given.
    QPixmap currentCutPixmap() const;
    // The square in label coordinates; null before the first picture.
    QLabel* cutSquare() const { return m_square; }

signals:
    void signalCurrentPixmap(const QPixmap& cut);
    // The square's geometry, on every mouse press while there is a square.
    void signalPointSize(int x, int y, int width, int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPixmap m_source;
    QPixmap m_fitted;
    QPixmap m_shown;
    QLabel* m_square;
    bool m_dragging;
    QPoint m_dragOffset;
};

}  // namespace KOVXU
