/*
 * Answers where the client's servers are, from the pairs of the last login, the configuration file
 * and built-in hosts. The getters follow one of three routes: login pairs and then the file, the
 * file alone, or the login pairs alone, each with a default at the end. All reads of the pairs go
 * through Snapshot, which takes the lock just long enough to copy a pointer. IsOperatorServerUrl
 * builds on the same getters and pairs to compare addresses by host and port.
 */
#include "client/core/UrlConfigMap.h"

#include "client/core/ClientConfig.h"
#include "client/core/HostDefaults.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace {

// Lower-cases the ASCII letters A-Z only; other characters stay as they are.
QString AsciiLower(const QString& text)
{
    // Replace and GetValue both pass names through here, and must go on doing so, or stored names
    // would no longer be found: "AccusationEmail" is kept and sought as "accusationemail".
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// A map entry, or when it is missing or empty the configuration file's key of the same name.
QString MapThenFile(const char* key, const QString& defaultValue)
{
    const QString name = QString::fromLatin1(key);
    // Asking with an empty default makes a missing entry and an empty one look alike, and both go
    // on to the file.
    const QString value = UrlConfigMap::GetInstance().GetValue(name, QString());
    if (!value.isEmpty())
        return value;
    return ReadConfigString(name, name, defaultValue);
}

QString FileOnly(const char* key, const QString& defaultValue)
{
    const QString name = QString::fromLatin1(key);
    return ReadConfigString(name, name, defaultValue);
}

QString Host(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

// Starts with an empty map rather than a null pointer, so that lookups before the first Replace
// need no check.
UrlConfigMap::UrlConfigMap() : m_map(std::make_shared<const QMap<QString, QString>>()) {}

UrlConfigMap& UrlConfigMap::GetInstance()
{
    static UrlConfigMap instance;
    return instance;
}

void UrlConfigMap::Replace(const QMap<QString, QString>& pairs)
{
    // The new map is built before the lock is taken, so readers wait only for the pointer swap.
    // Names that differ only in case fall together and the last in key order wins: of "Name" and
    // "name", the value of "name" stays.
    auto next = std::make_shared<QMap<QString, QString>>();
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it)
        next->insert(AsciiLower(it.key()), it.value());
    std::lock_guard<std::mutex> lock(m_lock);
    m_map = std::move(next);
}

std::shared_ptr<const QMap<QString, QString>> UrlConfigMap::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_map;
}

QString UrlConfigMap::GetValue(const QString& key, const QString& defaultValue) const
{
    // Holding the snapshot keeps the map alive while the iterator points into it, even if Replace
    // swaps in another one meanwhile.
    const auto map = Snapshot();
    const auto it = map->constFind(AsciiLower(key));
    return it == map->constEnd() ? defaultValue : it.value();
}

QMap<QString, QString> UrlConfigMap::GetAll() const
{
    return *Snapshot();
}

QString UrlConfigMap::GetAASUrl()
{
    return FileOnly("AASUrl", Host(HostDefaults::kAuthServer));
}

QString UrlConfigMap::GetMapUrl()
{
    return MapThenFile("MapUrl", Host(HostDefaults::kMapServer) + QStringLiteral("/maps?q=loc:"));
}

QString UrlConfigMap::MapLink(const QString& latitude, const QString& longitude)
{
    static const QRegularExpression degrees(QStringLiteral("^[+-]?[0-9]{1,3}(\\.[0-9]{1,15})?$"));
    const auto within = [](const QString& text, double bound) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return degrees.match(text).hasMatch() && ok && value >= -bound && value <= bound;
    };
    if (!within(latitude, 90) || !within(longitude, 180))
        return QString();
    // The texts go in as given, joined by an encoded comma. With the built-in address, 31.5 and
    // 121.25 end the link in "q=loc:31.5%2c121.25".
    return GetMapUrl() + latitude + QStringLiteral("%2c") + longitude;
}

QString UrlConfigMap::GetPortalURL()
{
    return MapThenFile("PortalURL", Host(HostDefaults::kImHomepage));
}

QString UrlConfigMap::GetRegisterUrl()
{
    return FileOnly("RegisterUrl", QString());
}

QString UrlConfigMap::GetForgetPasswordUrl()
{
    return FileOnly("ForgetPasswordUrl", QString());
}

QString UrlConfigMap::GetEmailUrl()
{
    // The built-in host steps in only when the login gave no such entry; an entry with an empty
    // value is returned empty.
    return GetInstance().GetValue(QStringLiteral("emailurl"), Host(HostDefaults::kMailServer));
}

QString UrlConfigMap::GetEmailPcWebUrl()
{
    return GetInstance().GetValue(QStringLiteral("emailpcweburl"), Host(HostDefaults::kMailServer));
}

QString UrlConfigMap::GetAccusationEmail()
{
    return GetInstance().GetValue(QStringLiteral("AccusationEmail"), QString());
}

QString UrlConfigMap::GetOUSUrl()
{
    return FileOnly(
        "OUSUrl", Host(HostDefaults::kVersionServer) + QStringLiteral("/OUS/webService/checkVersion.action"));
}

QString UrlConfigMap::GetImsPwd()
{
    return GetInstance().GetValue(QStringLiteral("imspwd"), QString());
}

QString UrlConfigMap::GetVoipAddr()
{
    return GetInstance().GetValue(QStringLiteral("voipaddr"), QString());
}

QString UrlConfigMap::GetMbPlatUrl()
{
    return MapThenFile("mbplaturl", QString());
}

namespace {

// "host:port" of a web address, the port filled in from the scheme; empty for anything else.
QString WebOrigin(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

}  // namespace

bool UrlConfigMap::IsOperatorServerUrl(const QString& url)
{
    const QString origin = WebOrigin(url);
    // Must come before the comparisons: a configured address that is unset also has an empty
    // origin, and two empty origins would count as a match.
    if (origin.isEmpty())
        return false;
    if (origin == WebOrigin(GetAASUrl()) || origin == WebOrigin(GetPortalURL()))
        return true;
    // Looks at every login value whatever its name. Values that are not web addresses give an
    // empty origin, which cannot equal the one sought.
    const QMap<QString, QString> all = GetInstance().GetAll();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (origin == WebOrigin(it.value()))
            return true;
    return false;
}
