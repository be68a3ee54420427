// A head picture painted through a rounded rectangle (corner radius 8); a left press emits
// signalClickedLabel.
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

class HeadFrame : public QLabel
{
    Q_OBJECT
public:
    explicit HeadFrame(QWidget* parent = nullptr);

    void setHeadPixmap(const QPixmap& pixmap);
    QPixmap headPixmap() const { return m_pixmap; }

signals:
    void signalClickedLabel();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
