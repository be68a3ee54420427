#include "client/UI/Widget/TextLabel.h"

#include <QtGui/QResizeEvent>
#include <QtGui/QTextDocument>

#include <cmath>

TextLabel::TextLabel(QWidget* parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(10);
    setMinimumHeight(1);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void TextLabel::fitHeight(int width)
{
    // Setting the text width lays the whole document out again even when it does not change; the
    // document keeps itself laid out at its width when its text changes.
    if (document()->textWidth() != width)
        document()->setTextWidth(width);
    setFixedHeight(static_cast<int>(std::ceil(document()->size().height())) + 2);
}

void TextLabel::setText(const QString& text)
{
    QString html = text;
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    setHtml(html);
    fitHeight(width());
}

void TextLabel::resizeEvent(QResizeEvent* event)
{
    fitHeight(event->size().width());
    QResizeEvent fitted(QSize(event->size().width(), height()), event->oldSize());
    QTextEdit::resizeEvent(&fitted);
}

void TextLabel::mousePressEvent(QMouseEvent* event)
{
    QTextBrowser::mousePressEvent(event);
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QTextBrowser::mouseReleaseEvent(event);
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    QTextBrowser::paintEvent(event);
}
