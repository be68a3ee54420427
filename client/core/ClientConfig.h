// The installation's defaults in "conf/config.ini" below the program folder: one getter per key,
// plus the generic readers the settings store uses for keys of its own. Every call reads the file
// again, so an edit takes effect at the next call (outside a ConfigReadPass; the secretary account
// is kept with the file's stamp and read again when the file changes). A missing file or key gives
// the key's default; texts are cut at 259 characters; integers are the value's leading decimal
// number (0 when it has none). Section and key names match without regard to case.
#pragma once

#include "client/core/ThreadPass.h"

#include <QtCore/QString>

// Program folder (with a final "/") followed by "conf/config.ini".
QString GetConfigFilePath();

// The key's value in the configuration file, or `defaultValue` when the key (or the file) is missing.
QString ReadConfigString(const QString& section, const QString& key, const QString& defaultValue);
qint32 ReadConfigInt(const QString& section, const QString& key, qint32 defaultValue);
// Writes the value, creating the file, section or key as needed; failures are not reported.
void WriteConfigString(const QString& section, const QString& key, const QString& value);
// While one lives on a thread, the reads of the configuration on that thread (ReadConfigString,
// ReadConfigInt and the getters over them) answer each key with what its first read there found:
// a pass over every friend (a rebuild of the friend list) asks for the secretary account and the
// mail domain several times per friend, and one pass sees one configuration. A write on the
// thread forgets what the pass kept. Passes nest; the outermost one keeps the values.
struct ConfigPassValues;
class ConfigReadPass : public ThreadPass<ConfigPassValues>
{
public:
    ConfigReadPass();
    ~ConfigReadPass();
};

// [Domain]
QString GetXmppDomain();
QString GetZorvclientXmppDomain();
QString GetGroupXmppDomain();
QString GetMobileXmppDomain();
QString GetSipDomain();
QString GetCloudMailSuffix();
QString GetMulticatJID();
// The user id of the operator's secretary contact ([Friend] SecretaryAccount, default "10000"): the
// built-in contact of the friend list and the sender of help texts and system notices.
QString GetSecretaryAccount();
// "group." and the XMPP domain.
QString GetGroupDomain();
// "@" and the XMPP domain.
QString GetAtXmppDomain();

// Web addresses.
QString GetMirelHomepage();
QString GetZorvHomepage();
QString GetMirelMiniHomepage();

// Timings (seconds).
qint32 GetTimeBeforeTokenExpired();
qint32 GetTimeSpanForTokenGetFailed();
qint32 GetLoginTimeSpanForNetworkException();

// The first local port the SIP stack of the calls tries for its socket ([LocalSipPort]
// LocalSipPort, default 5060; a value that is no port, 1 to 65535, gives the default). Two
// installations on one machine can keep their calls' ports apart with it.
qint32 GetLocalSipPort();

// Texts of the XMPP register command.
QString GetXmppClientType();
QString GetXmppUseTls();
QString GetXmppUseZlib();
QString GetXmppMaxHeartbeatCount();

// Limits.
qint32 GetMaxCreateGroupSize();
qint32 GetMaxGroupMemberSize();
qint32 GetMaxCreateTempGroupSize();
qint32 GetMaxTempGroupMemberSize();
qint32 GetQueryGroupMemberPerPageSize();
qint32 GetQueryGroupMemberPSStatusNum();
qint32 GetMaxStrangerCount();
qint32 GetFeedNumPerPage();
qint32 GetMaxFeedLocalCacheSize();
qint32 GetCmntNumPerPage();
qint32 GetQueryNo();

// Switches of the user interface.
qint32 GetVideoFunctionOption();
qint32 GetShortCutKeyForMsg();
qint32 GetAutoHideOnDockSide();

// [LogConfig] LogLevel: 0 means the program writes no log.
qint32 GetLogLevel();

// [Backgrounds]
QString GetStartBackground0();
QString GetStartBackground1();
void SetStartBackground0(const QString& value);
void SetStartBackground1(const QString& value);
