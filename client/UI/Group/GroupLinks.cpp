/*
 * Writes ids and names into link markup and reads ids back out of it, and measures or cuts text by
 * its encoded byte length rather than by characters.
 */
#include "client/UI/Group/GroupLinks.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/GbkText.h"
#include "client/logic/Message/GroupAddress.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace KOVXU {
namespace grouplinks {

QString Link(const QString& prefix, const QString& id, const QString& name)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(id));
    // One arg call fills the markers in a single pass; chained calls would take the %20 of an
    // encoded id for a marker.
    return QStringLiteral("<a href=\"%1:%2\" style=\"text-decoration:none\">%3(%4)</a>")
        .arg(prefix, encoded, name.toHtmlEscaped(), id.toHtmlEscaped());
}

bool ParseLink(const QString& link, QString* kind, QString* id)
{
    kind->clear();
    id->clear();
    const QStringList parts = link.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An encoded id holds no colon, so a well-formed link has exactly two parts; GID:1:2 has three
    // and is refused.
    if (parts.size() != 2)
        return false;
    const QString prefix = link.left(3);
    if (prefix != QLatin1String("GID") && prefix != QLatin1String("FID"))
        return false;
    if (parts.at(0) != prefix)
        return false;
    const QString decoded = QUrl::fromPercentEncoding(parts.at(1).toLatin1());
    if (decoded.isEmpty() || !IsBareIdSafe(decoded))
        return false;
    *kind = prefix;
    *id = decoded;
    return true;
}

QString CutToBytes(const QString& text, int maxBytes)
{
    return TruncateToLocalBytes(text, static_cast<unsigned>(qMax(0, maxBytes)));
}

int ByteLength(const QString& text)
{
    return GbkText::ToByteArray(text).size();
}

}  // namespace grouplinks
}  // namespace KOVXU
