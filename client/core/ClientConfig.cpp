/*
 * Answers settings by section and key from one INI file, each getter bringing the default for what
 * the file lacks. The getters, whether made by the macros or written out, end in ReadConfigString
 * or ReadConfigInt, which ask the thread's living ConfigReadPass first and go to the file only for
 * what it has not kept. Those maps belong to one thread and need no lock; WriteConfigString
 * empties them. The secretary account has a second store, shared by the threads under a mutex and
 * tied to the file's stamp, which is used only outside a pass.
 */
#include "client/core/ClientConfig.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/HostDefaults.h"

#include "client/core/rcs/RcsIni.h"
#include "platform/win/FileStamp.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <mutex>
#include <string>

namespace {

QString Host(const char* text)
{
    return QString::fromUtf8(text);
}

std::wstring W(const QString& text)
{
    return text.toStdWString();
}

}  // namespace

// Built anew at each call, because SetProgramDir can move the program folder while the process
// runs.
QString GetConfigFilePath()
{
    return GetProgramDir() + QStringLiteral("conf/config.ini");
}

// What the living ConfigReadPass of this thread has read, by section, key and default.
struct ConfigPassValues
{
    // Both maps use PassKey names. They are separate so that a text read and an integer read of
    // the same setting never answer each other.
    QHash<QString, QString> texts;
    QHash<QString, qint32> numbers;
};

// Defined here, where ConfigPassValues is complete; the header only declares it.
ConfigReadPass::ConfigReadPass() = default;
ConfigReadPass::~ConfigReadPass() = default;

namespace {

// The default is part of the name, so two callers that ask for one missing key with different
// defaults each get their own. The line breaks keep the parts apart: section "ab" with key "c"
// must not meet section "a" with key "bc".
QString PassKey(const QString& section, const QString& key, const QString& defaultValue)
{
    return section + QLatin1Char('\n') + key + QLatin1Char('\n') + defaultValue;
}

bool InConfigReadPass()
{
    return ConfigReadPass::Current() != nullptr;
}

}  // namespace

QString ReadConfigString(const QString& section, const QString& key, const QString& defaultValue)
{
    // Wrapped in a lambda so that the file is touched only without a pass or on the first request
    // within it.
    const auto read = [&] {
        return QString::fromStdWString(
            Rcs::IniReadString(W(GetConfigFilePath()), W(section), W(key), W(defaultValue)));
    };
    ConfigPassValues* const pass = ConfigReadPass::Current();
    if (!pass)
        return read();
    const QString name = PassKey(section, key, defaultValue);
    // A default returned for a missing key is kept like a found value, so a key added to the file
    // during the pass stays unseen until the pass ends or this thread writes.
    auto kept = pass->texts.constFind(name);
    if (kept == pass->texts.constEnd())
        kept = pass->texts.insert(name, read());
    return *kept;
}

qint32 ReadConfigInt(const QString& section, const QString& key, qint32 defaultValue)
{
    const auto read = [&] {
        return Rcs::IniReadInt(W(GetConfigFilePath()), W(section), W(key), defaultValue);
    };
    ConfigPassValues* const pass = ConfigReadPass::Current();
    if (!pass)
        return read();
    // The default goes in as decimal text, for example "LogConfig", "LogLevel" and "0" on three
    // lines.
    const QString name = PassKey(section, key, QString::number(defaultValue));
    auto kept = pass->numbers.constFind(name);
    if (kept == pass->numbers.constEnd())
        kept = pass->numbers.insert(name, read());
    return *kept;
}

// Everything kept is dropped, not just the written key: one key can have several entries, one for
// each default it was asked with. Passes living on other threads keep their values.
void WriteConfigString(const QString& section, const QString& key, const QString& value)
{
    if (ConfigPassValues* const pass = ConfigReadPass::Current()) {
        pass->texts.clear();
        pass->numbers.clear();
    }
    Rcs::IniWriteString(W(GetConfigFilePath()), W(section), W(key), W(value));
}

// `key` must be a string literal, as QStringLiteral requires. `def` is evaluated at each call,
// even when the file has the key.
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
// The number is returned as read, without a range check; GetLocalSipPort is written out below
// because it needs one.
#define OWN_INT(getter, key, def)                                            \
    qint32 getter()                                                          \
    {                                                                        \
        return ReadConfigInt(QStringLiteral(key), QStringLiteral(key), def); \
    }

// These defaults come from kImDomain and not from the configured XmppDomain. Setting XmppDomain
// alone therefore leaves the other six getters of this group on their own keys or on the built-in
// host.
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

namespace {

// The mutex covers only the kept record, not the file access, so threads may read the file side by
// side; each stores a value together with the stamp that belongs to it.
QString ReadSecretaryAccount()
{
    // Asked for every friend row several times per friend-list rebuild: the value is kept with
    // the stamp of the file it came from and read again when the file (or its path) changes. A
    // file changed just now is read at each call until its stamp has settled.
    struct Kept
    {
        // The path is compared along with the stamp, since SetProgramDir can point to another
        // file.
        std::string file;
        win::FileStamp stamp;
        QString value;
    };
    static std::mutex lock;
    static Kept kept;
    const std::string file = QFile::encodeName(GetConfigFilePath()).toStdString();
    win::FileStamp stamp;
    const bool stamped = win::FileStamp::Of(file, &stamp);
    // Without a stamp nothing can prove the kept value current, so it is neither used nor
    // replaced.
    if (stamped) {
        std::lock_guard<std::mutex> guard(lock);
        if (kept.file == file && kept.stamp == stamp)
            return kept.value;
    }
    const QString value = ReadConfigString(QStringLiteral("Friend"), QStringLiteral("SecretaryAccount"),
                                           QStringLiteral("10000"));
    win::FileStamp after;
    // The second stamp shows that the file did not change during the read. If an edit falls
    // between the first stamp and the read, the new value would otherwise be filed under the old
    // stamp; here the stamps differ and nothing is kept.
    if (stamped && stamp.Settled() && win::FileStamp::Of(file, &after) && after == stamp) {
        std::lock_guard<std::mutex> guard(lock);
        kept = Kept{file, stamp, value};
    }
    return value;
}

}  // namespace

// Both branches must use the same section, key and default, or the answer would depend on whether
// a pass is living.
QString GetSecretaryAccount()
{
    // Within a pass the pass keeps the value; outside one, the file's stamp tells whether the
    // kept value still holds.
    if (InConfigReadPass())
        return ReadConfigString(QStringLiteral("Friend"), QStringLiteral("SecretaryAccount"),
                                QStringLiteral("10000"));
    return ReadSecretaryAccount();
}

// Follows the configured domain: with XmppDomain set to "a.b" this gives "group.a.b", while
// GetGroupXmppDomain still answers from its own key.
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

qint32 GetLocalSipPort()
{
    // A missing key gives 5060 through the reader's default; a text without a number reads as 0
    // and, like 70000, is turned into 5060 by the range test.
    const qint32 port = ReadConfigInt(QStringLiteral("LocalSipPort"), QStringLiteral("LocalSipPort"), 5060);
    return port >= 1 && port <= 65535 ? port : 5060;
}

OWN_TEXT(GetXmppClientType, "XmppClientType", QStringLiteral("PC"))
// The stream is switched to TLS before the token is sent unless the setting says "0" (an operator
// that offers no TLS).
OWN_TEXT(GetXmppUseTls, "XmppUseTls", QStringLiteral("1"))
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

// With an empty default, a missing key and an empty value look the same to the caller.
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
