// The message text helpers. Every scan keeps a position that only moves forward (or consumes the
// text it matched), so no input can make a helper loop.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include "client/core/KovTextFunctions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegExp>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtXml/QDomDocument>

#include <algorithm>

namespace {

const char kDefaultEmotionFile[] = "../Resources/Emotion/Emotion.xml";
// "<img src=" up to the next ">", as the rich-text editor writes its pictures.
const char kImgTagPattern[] = "(<img src=[^>]+>)";

QString& EmotionFile()
{
    static QString path = QString::fromLatin1(kDefaultEmotionFile);
    return path;
}

EmotionTable& Table()
{
    static EmotionTable table;
    return table;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("MsgTextHelpers", text);
}

QDateTime ParseMessageTime(const QString& time)
{
    return QDateTime::fromString(time, time.size() > 19 ? QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")
                                                        : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The server clock; before the first server time is known, the local clock.
QDateTime Now()
{
    const QDateTime now = GetServerDateTime();
    return now.isValid() ? now : QDateTime::currentDateTime();
}

QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

// EmotionImgTag of a picture path; the tags of pictures that exist are kept for the process (the
// emotion pictures are installed with the program), a missing one is looked for again each time.
QString CachedImgTag(const QString& path)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return it.value();
    const QString tag = EmotionImgTag(path);
    if (!tag.isEmpty())
        cache.insert(path, tag);
    return tag;
}

bool IsLeadByte(char c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

}  // namespace

EmotionTable& GetEmotionTable()
{
    if (Table().isEmpty())
        LoadEmotionTable();
    return Table();
}

void SetEmotionTableFile(const QString& path)
{
    EmotionFile() = path.isEmpty() ? QString::fromLatin1(kDefaultEmotionFile) : path;
}

void LoadEmotionTable()
{
    EmotionTable& table = Table();
    if (!table.isEmpty())
        return;
    QFile file(EmotionFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc(QStringLiteral("EmotionDoc"));
    if (!doc.setContent(&file)) {
        file.close();
        return;
    }
    const QDomNodeList tags = doc.elementsByTagName(QStringLiteral("tag"));
    for (int i = 0; i < tags.count(); ++i) {
        const QDomNodeList children = tags.at(i).childNodes();
        if (children.count() != 3)
            continue;
        const int id = children.at(0).toElement().text().toInt();
        table.insert(id, qMakePair(children.at(1).toElement().text(), children.at(2).toElement().text()));
    }
}

PickerTable& GetChartletTable()
{
    static PickerTable table;
    return table;
}

void SetChartletTable(const PickerTable& table)
{
    GetChartletTable() = table;
}

PickerTable& GetTextSymbolTable()
{
    static PickerTable table;
    return table;
}

void SetTextSymbolTable(const PickerTable& table)
{
    GetTextSymbolTable() = table;
}

QString FormatChatTime(const QString& time)
{
    const QDateTime when = ParseMessageTime(time);
    if (!when.isValid())
        return QString();
    const qint64 days = when.date().daysTo(Now().date());
    if (days == 0)
        return when.toString(QStringLiteral("hh:mm"));
    if (days == 1)
        return Tr("昨天 ") + when.toString(QStringLiteral("hh:mm"));
    return when.toString(QStringLiteral("MM-dd hh:mm:ss"));
}

QString FormatRelativeTime(const QString& time)
{
    const QDateTime when = ParseMessageTime(time);
    if (!when.isValid())
        return QString();
    const QDateTime now = Now();
    const qint64 days = when.date().daysTo(now.date());
    if (days > 0)
        return QString::number(days) + Tr("天前");
    const qint64 seconds = when.secsTo(now);
    if (seconds <= 0)
        return Tr("刚刚");
    if (seconds >= 3600)
        return QString::number(seconds / 3600) + Tr("小时前");
    if (seconds >= 60)
        return QString::number(seconds / 60) + Tr("分钟前");
    return QString::number(seconds) + Tr("秒钟前");
}

QString EmotionImgTag(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    if (!info.exists())
        return QString();
    return QStringLiteral("<img src = \"%1\">").arg(info.absoluteFilePath());
}

bool EmotionCodeToImgOne(QString& text, const QString& code)
{
    const EmotionTable& table = Table();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().second == code) {
            text.replace(code, EmotionImgTag(it.value().first));
            return true;
        }
    }
    return false;
}

bool IsEmotionCode(const QString& text)
{
    const EmotionTable& table = Table();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().second == text)
            return true;
    }
    return false;
}

