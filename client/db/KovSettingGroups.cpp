// The group accessors of the settings store: the proxy record (with the password protected at
// rest), the user groups of window, sound, hot-key, away, automatic-reply and tip settings, the
// single-key accessors, and the proxy of the user's Internet settings.
#include "client/db/KovSetting.h"

#include "client/db/DbLog.h"
#include "client/db/DbText.h"
#include "client/db/StoredPassword.h"
#include "platform/win/Registry.h"

#include <QtCore/QUrl>

#include <cstring>

namespace kovsetting_groups {

const qint32 kSys = KovSetting::kSystemScope;
const qint32 kUser = KovSetting::kUserScope;

const char kInternetSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";
// Key text of the inner (account) layer of the stored form; the protection itself is the
// installation layer, whose key file only this user can read.
const char kProxyPasswordKeyText[] = "ProxyPassword";

QString Ascii(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// The stored form of a proxy password; false when it cannot be protected (no installation key).
bool ProtectProxyPassword(const QString& password, QString* stored)
{
    if (password.isEmpty()) {
        *stored = QStringLiteral("");
        return true;
    }
    const std::string sealed = EncryptStoredPassword(DbText::ToBytes(password), kProxyPasswordKeyText);
    if (!StoredPassword::IsWrapped(sealed))
        return false;
    *stored = Ascii(sealed);
    return true;
}

// The password of a stored value. A value that does not open (not in the protected form, as tables
// of earlier releases hold it, or sealed with another installation's key) is the plain password.
QString OpenProxyPassword(const QString& stored)
{
    const std::string bytes = stored.toStdString();
    if (stored.isEmpty() || !StoredPassword::IsWrapped(bytes))
        return stored;
    const std::string opened = DecryptStoredPassword(bytes, kProxyPasswordKeyText);
    return opened.empty() ? stored : DbText::FromBytes(opened);
}

}  // namespace kovsetting_groups

void ProxyInfoSetText(char* field, size_t size, const QString& text)
{
    if (!field || size == 0)
        return;
    std::memset(field, 0, size);
    const size_t room = size - 1;
    size_t used = 0;
    // GB18030 is stateless, so the bytes of the text are the bytes of its characters one after the
    // other: stop before the first character that would not fit whole.
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const std::string bytes = DbText::ToBytes(text.mid(i, length));
        if (used + bytes.size() > room)
            break;
        std::memcpy(field + used, bytes.data(), bytes.size());
        used += bytes.size();
        i += length;
    }
}

QString ProxyInfoText(const char* field, size_t size)
{
    if (!field)
        return QString();
    const size_t length = strnlen(field, size);
    return DbText::FromBytes(field, static_cast<int>(length));
}

qint32 KovSetting::GetProxyType() const
{
    return GetIntValue(QStringLiteral("ProxyType"), 0, kovsetting_groups::kSys);
}

void KovSetting::SetProxyType(qint32 type)
{
    SetIntValue(QStringLiteral("ProxyType"), type, kovsetting_groups::kSys);
}

bool KovSetting::GetProxyInfo(ProxyInfo& info) const
{
    using namespace kovsetting_groups;
    QString server;
    QString user;
    QString stored;
    QString unstored;
    qint32 port = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        server = TextLocked(QStringLiteral("ProxyServer"), QString(), kSys);
        port = IntLocked(QStringLiteral("ProxyPort"), 0, kSys);
        user = TextLocked(QStringLiteral("ProxyUserName"), QString(), kSys);
        stored = TextLocked(QStringLiteral("ProxyPassword"), QString(), kSys);
        unstored = m_unstoredProxyPassword;
    }
    const QString password = stored.isEmpty() ? unstored : OpenProxyPassword(stored);
    ProxyInfoSetText(info.server, server);
    info.port = port;
    ProxyInfoSetText(info.userName, user);
    ProxyInfoSetText(info.password, password);
    return true;
}

void KovSetting::SetProxyInfo(const ProxyInfo& info)
{
    using namespace kovsetting_groups;
    const QString password = ProxyInfoText(info.password);
    QString stored;
    const bool protectedOk = ProtectProxyPassword(password, &stored);
    if (!protectedOk)
        DB_LOG(1, "KovSetting::SetProxyInfo", "%s",
               "the proxy password cannot be protected: it is kept for this run only");
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("ProxyServer"), ProxyInfoText(info.server), kSys);
    SetLocked(QStringLiteral("ProxyPort"), QString::number(info.port), kSys);
    SetLocked(QStringLiteral("ProxyUserName"), ProxyInfoText(info.userName), kSys);
    SetLocked(QStringLiteral("ProxyPassword"), protectedOk ? stored : QString(), kSys);
    m_unstoredProxyPassword = protectedOk ? QString() : password;
}

