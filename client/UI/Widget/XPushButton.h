// A side-panel button with a close cross in its right 20 pixels: a left press there emits
// clickedX(isChecked()) instead of pressing the button.
#pragma once

#include <QtWidgets/QPushButton>

namespace KOVXU {

class XPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit XPushButton(QWidget* parent = nullptr);

signals:
    void clickedX(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool inCloseStrip(const QPoint& pos) const;
};

}  // namespace KOVXU
