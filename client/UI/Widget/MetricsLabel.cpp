/*
 * Keeps the text in m_text and leaves the base QLabel's text empty, so that the base class paints
 * just the frame and background and paintEvent draws the fitted text over them. shownText works
 * the fitting out anew from the current font and size at each paint, so the setters and a resize
 * need do no more than ask for a repaint.
 */
#include "client/UI/Widget/MetricsLabel.h"

#include <QtGui/QPainter>
#include <QtGui/QTextOption>

namespace KOVXU {

MetricsLabel::MetricsLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags()), m_text(QString("")), m_multiLine(false)
{
    QLabel::setText(QString());
}

void MetricsLabel::setText(const QString& text)
{
    m_text = text;
    update();
}

void MetricsLabel::setTextLines(const QString& text, bool multiLine)
{
    m_text = text;
    m_multiLine = multiLine;
    update();
}

void MetricsLabel::setToolTipText(const QString& text)
{
    QString tip = text;
    for (int index = 40; index < tip.size(); index += 40)
        tip.insert(index, QLatin1Char('\n'));
    setToolTip(tip);
}

QString MetricsLabel::shownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const int w = width();
    const int h = height();
    if (!m_multiLine)
        return metrics.elidedText(m_text, Qt::ElideRight, w, 0);

    QString shown;
    const int spacing = metrics.lineSpacing();
    // Whole lines only: a height of 50 with a spacing of 16 gives 3. A label lower than one line
    // gives 0 and shows nothing.
    const int maxLines = spacing > 0 ? h / spacing : 0;
    const QString dots = QStringLiteral("...");
    int line = 1;
    int lineStart = 0;
    for (int j = 0; j < m_text.size() && line <= maxLines; ++j) {
        const QChar c = m_text.at(j);
        shown.append(c);
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = j;
            continue;
        }
        int lineWidth = metrics.horizontalAdvance(m_text.mid(lineStart, j - lineStart));
        // The last line reserves room for the dots, so it is cut earlier than the lines above it.
        if (line == maxLines)
            lineWidth += metrics.horizontalAdvance(dots);
        // A line ends once its measured part passes four fifths of the width, for example 160 of
        // 200 pixels.
        if (0.8 * w < lineWidth) {
            if (line == maxLines) {
                shown.append(dots);
                break;
            }
            shown.append(QLatin1Char('\n'));
            ++line;
            lineStart = j;
        }
    }
    return shown;
}

void MetricsLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void MetricsLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRectF(rect()), shownText(), QTextOption());
}

}  // namespace KOVXU
