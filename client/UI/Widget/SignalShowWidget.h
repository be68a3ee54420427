// A row of signal-strength bars rising from left to right; the first `level` bars are green, the
// rest grey.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QVector>
#include <QtWidgets/QWidget>

namespace eLum {

class SignalShowWidget : public QWidget
{
public:
    SignalShowWidget(QWidget* parent, int barCount);

    // Values from 6 on are stored as 5. The new level shows at the next paint.
    void setLevel(int value);
    int level() const { return m_level; }
    // The bar rectangles of the last paint.
    QVector<QRect> bars() const { return m_bars; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_level;
    QVector<QRect> m_bars;
};

}  // namespace eLum