QString ReplaceEmotionCodes(const QString& text, bool linkify)
{
    // The candidates are the bracketed texts without inner brackets, left to right. Each known
    // code becomes the picture of the first table entry (id order) with that code, everywhere it
    // occurs; since every occurrence of a code is itself a candidate, one pass that replaces each
    // candidate where it stands gives the same text. The table is read as it is now (callers hold
    // it by reference and may change it), through an index made for this call.
    static const QRegularExpression candidate(QStringLiteral("\\[[^\\[\\]]+\\]"));
    QString result;
    QHash<QString, QString> paths;
    QHash<QString, QString> tags;
    bool indexed = false;
    int from = 0;
    for (auto it = candidate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!indexed) {
            const EmotionTable& table = Table();
            for (auto e = table.constBegin(); e != table.constEnd(); ++e) {
                if (!paths.contains(e.value().second))
                    paths.insert(e.value().second, e.value().first);
            }
            result.reserve(text.size() + 64);
            indexed = true;
        }
        const QString code = match.captured();
        result += text.midRef(from, match.capturedStart() - from);
        const auto path = paths.constFind(code);
        if (path == paths.constEnd()) {
            result += code;
        } else {
            auto tag = tags.constFind(code);
            if (tag == tags.constEnd())
                tag = tags.insert(code, CachedImgTag(path.value()));
            result += tag.value();
        }
        from = match.capturedEnd();
    }
    if (!indexed)
        result = text;
    else
        result += text.midRef(from);
    if (linkify)
        result = LinkifyUrls(result);
    return result;
}

QString DerivedEmotionCode(const QString& tag)
{
    QString code = QStringLiteral("[") + tag.mid(tag.lastIndexOf(QLatin1Char('_')) + 1);
    const int dot = code.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        code.truncate(dot);
    return code + QLatin1Char(']');
}

QString EmotionImgToCode(const QString& html)
{
    // Left to right: each picture tag is replaced where it stands and the scan goes on after it,
    // which gives the same text as replacing every occurrence of each tag in turn, but cannot be
    // sent round again by a derived code that itself looks like a tag.
    QRegExp rx(QString::fromLatin1(kImgTagPattern));
    QString out;
    int from = 0;
    int pos;
    while ((pos = rx.indexIn(html, from)) != -1) {
        const QString tag = rx.cap(1);
        out += html.midRef(from, pos - from);
        if (tag.contains(QLatin1String("Emotion/exp")))
            out += DerivedEmotionCode(tag);
        from = pos + tag.size();
    }
    out += html.midRef(from);
    return out;
}

void EmotionImgToCodeOne(QString& html, const QString& tag)
{
    const QString code = tag.contains(QLatin1String("Emotion/exp")) ? DerivedEmotionCode(tag) : tag;
    if (IsEmotionCode(code))
        html.replace(tag, code);
}

void ExtractInsertedImages(const QString& html, QString& cleaned, QStringList& pictures)
{
    QRegExp rx(QString::fromLatin1(kImgTagPattern));
    QStringList paths;
    QString out;
    int from = 0;
    int pos;
    while ((pos = rx.indexIn(html, from)) != -1) {
        const QString tag = rx.cap(1);
        out += html.midRef(from, pos - from);
        if (!tag.contains(QLatin1String("Emotion/exp"))) {
            QString path = tag;
            path.remove(QStringLiteral("<img src=\""));
            path.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            path.chop(4);  // '" />' with which the editor closes the tag
            paths << path;
        } else {
            // A code that is not in the table keeps its picture tag; the scan goes on after it.
            const QString code = DerivedEmotionCode(tag);
            out += IsEmotionCode(code) ? code : tag;
        }
        from = pos + tag.size();
    }
    out += html.midRef(from);
    cleaned = out;
    pictures = paths.isEmpty() ? QStringList{QString()} : paths;
}