void KovSetting::GetShortMsgDndSetting(bool& enable, QString& begin, QString& end) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    enable = BoolLocked(QStringLiteral("ShortMsgDndEnable"), false, kUser);
    begin = TextLocked(QStringLiteral("ShortMsgDndBegin"), QString(), kUser);
    end = TextLocked(QStringLiteral("ShortMsgDndEnd"), QString(), kUser);
}

void KovSetting::SetShortMsgDndSetting(bool enable, const QString& begin, const QString& end)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("ShortMsgDndEnable"), enable ? QStringLiteral("1") : QStringLiteral("0"), kUser);
    SetLocked(QStringLiteral("ShortMsgDndBegin"), begin, kUser);
    SetLocked(QStringLiteral("ShortMsgDndEnd"), end, kUser);
}

#define KOV_BOOL_TEXT(value) ((value) ? QStringLiteral("1") : QStringLiteral("0"))

bool KovSetting::GetWindowSetting(WindowSetting& s) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    s.autostartwhenboot = BoolLocked(QStringLiteral("autostartwhenboot"), false, kUser);
    s.AutoRun = BoolLocked(QStringLiteral("AutoRun"), false, kUser);
    s.PopMiniWebPortalOnLoginSuccess = BoolLocked(QStringLiteral("PopMiniWebPortalOnLoginSuccess"), true, kUser);
    s.AlwaysOnFront = BoolLocked(QStringLiteral("AlwaysOnFront"), true, kUser);
    s.AutoHideOnDockSide = BoolLocked(QStringLiteral("AutoHideOnDockSide"), true, kUser);
    s.RememberSet4CloseMainGui = BoolLocked(QStringLiteral("RememberSet4CloseMainGui"), false, kUser);
    s.MirelExitPolicyOnCloseMainGui = IntLocked(QStringLiteral("MirelExitPolicyOnCloseMainGui"), 0, kUser);
    return true;
}

void KovSetting::SetWindowSetting(const WindowSetting& s)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("autostartwhenboot"), KOV_BOOL_TEXT(s.autostartwhenboot), kUser);
    SetLocked(QStringLiteral("AutoRun"), KOV_BOOL_TEXT(s.AutoRun), kUser);
    SetLocked(QStringLiteral("PopMiniWebPortalOnLoginSuccess"), KOV_BOOL_TEXT(s.PopMiniWebPortalOnLoginSuccess),
              kUser);
    SetLocked(QStringLiteral("AlwaysOnFront"), KOV_BOOL_TEXT(s.AlwaysOnFront), kUser);
    SetLocked(QStringLiteral("AutoHideOnDockSide"), KOV_BOOL_TEXT(s.AutoHideOnDockSide), kUser);
    SetLocked(QStringLiteral("RememberSet4CloseMainGui"), KOV_BOOL_TEXT(s.RememberSet4CloseMainGui), kUser);
    SetLocked(QStringLiteral("MirelExitPolicyOnCloseMainGui"), QString::number(s.MirelExitPolicyOnCloseMainGui),
              kUser);
}

bool KovSetting::GetSoundSetting(SoundSetting& s) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    s.CloseAllSounds = BoolLocked(QStringLiteral("CloseAllSounds"), false, kUser);
    s.FriendMsgSoundOption = BoolLocked(QStringLiteral("FriendMsgSoundOption"), true, kUser);
    s.FriendOnlineSoundOption = BoolLocked(QStringLiteral("FriendOnlineSoundOption"), true, kUser);
    s.GroupMessageSoundOption = BoolLocked(QStringLiteral("GroupMessageSoundOption"), true, kUser);
    s.SystemMessageSoundOption = BoolLocked(QStringLiteral("SystemMessageSoundOption"), true, kUser);
    s.FriendMsgSoundFile =
        TextLocked(QStringLiteral("FriendMsgSoundFile"), QStringLiteral("../Resources/Audio/newMessage.wav"), kUser);
    s.FriendOnlineSoundFile =
        TextLocked(QStringLiteral("FriendOnlineSoundFile"), QStringLiteral("../Resources/Audio/Global.wav"), kUser);
    s.GroupMessageSoundFile =
        TextLocked(QStringLiteral("GroupMessageSoundFile"), QStringLiteral("../Resources/Audio/msg.wav"), kUser);
    s.SystemMessageSoundFile =
        TextLocked(QStringLiteral("SystemMessageSoundFile"), QStringLiteral("../Resources/Audio/shake.wav"), kUser);
    return true;
}

