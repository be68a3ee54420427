#include "client/UI/Widget/MsgTextHelpers.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

namespace {

const QString kEmotionFile = QStringLiteral("../Resources/Emotion/Emotion.xml");
const QString kEmotionMark = QStringLiteral("Emotion/exp");

EmotionTable& EmotionTableStorage()
{
    static EmotionTable table;
    return table;
}

const QRegularExpression& ImageTagPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(<img src=[^>]+>)"));
    return pattern;
}

const QRegularExpression& CodePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\[[^\\[\\]]+\\]"));
    return pattern;
}

// The first table entry (id order) with the code, or null.
const QPair<QString, QString>* EntryOfCode(const QString& code)
{
    const EmotionTable& table = GetEmotionTable();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().second == code)
            return &it.value();
    }
    return nullptr;
}

}  // namespace

EmotionTable& GetEmotionTable()
{
    if (EmotionTableStorage().isEmpty())
        LoadEmotionTable();
    return EmotionTableStorage();
}

void LoadEmotionTable()
{
    EmotionTable& table = EmotionTableStorage();
    if (!table.isEmpty())
        return;
    QFile file(kEmotionFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc(QStringLiteral("EmotionDoc"));
    if (!doc.setContent(&file))
        return;
    const QDomNodeList tags = doc.elementsByTagName(QStringLiteral("tag"));
    for (int i = 0; i < tags.count(); ++i) {
        const QDomNodeList children = tags.at(i).childNodes();
        if (children.count() != 3)
            continue;
        table.insert(children.at(0).toElement().text().toInt(),
                     qMakePair(children.at(1).toElement().text(), children.at(2).toElement().text()));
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

QString EmotionImgTag(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    if (!info.exists())
        return QString();
    return QStringLiteral("<img src = \"%1\">").arg(info.absoluteFilePath());
}

bool EmotionCodeToImgOne(QString& text, const QString& code)
{
    const QPair<QString, QString>* entry = EntryOfCode(code);
    if (!entry)
        return false;
    text.replace(code, EmotionImgTag(entry->first));
    return true;
}

bool IsEmotionCode(const QString& text)
{
    return EntryOfCode(text) != nullptr;
}

QString ReplaceEmotionCodes(const QString& text, bool linkify)
{
    QStringList candidates;
    for (auto it = CodePattern().globalMatch(text); it.hasNext();)
        candidates << it.next().captured(0);
    QString out = text;
    for (const QString& code : candidates)
        EmotionCodeToImgOne(out, code);
    return linkify ? LinkifyUrls(out) : out;
}

QString DerivedEmotionCode(const QString& tag)
{
    QString code = QLatin1Char('[') + tag.mid(tag.lastIndexOf(QLatin1Char('_')) + 1);
    const int dot = code.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        code.truncate(dot);
    return code + QLatin1Char(']');
}

QString EmotionImgToCode(const QString& html)
{
    // Every round removes all copies of one tag and puts in a shorter text (a derived code is
    // shorter than its tag), so the loop ends.
    QString out = html;
    for (;;) {
        const QRegularExpressionMatch m = ImageTagPattern().match(out);
        if (!m.hasMatch())
            return out;
        const QString tag = m.captured(1);
        out.replace(tag, tag.contains(kEmotionMark) ? DerivedEmotionCode(tag) : QString());
    }
}

void EmotionImgToCodeOne(QString& html, const QString& tag)
{
    const QString code = tag.contains(kEmotionMark) ? DerivedEmotionCode(tag) : tag;
    if (EntryOfCode(code))
        html.replace(tag, code);
}

void ExtractInsertedImages(const QString& html, QString& cleaned, QStringList& pictures)
{
    QString h = html;
    QStringList paths;
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch m = ImageTagPattern().match(h, from);
        if (!m.hasMatch())
            break;
        const QString tag = m.captured(1);
        if (!tag.contains(kEmotionMark)) {
            h.remove(m.capturedStart(1), tag.size());
            QString path = tag;
            path.remove(QStringLiteral("<img src=\""));
            path.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            path.chop(4);
            paths << path;
            from = m.capturedStart(1);
            continue;
        }
        const QString before = h;
        EmotionImgToCodeOne(h, tag);
        // An emotion whose code is unknown stays; the walk goes on after it.
        from = (h == before) ? m.capturedEnd(1) : m.capturedStart(1);
    }
    cleaned = h;
    pictures = paths.isEmpty() ? QStringList{QString()} : paths;
}

QString LinkifyUrls(const QString& text)
{
    static const QRegularExpression url(QStringLiteral(
        "((ftp://|http://|https://)[0-9a-zA-Z]+[0-9a-zA-Z\\.\\-]*[0-9a-zA-Z:]+[#0-9a-zA-Z;,/"
        "?:@&=+$\\.\\-_!~*'()%]*)"
        "|(www\\.[0-9a-zA-Z]+[0-9a-zA-Z\\.\\-]*[0-9a-zA-Z]+[#0-9a-zA-Z;,/?:@&=+$\\.\\-_!~*'()%]*)"));
    QString out;
    QString rest = text;
    for (;;) {
        const QRegularExpressionMatch m = url.match(rest);
        if (!m.hasMatch())
            break;
        const QString u = m.captured(0);
        const QString before = rest.left(m.capturedStart(0));
        const QString href = u.startsWith(QLatin1String("www.")) ? QStringLiteral("http://") + u : u;
        out +=
            before +
            QStringLiteral("<a onfocus=\"this.blur()\" target=\"_blank\" style=\"color:#508ecd;\" href=\"") +
            href + QStringLiteral("\">") + u + QStringLiteral("</a>");
        rest = rest.mid(m.capturedEnd(0));
    }
    return out + rest;
}
