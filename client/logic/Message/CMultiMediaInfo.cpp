/*
 * Derives a short, plain file suffix from a download address and formats a medium's fields as
 * text.
 */
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QRegularExpression>

QString CMultiMediaInfo::GetFileSuffixFromUrl(const QString& url)
{
    // The jump to "fileid" must precede the cut at "&": "get?x=1&fileid=ab.jpg&t=2" becomes
    // "fileid=ab.jpg&t=2", then "fileid=ab.jpg", then "jpg". Without a dot the whole rest is
    // tested, so "fileid=ab" fails on "=" and gives "dat".
    QString rest = url;
    const int fileId = rest.indexOf(QLatin1String("fileid"));
    if (fileId >= 0)
        rest = rest.mid(fileId);
    const int amp = rest.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        rest = rest.left(amp);
    const int dot = rest.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? rest.mid(dot + 1) : rest;
    static const QRegularExpression kSafe(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    if (!kSafe.match(suffix).hasMatch())
        return QStringLiteral("dat");
    return suffix;
}

QString CMultiMediaInfo::ToString() const
{
    return QStringLiteral(
               "  m_strUUID = %1, m_eType=%2, m_strUrl=%3, m_strFileSize=%4, m_iPlayTime=%5, "
               "m_strSrcFile=%6")
        .arg(m_strUUID)
        .arg(m_eType)
        .arg(m_strUrl, m_strFileSize)
        .arg(m_iPlayTime)
        .arg(m_strSrcFile);
}