QString LinkifyUrls(const QString& text)
{
    static const QRegExp pattern(QStringLiteral(
        "((ftp://|http://|https://)[0-9a-zA-Z]+[0-9a-zA-Z\\.\\-]*[0-9a-zA-Z:]+[#0-9a-zA-Z;,/"
        "?:@&=+$\\.\\-_!~*'()%]*)"
        "|(www\\.[0-9a-zA-Z]+[0-9a-zA-Z\\.\\-]*[0-9a-zA-Z]+[#0-9a-zA-Z;,/?:@&=+$\\.\\-_!~*'()%]*)"));
    // A link reads left to right, isolated from the direction controls of the text around it: an
    // override the text left open before it would otherwise turn the address around, and the link
    // would read as another one than it leads to. The pattern takes no direction control into an
    // address, so what the link shows is its target (without "http://" for "www.").
    static const QString wwwLink = QStringLiteral(
        "%1<a onfocus=\"this.blur()\" target=\"_blank\" dir=\"ltr\" "
        "style=\"color:#508ecd;unicode-bidi:isolate;\" href=\"http://%2\">%2</a>");
    static const QString link = QStringLiteral(
        "%1<a onfocus=\"this.blur()\" target=\"_blank\" dir=\"ltr\" "
        "style=\"color:#508ecd;unicode-bidi:isolate;\" href=\"%2\">%2</a>");
    // The text is escaped markup: an address ends where an escaped quote, angle bracket or other
    // entity begins (an escaped ampersand stays, it belongs to a query).
    static const QRegularExpression escapedMarkup(QStringLiteral("&(?!amp;)#?[0-9a-zA-Z]+;"));
    QRegExp rx(pattern);
    QString out;
    int from = 0;
    int pos;
    while ((pos = rx.indexIn(text, from)) != -1 && rx.matchedLength() > 0) {
        QString url = rx.cap(0);
        const int markup = url.indexOf(escapedMarkup);
        if (markup >= 0)
            url.truncate(markup);
        const QString before = text.mid(from, pos - from);
        out += (url.startsWith(QLatin1String("www.")) ? wwwLink : link).arg(before, url);
        from = pos + url.size();
    }
    out += text.midRef(from);
    return out;
}

QString LinkifyAccountMentions(const QString& text, QString& plain)
{
    static const QString linkTemplate = QStringLiteral(
        "<a onfocus='this.blur()' href='mirel:%1' target='_blank' "
        "style='text-decoration:none;color:#b39ab2;'>%2</a>");
    QRegExp rx(QStringLiteral("@.{0,20}<[0-9]+>"));
    rx.setMinimal(true);
    QString out;
    QString rest = text;
    int pos;
    while ((pos = rx.indexIn(rest)) != -1) {
        const QString mention = rx.cap(0);
        const QString before = rest.left(pos);
        plain += before + mention.mid(1);
        out += ReplaceEmotionCodes(Escape(before), true);
        const int open = mention.lastIndexOf(QLatin1Char('<'));
        const int close = mention.lastIndexOf(QLatin1Char('>'));
        out += linkTemplate.arg(mention.mid(open + 1, close - open - 1), Escape(mention.left(open)));
        rest = rest.mid(pos + mention.size());
    }
    if (!rest.isEmpty()) {
        plain += rest;
        out += ReplaceEmotionCodes(Escape(rest), true);
    }
    return out;
}

QString WrapTextByWidth(const QString& text, int width, const QFontMetrics& metrics)
{
    QStringList outputs;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        QString out;
        for (;;) {
            const QString elided = metrics.elidedText(line, Qt::ElideRight, width);
            if (elided == line) {
                out += line;
                break;
            }
            int n = qMin(elided.size(), line.size());
            while (n > 1 && metrics.horizontalAdvance(line.left(n)) > width)
                --n;
            n = qMax(n, 1);
            out += line.left(n) + QLatin1Char('\n');
            if (line.size() <= n)
                break;
            line.remove(0, n);
        }
        outputs << out;
    }
    return outputs.join(QLatin1Char('\n'));
}

QString InsertLineBreaks(const QString& text, int n)
{
    if (n <= 0)
        return text;
    QString out;
    int pos = 0;
    while (text.size() - pos > n) {
        out += text.midRef(pos, n);
        out += QLatin1Char('\n');
        pos += n;
    }
    out += text.midRef(pos);
    return out;
}

