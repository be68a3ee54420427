// A label that paints its text itself so that it never overflows: elided at the right to one line,
// or broken into as many lines as fit, the last one ending in "..." when the text goes on.
#pragma once

#include <QtWidgets/QLabel>

namespace KOVXU {

class MetricsLabel : public QLabel
{
public:
    explicit MetricsLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTextLines(const QString& text, bool multiLine);
    QString text() const { return m_text; }
    // Tooltip of the text broken into lines of 40 characters (the first) and 39 (the others).
    void setToolTipText(const QString& text);
    // What the label paints for its text at its current size.
    QString shownText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_multiLine;
};

}  // namespace KOVXU
