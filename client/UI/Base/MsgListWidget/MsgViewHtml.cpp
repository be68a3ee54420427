/*
 * Turns message data into markup that can be placed in a page template. Escaping is split by
 * target, since attribute text, CSS identifiers and CSS strings each have their own special
 * characters. FileUrlAttribute chains AbsolutePath, URL encoding and EscapeAttribute, and
 * ChartletMarkup puts its result into an img tag. FillPlaceholders inserts values exactly as
 * given, so any escaping has to happen before the call.
 */
#include "client/UI/Base/MsgListWidget/MsgViewHtml.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/PeerPathNames.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace msgview {

QString FillPlaceholders(const QString& text, const QList<QPair<QString, QString>>& values)
{
    QString out;
    out.reserve(text.size());
    int from = 0;
    int at;
    while ((at = text.indexOf(QLatin1Char('@'), from)) != -1) {
        // Only keys that begin with "@" can match here. With keys "@a" and "@ab", the text "x@abc"
        // takes "@ab" and keeps the "c", whatever the order of the list.
        int best = -1;
        for (int i = 0; i < values.size(); ++i) {
            const QString& key = values.at(i).first;
            if (text.midRef(at, key.size()) == key && (best < 0 || key.size() > values.at(best).first.size()))
                best = i;
        }
        // An "@" that starts no key is copied through, and the search resumes one character later;
        // without that step the loop would find the same "@" forever.
        if (best < 0) {
            out += text.midRef(from, at + 1 - from);
            from = at + 1;
            continue;
        }
        out += text.midRef(from, at - from);
        out += values.at(best).second;
        from = at + values.at(best).first.size();
    }
    out += text.midRef(from);
    return out;
}

QString EscapeAttribute(const QString& text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString EscapeCssIdentifier(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        const bool start = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
        const bool inner = start || (u >= '0' && u <= '9') || u == '-';
        // A digit or "-" is allowed later but not first, so "1a" becomes "\31 a". The space ends
        // the escape; without it the "a" would be read as another hexadecimal digit.
        if (i == 0 ? start : inner)
            out += text.at(i);
        else
            out += QStringLiteral("\\%1 ").arg(u, 0, 16);
    }
    return out;
}

QString EscapeCssString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            // A raw line break would end the CSS string early, so it is written as its code
            // followed by the closing space.
            out += QLatin1String("\\a ");
            continue;
        }
        out += c;
    }
    return out;
}

QString AbsolutePath(const QString& relative)
{
    return QFileInfo(relative).absoluteFilePath();
}

QString FileUrlAttribute(const QString& path)
{
    // URL encoding comes first and entities second: "&" and "'" may stay literal in an encoded
    // path and still need escaping for the attribute.
    return EscapeAttribute(QUrl::fromLocalFile(AbsolutePath(path)).toString(QUrl::FullyEncoded));
}

QString LinkData(const QString& data)
{
    QString out = data;
    // A file named "50%20.png" is written "50%2520.png", which decodes once to the original name.
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    return out;
}

QString ChartletMarkup(const QString& ttid)
{
    static const QString folder = QStringLiteral("../Resources/Chartlet/");
    // Without a dot, section returns the whole text, so the id "png" would count as its own
    // suffix; the separate test for a dot rejects it.
    const QString suffix = ttid.section(QLatin1Char('.'), -1).toLower();
    bool shown = IsSafePeerPathName(ttid, 2) && ttid.contains(QLatin1Char('.')) &&
                 (suffix == QLatin1String("png") || suffix == QLatin1String("gif") ||
                  suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"));
    const QString relative = folder + ttid;
    const PickerTable& table = GetChartletTable();
    if (shown && !table.isEmpty()) {
        bool listed = false;
        // value(0) gives an empty string for an empty row, where at(0) would be out of range.
        for (const QStringList& entry : table)
            listed = listed || entry.value(0) == relative;
        shown = listed;
    }
    if (shown && IsFileExist(relative))
        return QStringLiteral("<img src=\"%1\"/>").arg(FileUrlAttribute(relative));
    return QStringLiteral("<img class=\"broken_sticker\" width=\"64\" height=\"64\" src=\"%1\"/>")
        .arg(FileUrlAttribute(GetClientPath(kPathResources) +
                              QStringLiteral("Skins_1/Icon/btn_DefaultPic.png")));
}

}  // namespace msgview
