#include "client/db/SettingKeys.h"

#include "client/core/HostDefaults.h"
#include "client/db/KovSetting.h"

namespace setting_keys_table {

using SettingKeys::Key;
using SettingKeys::Path;
using SettingKeys::Type;

constexpr qint32 U = KovSetting::kUserScope;
constexpr qint32 S = KovSetting::kSystemScope;
constexpr qint32 I = -1;
constexpr Type B = Type::Bool;
constexpr Type N = Type::Int;
constexpr Type T = Type::Text;
constexpr Path Two = Path::TwoStep;
constexpr Path Map = Path::MapOnly;
constexpr Path Ini = Path::IniOnly;

const char kAutoReplyText[] = "您好，我现在有事不在，一会再跟您联系。";

const Key kKeys[] = {
    // User scope.
    {"CloseAllSounds", B, U, "0", Two},
    {"FriendMsgSoundOption", B, U, "1", Two},
    {"FriendOnlineSoundOption", B, U, "1", Two},
    {"GroupMessageSoundOption", B, U, "1", Two},
    {"SystemMessageSoundOption", B, U, "1", Two},
    {"FriendMsgSoundFile", T, U, "friendmsg.wav", Two},
    {"GroupMessageSoundFile", T, U, "groupmsg.wav", Two},
    {"FriendOnlineSoundFile", T, U, "friendonline.wav", Two},
    {"SystemMessageSoundFile", T, U, "system.wav", Two},
    {"AlwaysOnFront", B, U, "1", Two},
    {"AutoHideOnDockSide", B, U, "1", Two},
    {"PopMiniWebPortalOnLoginSuccess", B, U, "1", Two},
    {"MirelExitPolicyOnCloseMainGui", N, U, "0", Two},
    {"CloseMainWindowTipsOption", N, U, "1", Two},
    {"autostartwhenboot", B, U, "0", Map},
    {"AutoRun", B, U, "0", Map},
    {"RememberSet4CloseMainGui", B, U, "0", Map},
    {"ShortCutKeyForMsg", N, U, "1", Two},
    {"ShortCutKeyForGetMsg", T, U, "CTRL+ALT+Z", Two},
    {"ShortCutKeyForFeeds", T, U, "CTRL+ALT+T", Two},
    {"ShortCutKeyForCaptureScreen", T, U, "", Map},
    {"ShortCutKeyForGetMsgInfo", T, U, "", Map},
    {"ShortCutKeyForCaptureScreenInfo", T, U, "", Map},
    {"ShortCutKeyForFeedsInfo", T, U, "", Map},
    {"BusyOnRunOtherFullScreenApp", B, U, "1", Two},
    {"AwayOnNoInputOption", B, U, "1", Two},
    {"AwayLimitTime", N, U, "10", Two},
    {"mm_switchleavestate", B, U, "1", Map},
    {"AutoReplyOption", B, U, "1", Two},
    {"AutoReplyOnAway", B, U, "0", Map},
    {"AutoReplyOnAwayContent", T, U, kAutoReplyText, Map},
    {"MailTipSwitch", B, U, "1", Two},
    {"UserFriendOnlineTip", N, U, "2", Two},
    {"MsgTipSwitch", B, U, "1", Map},
    {"ShortMsgDndEnable", B, U, "0", Map},
    {"ShortMsgDndBegin", T, U, "", Map},
    {"ShortMsgDndEnd", T, U, "", Map},
    {"FriendListOnlineTip", T, U, "", Map},
    {"ReceiveFeedsPolicy", B, U, "1", Map},
    {"mm_updatemethods", N, U, "0", Map},
    {"mm_id_auth", N, U, "0", Map},
    {"FileTransferPath", T, U, "", Two},  // default built by DefaultFileTransferPath
    {"ClientVersion", T, U, "", Map},
    // System scope.
    {"ProxyType", N, S, "0", Map},
    {"ProxyServer", T, S, "", Map},
    {"ProxyPort", N, S, "0", Map},
    {"ProxyUserName", T, S, "", Map},
    {"ProxyPassword", T, S, "", Map},  // the protected form; GetProxyInfo opens it
    {"LastWindowX", N, S, "-1", Map},
    {"LastWindowY", N, S, "-1", Map},
    {"LastWindowWidth", N, S, "0", Map},
    {"LastWindowHeight", N, S, "0", Map},
    // "conf/config.ini" only.
    {"FileTransferMaxFileSize", N, I, "100", Ini},
    {"PortalURL", T, I, "", Ini},
    // The VoIP AKA key (32 hexadecimal digits, both K and OPc of the SIP stack); empty by default
    // and never written to a log.
    {"VoipAkaKey", T, I, "", Ini},
    {"emailurl", T, I, HostDefaults::kMailServer, Ini},
    {"emailpcweburl", T, I, HostDefaults::kMailServer, Ini},
};

QString DefaultText(const Key& key, const KovSetting& store)
{
    if (qstrcmp(key.name, "FileTransferPath") == 0)
        return SettingKeys::DefaultFileTransferPath(store);
    return QString::fromUtf8(key.defaultValue);
}

}  // namespace setting_keys_table

