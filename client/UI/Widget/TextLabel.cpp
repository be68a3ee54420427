#include "client/UI/Widget/TextLabel.h"

#include <QtCore/QCache>
#include <QtGui/QPixmap>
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

QVariant TextLabel::loadResource(int type, const QUrl& name)
{
    const QVariant data = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::ImageResource || data.userType() != QMetaType::QByteArray)
        return data;
    // The document would decode the file's bytes into a pixmap itself; the same bytes give the same
    // pixmap, so a decoded one is kept by contents (a file changed on disk reads as new bytes).
    // Up to 32 MB of file and picture data are kept, the least recently used going first.
    static QCache<QByteArray, QPixmap> pictures(32 * 1024 * 1024);
    const QByteArray bytes = data.toByteArray();
    if (const QPixmap* known = pictures.object(bytes))
        return *known;
    QPixmap picture;
    if (!picture.loadFromData(bytes))
        return data;
    const qint64 cost = bytes.size() + qint64(picture.width()) * picture.height() * 4;
    if (cost < pictures.maxCost())
        pictures.insert(bytes, new QPixmap(picture), static_cast<int>(cost));
    return picture;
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
