#include "client/UI/Widget/Input/InputHtml.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

namespace InputHtml {

namespace {

const QString kEmotionMark = QStringLiteral("Emotion/exp");

const QRegularExpression& ImageTagPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(<img src=[^>]+>)"));
    return pattern;
}

bool KeptChar(uint c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
           (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || c > 0xFFFF;
}

// Walks the picture tags of html from the start. Emotion tags with a known code are replaced by
// the code (all copies, as the emotion helper does); unknown ones stay and the walk goes on after
// them. Every other tag is replaced by marker and appended to pictures. Returns true when an
// emotion was replaced.
bool WalkTags(QString& html, const QString& marker, QStringList& pictures)
{
    bool emotions = false;
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch m = ImageTagPattern().match(html, from);
        if (!m.hasMatch())
            return emotions;
        const QString tag = m.captured(1);
        if (tag.contains(kEmotionMark)) {
            const QString before = html;
            EmotionImgToCodeOne(html, tag);
            if (html == before) {
                from = m.capturedEnd(1);
            } else {
                emotions = true;
                from = m.capturedStart(1);
            }
            continue;
        }
        pictures << tag;
        html.replace(m.capturedStart(1), tag.size(), marker);
        from = m.capturedStart(1) + marker.size();
    }
}

QString DecodeEntities(const QString& value)
{
    if (!value.contains(QLatin1Char('&')))
        return value;
    QString out = value;
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QString EncodeAttribute(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

struct Attribute
{
    QString name;  // lower case
    QString value;
    int start = 0;  // span of the whole attribute text
    int end = 0;
};

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Reads the attributes of the tag that starts at html[start] == '<' and whose name ends at pos;
// returns the position one past its closing ">" (html's size when it is not closed).
int ReadAttributes(const QString& html, int pos, QList<Attribute>* attributes)
{
    const int n = html.size();
    while (pos < n) {
        const QChar c = html.at(pos);
        if (c == QLatin1Char('>'))
            return pos + 1;
        if (IsSpace(c) || c == QLatin1Char('/')) {
            ++pos;
            continue;
        }
        Attribute a;
        a.start = pos;
        while (pos < n && !IsSpace(html.at(pos)) && html.at(pos) != QLatin1Char('=') &&
               html.at(pos) != QLatin1Char('>') && !(html.at(pos) == QLatin1Char('/') && a.start != pos))
            ++pos;
        a.name = html.mid(a.start, pos - a.start).toLower();
        int look = pos;
        while (look < n && IsSpace(html.at(look)))
            ++look;
        if (look < n && html.at(look) == QLatin1Char('=')) {
            pos = look + 1;
            while (pos < n && IsSpace(html.at(pos)))
                ++pos;
            if (pos < n && (html.at(pos) == QLatin1Char('"') || html.at(pos) == QLatin1Char('\''))) {
                const QChar quote = html.at(pos);
                const int close = html.indexOf(quote, pos + 1);
                const int stop = close < 0 ? n : close;
                a.value = DecodeEntities(html.mid(pos + 1, stop - pos - 1));
                pos = close < 0 ? n : close + 1;
            } else {
                const int valueStart = pos;
                while (pos < n && !IsSpace(html.at(pos)) && html.at(pos) != QLatin1Char('>'))
                    ++pos;
                a.value = DecodeEntities(html.mid(valueStart, pos - valueStart));
            }
        }
        a.end = pos;
        if (attributes && !a.name.isEmpty())
            attributes->append(a);
        if (pos == a.start)
            ++pos;  // a stray character; never stand still
    }
    return n;
}

// Visits the elements of html in document order; visit(name in lower case, start, position after
// the name) returns false to stop.
template <typename Visit>
void ScanTags(const QString& html, Visit visit)
{
    const int n = html.size();
    int pos = 0;
    while (pos < n) {
        const int open = html.indexOf(QLatin1Char('<'), pos);
        if (open < 0 || open + 1 >= n)
            return;
        if (html.midRef(open, 4) == QLatin1String("<!--")) {
            const int close = html.indexOf(QLatin1String("-->"), open + 4);
            if (close < 0)
                return;
            pos = close + 3;
            continue;
        }
        int nameEnd = open + 1;
        while (nameEnd < n && (html.at(nameEnd).isLetterOrNumber()))
            ++nameEnd;
        if (nameEnd == open + 1) {
            pos = open + 1;
            continue;
        }
        const QString name = html.mid(open + 1, nameEnd - open - 1).toLower();
        const int after = visit(name, open, nameEnd);
        if (after < 0)
            return;
        pos = after;
        if (name == QLatin1String("script") || name == QLatin1String("style")) {
            const int close = html.indexOf(QStringLiteral("</") + name, pos, Qt::CaseInsensitive);
            if (close < 0)
                return;
            pos = close;
        }
    }
}

}  // namespace

QString FilterXmlChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate())
            continue;
        if (KeptChar(c.unicode()))
            out += c;
    }
    return out;
}