void KovSetting::SetSoundSetting(const SoundSetting& s)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("CloseAllSounds"), KOV_BOOL_TEXT(s.CloseAllSounds), kUser);
    SetLocked(QStringLiteral("FriendMsgSoundOption"), KOV_BOOL_TEXT(s.FriendMsgSoundOption), kUser);
    SetLocked(QStringLiteral("FriendOnlineSoundOption"), KOV_BOOL_TEXT(s.FriendOnlineSoundOption), kUser);
    SetLocked(QStringLiteral("GroupMessageSoundOption"), KOV_BOOL_TEXT(s.GroupMessageSoundOption), kUser);
    SetLocked(QStringLiteral("SystemMessageSoundOption"), KOV_BOOL_TEXT(s.SystemMessageSoundOption), kUser);
    SetLocked(QStringLiteral("FriendMsgSoundFile"), s.FriendMsgSoundFile, kUser);
    SetLocked(QStringLiteral("FriendOnlineSoundFile"), s.FriendOnlineSoundFile, kUser);
    SetLocked(QStringLiteral("GroupMessageSoundFile"), s.GroupMessageSoundFile, kUser);
    SetLocked(QStringLiteral("SystemMessageSoundFile"), s.SystemMessageSoundFile, kUser);
}

bool KovSetting::GetHotKeySetting(HotKeySetting& s) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    s.ShortCutKeyForMsg = IntLocked(QStringLiteral("ShortCutKeyForMsg"), 1, kUser);
    s.ShortCutKeyForGetMsg = TextLocked(QStringLiteral("ShortCutKeyForGetMsg"), QStringLiteral("CTRL+ALT+Z"), kUser);
    s.ShortCutKeyForCaptureScreen = TextLocked(QStringLiteral("ShortCutKeyForCaptureScreen"), QString(), kUser);
    s.ShortCutKeyForFeeds = TextLocked(QStringLiteral("ShortCutKeyForFeeds"), QString(), kUser);
    s.ShortCutKeyForGetMsgInfo = TextLocked(QStringLiteral("ShortCutKeyForGetMsgInfo"), QString(), kUser);
    s.ShortCutKeyForCaptureScreenInfo =
        TextLocked(QStringLiteral("ShortCutKeyForCaptureScreenInfo"), QString(), kUser);
    s.ShortCutKeyForFeedsInfo = TextLocked(QStringLiteral("ShortCutKeyForFeedsInfo"), QString(), kUser);
    return true;
}

void KovSetting::SetHotKeySetting(const HotKeySetting& s)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("ShortCutKeyForMsg"), QString::number(s.ShortCutKeyForMsg), kUser);
    SetLocked(QStringLiteral("ShortCutKeyForGetMsg"), s.ShortCutKeyForGetMsg, kUser);
    SetLocked(QStringLiteral("ShortCutKeyForCaptureScreen"), s.ShortCutKeyForCaptureScreen, kUser);
    SetLocked(QStringLiteral("ShortCutKeyForFeeds"), s.ShortCutKeyForFeeds, kUser);
    SetLocked(QStringLiteral("ShortCutKeyForGetMsgInfo"), s.ShortCutKeyForGetMsgInfo, kUser);
    SetLocked(QStringLiteral("ShortCutKeyForCaptureScreenInfo"), s.ShortCutKeyForCaptureScreenInfo, kUser);
    SetLocked(QStringLiteral("ShortCutKeyForFeedsInfo"), s.ShortCutKeyForFeedsInfo, kUser);
}

bool KovSetting::GetAwaySetting(AwaySetting& s) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    s.mm_switchleavestate = BoolLocked(QStringLiteral("mm_switchleavestate"), true, kUser);
    s.BusyOnRunOtherFullScreenApp = BoolLocked(QStringLiteral("BusyOnRunOtherFullScreenApp"), true, kUser);
    s.AwayLimitTime = IntLocked(QStringLiteral("AwayLimitTime"), 10, kUser);
    return true;
}

