// A label that can be clicked like a button: a left press and release inside it emit clicked()
// and then sl_clicked with the click text. Presses never reach QLabel, so it selects no text.
#pragma once

#include <QtWidgets/QLabel>

namespace KOVXU {

class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The text is also the click text sent with sl_clicked.
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();
    void sl_clicked(QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_clickText;
    bool m_buttonDown = false;
    bool m_pressedInside = false;
};

}  // namespace KOVXU