QString PicturePathOfTag(const QString& tag)
{
    const int open = tag.indexOf(QLatin1Char('"'));
    QString path = open < 0 ? QString() : tag.mid(open + 1);
    path.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    path.chop(4);
    return path;
}

QString ConvertCopiedHtml(const QString& html, int width, int height, QString* picturePath)
{
    QString out = html;
    const QString marker = QUuid::createUuid().toString();
    QStringList pictures;
    WalkTags(out, marker, pictures);
    if (picturePath)
        picturePath->clear();
    if (pictures.isEmpty())
        return out;
    const QString path = PicturePathOfTag(pictures.last());
    if (picturePath)
        *picturePath = path;
    // The tag the clipboard carries: the display size, and the file as a URL that other programs
    // (and a later paste here) can open.
    QString tag = pictures.last();
    const int close = tag.lastIndexOf(QStringLiteral("/>"));
    if (close >= 0)
        tag.replace(close, 2, QStringLiteral("width=\"%1\" height=\"%2\" >").arg(width).arg(height));
    const int open = tag.indexOf(QLatin1Char('"'));
    const int shut = open < 0 ? -1 : tag.indexOf(QLatin1Char('"'), open + 1);
    if (shut > open)
        tag.replace(open + 1, shut - open - 1,
                    EncodeAttribute(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()));
    out.replace(marker, tag);
    return out;
}

QString ConvertPastedHtml(const QString& html, bool* holdsEmotions)
{
    QString out = html;
    const QString marker = QUuid::createUuid().toString();
    QStringList pictures;
    const bool emotions = WalkTags(out, marker, pictures);
    if (holdsEmotions)
        *holdsEmotions = emotions;
    if (!pictures.isEmpty())
        out.replace(marker, pictures.last());
    return out;
}

QList<ImgElement> ImgElements(const QString& html)
{
    QList<ImgElement> elements;
    ScanTags(html, [&](const QString& name, int start, int nameEnd) {
        if (name != QLatin1String("img"))
            return ReadAttributes(html, nameEnd, nullptr);
        QList<Attribute> attributes;
        ImgElement e;
        e.start = start;
        e.end = ReadAttributes(html, nameEnd, &attributes);
        for (const Attribute& a : attributes) {
            if (a.name == QLatin1String("src")) {
                e.src = a.value;
                break;
            }
        }
        elements << e;
        return e.end;
    });
    return elements;
}

QString LocalPathOfFileSrc(const QString& src)
{
    const QUrl url(src);
    if (url.isLocalFile())
        return url.toLocalFile();
    return src.mid(QStringLiteral("file:///").size());
}

QString FirstUsablePictureSrc(const QString& html)
{
    static const QStringList templatePictures{
        QStringLiteral("images/btn_ChatsDelete.png"), QStringLiteral("images/Broadcastplay_01.png"),
        QStringLiteral("images/Broadcastplay_00.png"), QStringLiteral("images/icon_BroadcastShare.png")};
    for (const ImgElement& e : ImgElements(html)) {
        if (e.src.isEmpty() || templatePictures.contains(e.src))
            continue;
        if (e.src.startsWith(QLatin1String("file:///"))) {
            const QString format = GetImageFormat(LocalPathOfFileSrc(e.src)).toLower();
            if (format == QLatin1String("png") || format == QLatin1String("jpg"))
                return e.src;
            continue;
        }
        return e.src;
    }
    return QString();
}

QString SetFirstImgAttributes(const QString& html, const QString& src, int width, int height)
{
    int start = -1;
    int end = -1;
    int nameEnd = -1;
    ScanTags(html, [&](const QString& name, int s, int ne) {
        if (name != QLatin1String("img"))
            return ReadAttributes(html, ne, nullptr);
        start = s;
        nameEnd = ne;
        end = ReadAttributes(html, ne, nullptr);
        return -1;
    });
    if (start < 0)
        return html;
    QList<Attribute> attributes;
    ReadAttributes(html, nameEnd, &attributes);
    const QList<QPair<QString, QString>> wanted{{QStringLiteral("src"), src},
                                                {QStringLiteral("width"), QString::number(width)},
                                                {QStringLiteral("height"), QString::number(height)}};
    QString tag = html.mid(start, nameEnd - start);
    QStringList done;
    for (const Attribute& a : attributes) {
        bool isWanted = false;
        for (const auto& w : wanted) {
            if (a.name != w.first)
                continue;
            isWanted = true;
            if (!done.contains(w.first)) {
                tag += QLatin1Char(' ') + w.first + QStringLiteral("=\"") + EncodeAttribute(w.second) +
                       QLatin1Char('"');
                done << w.first;
            }
        }
        if (!isWanted)
            tag += QLatin1Char(' ') + html.mid(a.start, a.end - a.start);
    }
    for (const auto& w : wanted) {
        if (!done.contains(w.first))
            tag += QLatin1Char(' ') + w.first + QStringLiteral("=\"") + EncodeAttribute(w.second) +
                   QLatin1Char('"');
    }
    tag += QStringLiteral(" />");
    return html.left(start) + tag + html.mid(end);
}

}  // namespace InputHtml