void KovSetting::SetAwaySetting(const AwaySetting& s)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("mm_switchleavestate"), KOV_BOOL_TEXT(s.mm_switchleavestate), kUser);
    SetLocked(QStringLiteral("BusyOnRunOtherFullScreenApp"), KOV_BOOL_TEXT(s.BusyOnRunOtherFullScreenApp), kUser);
    SetLocked(QStringLiteral("AwayLimitTime"), QString::number(s.AwayLimitTime), kUser);
}

bool KovSetting::GetAutoReplySetting(AutoReplySetting& s) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    s.AutoReplyOnAway = BoolLocked(QStringLiteral("AutoReplyOnAway"), false, kUser);
    s.AutoReplyOnAwayContent = TextLocked(QStringLiteral("AutoReplyOnAwayContent"),
                                          QStringLiteral("您好，我现在有事不在，一会再跟您联系。"), kUser);
    return true;
}

void KovSetting::SetAutoReplySetting(const AutoReplySetting& s)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("AutoReplyOnAway"), KOV_BOOL_TEXT(s.AutoReplyOnAway), kUser);
    SetLocked(QStringLiteral("AutoReplyOnAwayContent"), s.AutoReplyOnAwayContent, kUser);
}

bool KovSetting::GetTipSetting(TipSetting& s) const
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    s.MsgTipSwitch = BoolLocked(QStringLiteral("MsgTipSwitch"), true, kUser);
    s.MailTipSwitch = BoolLocked(QStringLiteral("MailTipSwitch"), true, kUser);
    s.UserFriendOnlineTip = IntLocked(QStringLiteral("UserFriendOnlineTip"), 2, kUser);
    s.FriendListOnlineTip = TextLocked(QStringLiteral("FriendListOnlineTip"), QString(), kUser);
    return true;
}

void KovSetting::SetTipSetting(const TipSetting& s)
{
    using namespace kovsetting_groups;
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("MsgTipSwitch"), KOV_BOOL_TEXT(s.MsgTipSwitch), kUser);
    SetLocked(QStringLiteral("MailTipSwitch"), KOV_BOOL_TEXT(s.MailTipSwitch), kUser);
    SetLocked(QStringLiteral("UserFriendOnlineTip"), QString::number(s.UserFriendOnlineTip), kUser);
}

#undef KOV_BOOL_TEXT

bool KovSetting::GetReceiveFeedsPolicy() const
{
    return GetBoolValue(QStringLiteral("ReceiveFeedsPolicy"), true, kovsetting_groups::kUser);
}

void KovSetting::SetReceiveFeedsPolicy(bool receive)
{
    SetBoolValue(QStringLiteral("ReceiveFeedsPolicy"), receive, kovsetting_groups::kUser);
}

qint32 KovSetting::GetUpdateMethod() const
{
    return GetIntValue(QStringLiteral("mm_updatemethods"), 0, kovsetting_groups::kUser);
}

void KovSetting::SetUpdateMethod(qint32 method)
{
    SetIntValue(QStringLiteral("mm_updatemethods"), method, kovsetting_groups::kUser);
}

qint32 KovSetting::GetIdAuth() const
{
    return GetIntValue(QStringLiteral("mm_id_auth"), 0, kovsetting_groups::kUser);
}

void KovSetting::SetIdAuth(qint32 idAuth)
{
    SetIntValue(QStringLiteral("mm_id_auth"), idAuth, kovsetting_groups::kUser);
}

bool KovSetting::IsIEProxyEnabled() const
{
    std::string value;
    if (!win::Registry::ReadString(win::RootKey::CurrentUser, kovsetting_groups::kInternetSettingsKey, "ProxyEnable",
                                   &value))
        return false;
    return value == "1";
}

bool KovSetting::GetIEProxyServer(ProxyInfo& info) const
{
    std::string value;
    if (!win::Registry::ReadString(win::RootKey::CurrentUser, kovsetting_groups::kInternetSettingsKey, "ProxyServer",
                                   &value))
        value.clear();
    QString text = QString::fromUtf8(value.data(), static_cast<int>(value.size()));
    text.remove(QStringLiteral("http="));
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString host = url.host();
    const int port = url.port();
    if (!url.isValid() || host.isEmpty() || port < 0)
        return false;
    ProxyInfoSetText(info.server, host);
    info.port = port;
    ProxyInfoSetText(info.userName, QString());
    ProxyInfoSetText(info.password, QString());
    return true;
}
