#include "client/services/Portal/PortalText.h"

#include "xml/CXML.h"

#include <limits>

namespace PortalText {

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

QString Document(const CXML& xml)
{
    return FromUtf8(xml.GetDoc());
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString FromUtf8(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

bool LeadingNumber(const QString& text, qint32* value)
{
    int i = 0;
    const int n = text.size();
    // The C locale's white space: blank, \t, \n, \v, \f, \r.
    while (i < n && (text[i] == QLatin1Char(' ') || (text[i].unicode() >= 9 && text[i].unicode() <= 13)))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 number = 0;
    bool digits = false;
    const qint64 limit = static_cast<qint64>(std::numeric_limits<qint32>::max()) + 1;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        digits = true;
        if (number <= limit)
            number = number * 10 + (text[i].unicode() - '0');
        ++i;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<qint32>::max())
        number = std::numeric_limits<qint32>::max();
    if (number < std::numeric_limits<qint32>::min())
        number = std::numeric_limits<qint32>::min();
    if (value)
        *value = static_cast<qint32>(number);
    return digits;
}

}  // namespace PortalText
