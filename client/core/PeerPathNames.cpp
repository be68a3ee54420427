#include "client/core/PeerPathNames.h"

#include <QtCore/QStringList>

bool IsSafePeerPathName(const QString& name, int maxParts)
{
    if (name.isEmpty() || maxParts < 1)
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.size() > maxParts)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxPeerNamePart || part.startsWith(QLatin1Char('.')))
            return false;
        for (const QChar c : part) {
            const QChar::Category category = c.category();
            if (c == QLatin1Char('\\') || c == QLatin1Char(':') || category == QChar::Other_Control ||
                category == QChar::Other_Format || category == QChar::Separator_Line ||
                category == QChar::Separator_Paragraph)
                return false;
        }
    }
    return true;
}