namespace SettingKeys {

const Key* Table(size_t* count)
{
    if (count)
        *count = sizeof setting_keys_table::kKeys / sizeof setting_keys_table::kKeys[0];
    return setting_keys_table::kKeys;
}

const Key* Find(const QString& name)
{
    for (const Key& key : setting_keys_table::kKeys) {
        if (name == QLatin1String(key.name))
            return &key;
    }
    return nullptr;
}

QString DefaultFileTransferPath(const KovSetting& store)
{
    return QStringLiteral("%1Users/%2/FileRecv").arg(store.GetUserDataPath(), store.GetUserID());
}

}  // namespace SettingKeys

QString ReadSettingText(const QString& name, const KovSetting& store)
{
    const SettingKeys::Key* key = SettingKeys::Find(name);
    if (!key)
        return QString();
    const QString constant = setting_keys_table::DefaultText(*key, store);
    switch (key->path) {
        case SettingKeys::Path::TwoStep:
            return store.GetStringValue(name, store.GetConfigString(name, constant), key->scope);
        case SettingKeys::Path::MapOnly:
            return store.GetStringValue(name, constant, key->scope);
        case SettingKeys::Path::IniOnly:
            break;
    }
    return store.GetConfigString(name, constant);
}

qint32 ReadSettingInt(const QString& name, const KovSetting& store)
{
    const SettingKeys::Key* key = SettingKeys::Find(name);
    if (!key)
        return 0;
    const qint32 constant = QByteArray(key->defaultValue).toInt();
    switch (key->path) {
        case SettingKeys::Path::TwoStep:
            return store.GetIntValue(name, store.GetConfigInt(name, constant), key->scope);
        case SettingKeys::Path::MapOnly:
            return store.GetIntValue(name, constant, key->scope);
        case SettingKeys::Path::IniOnly:
            break;
    }
    return store.GetConfigInt(name, constant);
}

bool ReadSettingBool(const QString& name, const KovSetting& store)
{
    const SettingKeys::Key* key = SettingKeys::Find(name);
    if (!key)
        return false;
    const bool constant = QByteArray(key->defaultValue).toInt() != 0;
    switch (key->path) {
        case SettingKeys::Path::TwoStep:
            return store.GetBoolValue(name, store.GetConfigInt(name, constant ? 1 : 0) != 0, key->scope);
        case SettingKeys::Path::MapOnly:
            return store.GetBoolValue(name, constant, key->scope);
        case SettingKeys::Path::IniOnly:
            break;
    }
    return store.GetConfigInt(name, constant ? 1 : 0) != 0;
}

QString ReadSettingText(const QString& key)
{
    return ReadSettingText(key, *KovSetting::GetInstance());
}

qint32 ReadSettingInt(const QString& key)
{
    return ReadSettingInt(key, *KovSetting::GetInstance());
}

bool ReadSettingBool(const QString& key)
{
    return ReadSettingBool(key, *KovSetting::GetInstance());
}
