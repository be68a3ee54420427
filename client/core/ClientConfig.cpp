#include "client/core/ClientConfig.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/HostDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

namespace {

// Longest text value handed out; longer values are cut.
constexpr int kMaxValueLength = 259;

QString Host(const char* text)
{
    return QString::fromUtf8(text);
}

// Private-profile reading: "[section]" lines open a section, "key=value" lines under it hold the
// keys; names compare case-insensitively, the first match wins, values are trimmed and lose one pair
// of surrounding quotes; lines starting with ';' are comments.
bool FindIniValue(const QString& path, const QString& section, const QString& key, QString* value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    bool inSection = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            if (inSection)
                return false;  // the section ended without the key
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
            v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
        return true;
    }
    return false;
}

// The leading decimal number of the text (an optional sign, then digits); 0 when there is none.
qint32 LeadingInt(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        n = n * 10 + (text[i].unicode() - '0');
        if (n > 0xFFFFFFFFLL)
            n = 0xFFFFFFFFLL;
    }
    // Wraps like an unsigned 32-bit value read back as signed.
    const quint32 u = static_cast<quint32>(negative ? -n : n);
    return static_cast<qint32>(u);
}

}  // namespace

QString GetConfigFilePath()
{
    return GetProgramDir() + QStringLiteral("conf/config.ini");
}

QString ReadConfigString(const QString& section, const QString& key, const QString& defaultValue)
{
    QString value;
    if (!FindIniValue(GetConfigFilePath(), section, key, &value))
        value = defaultValue;
    return value.left(kMaxValueLength);
}

qint32 ReadConfigInt(const QString& section, const QString& key, qint32 defaultValue)
{
    QString value;
    if (!FindIniValue(GetConfigFilePath(), section, key, &value))
        return defaultValue;
    return LeadingInt(value);
}

void WriteConfigString(const QString& section, const QString& key, const QString& value)
{
    const QString path = GetConfigFilePath();
    QStringList lines;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
            if (!lines.isEmpty() && lines.back().isEmpty())
                lines.removeLast();
        }
    }
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = -1;
    int insertAt = -1;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (sectionLine >= 0)
                break;  // end of our section
            const int close = line.indexOf(QLatin1Char(']'));
            if (line.mid(1, close < 0 ? -1 : close - 1).trimmed().compare(section, Qt::CaseInsensitive) ==
                0) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0 || line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        insertAt = i + 1;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        if (sectionLine < 0) {
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    // A read-only file stays as it is; otherwise the new text replaces it in one step.
    if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
        return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    out.commit();
}

// Text keys that share the section "Domain".
#define DOMAIN_TEXT(getter, key, def)                                                \
    QString getter()                                                                 \
    {                                                                                \
        return ReadConfigString(QStringLiteral("Domain"), QStringLiteral(key), def); \
    }
// Keys that stand in a section of their own name.
#define OWN_TEXT(getter, key, def)                                              \
    QString getter()                                                            \
    {                                                                           \
        return ReadConfigString(QStringLiteral(key), QStringLiteral(key), def); \
    }
#define OWN_INT(getter, key, def)                                            \
    qint32 getter()                                                          \
    {                                                                        \
        return ReadConfigInt(QStringLiteral(key), QStringLiteral(key), def); \
    }

DOMAIN_TEXT(GetXmppDomain, "XmppDomain", Host(HostDefaults::kImDomain))
DOMAIN_TEXT(GetZorvclientXmppDomain, "ZorvclientXmppDomain",
            QLatin1Char('@') + Host(HostDefaults::kImDomain) + QLatin1Char('/') +
                Host(HostDefaults::kPcResource))
DOMAIN_TEXT(GetGroupXmppDomain, "GroupXmppDomain", QStringLiteral("@group.") + Host(HostDefaults::kImDomain))
DOMAIN_TEXT(GetMobileXmppDomain, "MobileXmppDomain",
            QLatin1Char('@') + Host(HostDefaults::kImDomain) + QStringLiteral("/msisdn"))