void CutAtCharBoundary(QByteArray& bytes, int n)
{
    if (n <= 0) {
        bytes.clear();
        return;
    }
    if (bytes.size() <= n)
        return;
    int i = 0;
    while (i < n) {
        if (IsLeadByte(bytes.at(i))) {
            if (i == n - 1) {
                bytes.truncate(n - 1);
                return;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    bytes.truncate(n);
}

int CountDoubleByteChars(const QString& text)
{
    return GbkByteLength(text) - text.size();
}

QString TruncateToLocalBytes(const QString& text, unsigned n)
{
    const int limit = n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(n);
    if (GbkByteLength(text) <= limit)
        return text;
    return CutToGbkBytes(text, limit);
}

QString CloseOpenDirections(const QString& text)
{
    // The stack of what is open: 'e' for an embedding or override (closed by U+202C), 'i' for an
    // isolate (closed by U+2069, which also closes what was opened inside it).
    QString open;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E) {
            open.append(QLatin1Char('e'));
        } else if (u >= 0x2066 && u <= 0x2068) {
            open.append(QLatin1Char('i'));
        } else if (u == 0x202C) {
            if (open.endsWith(QLatin1Char('e')))
                open.chop(1);
        } else if (u == 0x2069) {
            const int isolate = open.lastIndexOf(QLatin1Char('i'));
            if (isolate >= 0)
                open.truncate(isolate);
        }
    }
    if (open.isEmpty())
        return text;
    QString out = text;
    for (int k = open.size() - 1; k >= 0; --k)
        out.append(open.at(k) == QLatin1Char('e') ? QChar(0x202C) : QChar(0x2069));
    return out;
}

QString IsolatePeerText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A closer of an isolate the text did not open would end the one around it early: dropped.
    QString inside;
    inside.reserve(text.size() + 2);
    int isolates = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068) {
            ++isolates;
        } else if (u == 0x2069) {
            if (isolates == 0)
                continue;
            --isolates;
        }
        inside.append(c);
    }
    // A left-to-right mark after it: a renderer that knows no isolates (the message view's
    // engine) would otherwise order the blanks and digits after a right-to-left ending with it.
    return QChar(0x2068) + CloseOpenDirections(inside) + QChar(0x2069) + QChar(0x200E);
}

QString ShownTextPart(const QString& text, int* leftOut)
{
    return TextStart(text, kMaxShownTextChars, leftOut);
}

QString BreakLongRuns(const QString& html, const QString& mark)
{
    QString out;
    out.reserve(html.size() + html.size() / kMaxUnbrokenRun * mark.size());
    int run = 0;
    for (int i = 0; i < html.size();) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {  // a tag: copied whole, and it ends the run
            const int end = html.indexOf(QLatin1Char('>'), i);
            const int next = end < 0 ? html.size() : end + 1;
            out.append(html.constData() + i, next - i);
            i = next;
            run = 0;
            continue;
        }
        int length = 1;
        if (c == QLatin1Char('&')) {  // an entity: one character
            const int end = html.indexOf(QLatin1Char(';'), i);
            if (end > i && end - i <= 10)
                length = end - i + 1;
        } else if (c.isHighSurrogate() && i + 1 < html.size() && html.at(i + 1).isLowSurrogate()) {
            length = 2;
        }
        if (c.isSpace() || html.midRef(i, length) == QLatin1String("&nbsp;")) {
            run = 0;
        } else {
            const bool combining =
                length == 2 ? QChar::isMark(QChar::surrogateToUcs4(c, html.at(i + 1))) : c.isMark();
            if (run >= kMaxUnbrokenRun && !combining) {
                out += mark;
                run = 0;
            }
            ++run;
        }
        out.append(html.constData() + i, length);
        i += length;
    }
    return out;
}

QString CutTextNotice(const QString& messageId, int leftOut)
{
    return QStringLiteral(
               "<br/><span style=\"color:#999999;\">%1</span> "
               "<a onfocus=\"this.blur()\" href=\"CopyTextUrl://URLLINK//%2\">%3</a>")
        .arg(QCoreApplication::translate("MsgListWidget", "……（消息过长，其余 %1 个字未显示）").arg(leftOut),
             QString(messageId).toHtmlEscaped(), QCoreApplication::translate("MsgListWidget", "复制全文"));
}
