#include "client/db/ServerAddressMap.h"

#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/HostDefaults.h"
#include "client/db/KovSetting.h"

#include <mutex>

namespace addrmap {

// The keys a fill copies, in its order.
const char* const kKeys[] = {"xmppaddr",    "tnllist",       "tnluser",     "tnlpwd",    "cabsyncmlurl",
                             "cabgroupurl", "portalurl",     "sorvelurl",   "rifurl",    "boshurl",
                             "emailurl",    "emailpcweburl", "mbportalurl", "mbplaturl", "popup_mini_window"};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

QMap<QString, QString>& Map()
{
    static QMap<QString, QString> map;
    return map;
}

// The value of `key`, or `fallback` when no answer named it. The value is copied under the lock
// into a text of its own, so a reader never shares data with a text a later fill replaces.
QString Value(const char* key, const QString& fallback)
{
    std::lock_guard<std::mutex> hold(Lock());
    const QMap<QString, QString>& map = Map();
    const auto it = map.constFind(QLatin1String(key));
    return it == map.constEnd() ? fallback : QString(it.value().constData(), it.value().size());
}

QString Join(const QString& host, const QString& port)
{
    return QStringLiteral("%1:%2").arg(host, port);
}

QString ServiceAddress(const char* port)
{
    return Join(QStringLiteral("http://") + GetDefaultServiceHost(), QLatin1String(port));
}

std::string Bytes(const QString& text)
{
    return GbkText::ToBytes(text);
}

bool IsNull(const QString& text)
{
    return text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

QString WithoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString WithSlash(QString text)
{
    if (!text.isEmpty() && !IsNull(text) && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

QString MailAddress(const char* key)
{
    QString text = Value(key, QString());
    if (text.isEmpty() || IsNull(text)) {
        const QString name = QLatin1String(key);
        text = KovSetting::GetInstance()->GetConfigString(name, QString::fromUtf8(HostDefaults::kMailServer));
    }
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

// C's atoi: blanks skipped, an optional sign, the digits up to the first other character; no digits
// give 0. Overflow saturates instead of being undefined.
int Atoi(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') ||
                               (text.at(i) >= QLatin1Char('\t') && text.at(i) <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<int>(value);
}

}  // namespace addrmap

void FillServerAddressMap(QMap<QString, QString> answer)
{
    if (answer.isEmpty())
        return;
    const QString portalKey = QStringLiteral("portalurl");
    if (answer.contains(portalKey)) {
        const QString configured =
            KovSetting::GetInstance()->GetConfigString(QStringLiteral("PortalURL"), QString());
        if (!configured.isEmpty())
            answer.insert(portalKey, configured);
    }
    std::lock_guard<std::mutex> hold(addrmap::Lock());
    QMap<QString, QString>& map = addrmap::Map();
    for (const char* key : addrmap::kKeys) {
        const auto it = answer.constFind(QLatin1String(key));
        if (it != answer.constEnd())
            map.insert(it.key(), it.value().isNull() ? QStringLiteral("") : it.value());
    }
}

void ResetServerAddressMap()
{
    std::lock_guard<std::mutex> hold(addrmap::Lock());
    addrmap::Map().clear();
}

QStringList SplitServerAddressText(QString text)
{
    if (text.contains(QLatin1String("http://")))
        text.remove(QStringLiteral("http://"));
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString GetDefaultXmppHost()
{
    return ReadConfigString(QStringLiteral("DefaultXmppHost"), QStringLiteral("DefaultXmppHost"),
                            QString::fromUtf8(HostDefaults::kXmppServerHost));
}

QString GetDefaultServiceHost()
{
    return ReadConfigString(QStringLiteral("DefaultServiceHost"), QStringLiteral("DefaultServiceHost"),
                            QString::fromUtf8(HostDefaults::kServiceHost));
}

QString GetTunnelDefault()
{
    return ReadConfigString(QStringLiteral("TnlDefault"), QStringLiteral("TnlDefault"),
                            QStringLiteral("83605"));
}

QString DefaultXmppAddressText()
{
    return addrmap::Join(GetDefaultXmppHost(), QStringLiteral("5222"));
}

QString DefaultBoshAddressText()
{
    return addrmap::Join(QStringLiteral("bosh"), QStringLiteral("bosh"));
}

std::string GetServerXmppAddr(std::string& host, std::string& port)
{
    const QString first =
        SplitServerAddressText(addrmap::Value("xmppaddr", DefaultXmppAddressText())).first();
    const int colon = first.indexOf(QLatin1Char(':'));
    if (!first.isEmpty() && colon >= 0) {
        host = addrmap::Bytes(first.left(colon));
        port = addrmap::Bytes(first.mid(colon + 1));
    }
    return addrmap::Bytes(first);
}

std::string GetServerBoshUrl()
{
    return addrmap::Bytes(
        SplitServerAddressText(addrmap::Value("boshurl", DefaultBoshAddressText())).first());
}

std::string GetServerTnlList()
{
    return addrmap::Bytes(
        addrmap::Value("tnllist", addrmap::Join(QStringLiteral("tnllist"), QStringLiteral("tnllist"))));
}

std::string GetServerTnlUser()
{
    return addrmap::Bytes(addrmap::Value("tnluser", GetTunnelDefault()));
}

std::string GetServerTnlPwd()
{
    return addrmap::Bytes(addrmap::Value("tnlpwd", GetTunnelDefault()));
}

std::string GetServerCabGroupUrl()
{
    return addrmap::Bytes(
        addrmap::WithoutTrailingSlash(addrmap::Value("cabgroupurl", addrmap::ServiceAddress("3040"))));
}

std::string GetServerSorvelUrl()
{
    return addrmap::Bytes(addrmap::WithoutTrailingSlash(
        addrmap::Value("sorvelurl", addrmap::Join(QStringLiteral("sorv"), QStringLiteral("sorv")))));
}

std::string GetServerPortalUrl()
{
    return addrmap::Bytes(addrmap::WithSlash(addrmap::Value("portalurl", addrmap::ServiceAddress("8080"))));
}

std::string GetServerRifUrl()
{
    return addrmap::Bytes(addrmap::WithSlash(addrmap::Value("rifurl", addrmap::ServiceAddress("5842"))));
}

std::string GetServerMbPortalUrl()
{
    return addrmap::Bytes(addrmap::WithSlash(addrmap::Value("mbportalurl", QString())));
}

std::string GetServerMbPlatUrl()
{
    return addrmap::Bytes(addrmap::WithSlash(addrmap::Value("mbplaturl", QString())));
}

std::string GetServerEmailUrl()
{
    return addrmap::Bytes(addrmap::MailAddress("emailurl"));
}

std::string GetServerEmailPcWebUrl()
{
    return addrmap::Bytes(addrmap::MailAddress("emailpcweburl"));
}

int GetServerPopupMiniWindow()
{
    return addrmap::Atoi(addrmap::Value("popup_mini_window", QStringLiteral("0")));
}