DOMAIN_TEXT(GetSipDomain, "SipDomain", Host(HostDefaults::kImDomain))
DOMAIN_TEXT(GetCloudMailSuffix, "CloudMailSuffix", QLatin1Char('@') + Host(HostDefaults::kImDomain))
DOMAIN_TEXT(GetMulticatJID, "MulticatJID", QStringLiteral("multicast.") + Host(HostDefaults::kImDomain))

QString GetGroupDomain()
{
    return QStringLiteral("group.") + GetXmppDomain();
}

QString GetAtXmppDomain()
{
    return QLatin1Char('@') + GetXmppDomain();
}

OWN_TEXT(GetMirelHomepage, "MirelHomepage", Host(HostDefaults::kImHomepage))
OWN_TEXT(GetZorvHomepage, "ZorvHomepage", Host(HostDefaults::kOperatorPortal))
OWN_TEXT(GetMirelMiniHomepage, "MirelMiniHomepage",
         Host(HostDefaults::kMiniPageServer) + QStringLiteral("/pweb/pweb4/index.do?uid=someone"))

OWN_INT(GetTimeBeforeTokenExpired, "TimeBeforeTokenExpired", 600)
OWN_INT(GetTimeSpanForTokenGetFailed, "TimeSpanForTokenGetFailed", 60)
OWN_INT(GetLoginTimeSpanForNetworkException, "LoginTimeSpanForNetworkException", 10)

OWN_TEXT(GetXmppClientType, "XmppClientType", QStringLiteral("PC"))
OWN_TEXT(GetXmppUseTls, "XmppUseTls", QStringLiteral("0"))
OWN_TEXT(GetXmppUseZlib, "XmppUseZlib", QStringLiteral("0"))
OWN_TEXT(GetXmppMaxHeartbeatCount, "XmppMaxHeartbeatCount", QStringLiteral("5"))

OWN_INT(GetMaxCreateGroupSize, "MaxCreateGroupSize", 10)
OWN_INT(GetMaxGroupMemberSize, "MaxGroupMemberSize", 200)
OWN_INT(GetMaxCreateTempGroupSize, "MaxCreateTempGroupSize", 10)
OWN_INT(GetMaxTempGroupMemberSize, "MaxTempGroupMemberSize", 20)
OWN_INT(GetQueryGroupMemberPerPageSize, "QueryGroupMemberPerPageSize", 50)
OWN_INT(GetQueryGroupMemberPSStatusNum, "QueryGroupMemberPSStatusNum", 50)
OWN_INT(GetMaxStrangerCount, "MaxStrangerCount", 50)
OWN_INT(GetFeedNumPerPage, "FeedNumPerPage", 50)
OWN_INT(GetMaxFeedLocalCacheSize, "MaxFeedLocalCacheSize", 1000)
OWN_INT(GetCmntNumPerPage, "CmntNumPerPage", 50)
OWN_INT(GetQueryNo, "queryNo", 1)

OWN_INT(GetVideoFunctionOption, "VideoFunctionOption", 1)
OWN_INT(GetShortCutKeyForMsg, "ShortCutKeyForMsg", 1)
OWN_INT(GetAutoHideOnDockSide, "AutoHideOnDockSide", 1)

qint32 GetLogLevel()
{
    return ReadConfigInt(QStringLiteral("LogConfig"), QStringLiteral("LogLevel"), 0);
}

QString GetStartBackground0()
{
    return ReadConfigString(QStringLiteral("Backgrounds"), QStringLiteral("StartBackground0"), QString());
}

QString GetStartBackground1()
{
    return ReadConfigString(QStringLiteral("Backgrounds"), QStringLiteral("StartBackground1"), QString());
}

void SetStartBackground0(const QString& value)
{
    WriteConfigString(QStringLiteral("Backgrounds"), QStringLiteral("StartBackground0"), value);
}

void SetStartBackground1(const QString& value)
{
    WriteConfigString(QStringLiteral("Backgrounds"), QStringLiteral("StartBackground1"), value);
}
