/*
 * Builds and checks the URLs and file paths the worker uses; the three functions share no state,
 * and the two checks compare parsed or normalised forms, not raw text.
 */
#include "client/services/CAB/CABUrlRules.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace CABUrlRules {

QString Encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool JoinServerPath(const QString& base, const QString& path, QString* url)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return false;
    for (const QChar c : path)
        if (c.unicode() < 0x21 || c.unicode() == 0x7F || c == QLatin1Char('\\'))
            return false;
    const QUrl baseUrl(base, QUrl::StrictMode);
    const QUrl joined(base + path, QUrl::StrictMode);
    // The base is checked too, so a configured address without a host refuses every path.
    if (!baseUrl.isValid() || !joined.isValid() || baseUrl.host().isEmpty() ||
        joined.scheme() != baseUrl.scheme() || joined.host() != baseUrl.host() ||
        joined.port() != baseUrl.port() || !joined.userInfo().isEmpty())
        return false;
    *url = base + path;
    return true;
}

bool IsFileInFolder(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Comparing parent folders after normalising refuses both directions: "folder/sub/a.png"
    // yields "folder/sub", and "folder/../a.png" yields the folder's parent.
    return QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

}  // namespace CABUrlRules
