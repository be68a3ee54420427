// The group accessors of the settings store: the proxy record (with the password protected at
// rest), the user groups of window, sound, hot-key, away, automatic-reply and tip settings, the
// single-key accessors, and the proxy of the user's Internet settings.
#include "client/db/KovSetting.h"

#include "client/core/GbkText.h"
#include "client/db/DbLog.h"
#include "client/db/StoredPassword.h"
#include "platform/win/Registry.h"

#include <QtCore/QUrl>

#include <cstring>

namespace kovgroups {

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
    const std::string sealed = EncryptStoredPassword(GbkText::ToBytes(password), kProxyPasswordKeyText);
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
    return opened.empty() ? stored : GbkText::FromBytes(opened);
}

}  // namespace kovgroups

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
        const std::string bytes = GbkText::ToBytes(text.mid(i, length));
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
    return GbkText::FromBytes(field, static_cast<int>(length));
}

qint32 KovSetting::GetProxyType() const
{
    return GetIntValue(QStringLiteral("ProxyType"), 0, kovgroups::kSys);
}

void KovSetting::SetProxyType(qint32 type)
{
    SetIntValue(QStringLiteral("ProxyType"), type, kovgroups::kSys);
}

bool KovSetting::GetProxyInfo(ProxyInfo& info) const
{
    QString server;
    QString user;
    QString stored;
    QString unstored;
    qint32 port = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        server = TextLocked(QStringLiteral("ProxyServer"), QString(), KovSetting::kSystemScope);
        port = IntLocked(QStringLiteral("ProxyPort"), 0, KovSetting::kSystemScope);
        user = TextLocked(QStringLiteral("ProxyUserName"), QString(), KovSetting::kSystemScope);
        stored = TextLocked(QStringLiteral("ProxyPassword"), QString(), KovSetting::kSystemScope);
        unstored = QString(m_unstoredProxyPassword.constData(), m_unstoredProxyPassword.size());
    }
    const QString password = stored.isEmpty() ? unstored : kovgroups::OpenProxyPassword(stored);
    ProxyInfoSetText(info.server, server);
    info.port = port;
    ProxyInfoSetText(info.userName, user);
    ProxyInfoSetText(info.password, password);
    return true;
}

void KovSetting::SetProxyInfo(const ProxyInfo& info)
{
    const QString password = ProxyInfoText(info.password);
    QString stored;
    const bool protectedOk = kovgroups::ProtectProxyPassword(password, &stored);
    if (!protectedOk)
        DB_LOG(1, "KovSetting::SetProxyInfo", "%s",
               "the proxy password cannot be protected: it is kept for this run only");
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("ProxyServer"), ProxyInfoText(info.server), KovSetting::kSystemScope);
    SetLocked(QStringLiteral("ProxyPort"), QString::number(info.port), KovSetting::kSystemScope);
    SetLocked(QStringLiteral("ProxyUserName"), ProxyInfoText(info.userName), KovSetting::kSystemScope);
    SetLocked(QStringLiteral("ProxyPassword"), protectedOk ? stored : QString(), KovSetting::kSystemScope);
    m_unstoredProxyPassword = protectedOk ? QString() : password;
}

void KovSetting::GetShortMsgDndSetting(bool& enable, QString& begin, QString& end) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    enable = BoolLocked(QStringLiteral("ShortMsgDndEnable"), false, KovSetting::kUserScope);
    begin = TextLocked(QStringLiteral("ShortMsgDndBegin"), QString(), KovSetting::kUserScope);
    end = TextLocked(QStringLiteral("ShortMsgDndEnd"), QString(), KovSetting::kUserScope);
}

void KovSetting::SetShortMsgDndSetting(bool enable, const QString& begin, const QString& end)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("ShortMsgDndEnable"), enable ? QStringLiteral("1") : QStringLiteral("0"),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortMsgDndBegin"), begin, KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortMsgDndEnd"), end, KovSetting::kUserScope);
}

#define KOV_BOOL_TEXT(value) ((value) ? QStringLiteral("1") : QStringLiteral("0"))

bool KovSetting::GetWindowSetting(WindowSetting& s) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    s.autostartwhenboot = BoolLocked(QStringLiteral("autostartwhenboot"), false, KovSetting::kUserScope);
    s.AutoRun = BoolLocked(QStringLiteral("AutoRun"), false, KovSetting::kUserScope);
    s.PopMiniWebPortalOnLoginSuccess =
        BoolLocked(QStringLiteral("PopMiniWebPortalOnLoginSuccess"), true, KovSetting::kUserScope);
    s.AlwaysOnFront = BoolLocked(QStringLiteral("AlwaysOnFront"), true, KovSetting::kUserScope);
    s.AutoHideOnDockSide = BoolLocked(QStringLiteral("AutoHideOnDockSide"), true, KovSetting::kUserScope);
    s.RememberSet4CloseMainGui =
        BoolLocked(QStringLiteral("RememberSet4CloseMainGui"), false, KovSetting::kUserScope);
    s.MirelExitPolicyOnCloseMainGui =
        IntLocked(QStringLiteral("MirelExitPolicyOnCloseMainGui"), 0, KovSetting::kUserScope);
    return true;
}

void KovSetting::SetWindowSetting(const WindowSetting& s)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("autostartwhenboot"), KOV_BOOL_TEXT(s.autostartwhenboot),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("AutoRun"), KOV_BOOL_TEXT(s.AutoRun), KovSetting::kUserScope);
    SetLocked(QStringLiteral("PopMiniWebPortalOnLoginSuccess"),
              KOV_BOOL_TEXT(s.PopMiniWebPortalOnLoginSuccess), KovSetting::kUserScope);
    SetLocked(QStringLiteral("AlwaysOnFront"), KOV_BOOL_TEXT(s.AlwaysOnFront), KovSetting::kUserScope);
    SetLocked(QStringLiteral("AutoHideOnDockSide"), KOV_BOOL_TEXT(s.AutoHideOnDockSide),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("RememberSet4CloseMainGui"), KOV_BOOL_TEXT(s.RememberSet4CloseMainGui),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("MirelExitPolicyOnCloseMainGui"),
              QString::number(s.MirelExitPolicyOnCloseMainGui), KovSetting::kUserScope);
}

bool KovSetting::GetSoundSetting(SoundSetting& s) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    s.CloseAllSounds = BoolLocked(QStringLiteral("CloseAllSounds"), false, KovSetting::kUserScope);
    s.FriendMsgSoundOption = BoolLocked(QStringLiteral("FriendMsgSoundOption"), true, KovSetting::kUserScope);
    s.FriendOnlineSoundOption =
        BoolLocked(QStringLiteral("FriendOnlineSoundOption"), true, KovSetting::kUserScope);
    s.GroupMessageSoundOption =
        BoolLocked(QStringLiteral("GroupMessageSoundOption"), true, KovSetting::kUserScope);
    s.SystemMessageSoundOption =
        BoolLocked(QStringLiteral("SystemMessageSoundOption"), true, KovSetting::kUserScope);
    s.FriendMsgSoundFile =
        TextLocked(QStringLiteral("FriendMsgSoundFile"), QStringLiteral("../Resources/Audio/newMessage.wav"),
                   KovSetting::kUserScope);
    s.FriendOnlineSoundFile =
        TextLocked(QStringLiteral("FriendOnlineSoundFile"), QStringLiteral("../Resources/Audio/Global.wav"),
                   KovSetting::kUserScope);
    s.GroupMessageSoundFile =
        TextLocked(QStringLiteral("GroupMessageSoundFile"), QStringLiteral("../Resources/Audio/msg.wav"),
                   KovSetting::kUserScope);
    s.SystemMessageSoundFile =
        TextLocked(QStringLiteral("SystemMessageSoundFile"), QStringLiteral("../Resources/Audio/shake.wav"),
                   KovSetting::kUserScope);
    return true;
}

void KovSetting::SetSoundSetting(const SoundSetting& s)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("CloseAllSounds"), KOV_BOOL_TEXT(s.CloseAllSounds), KovSetting::kUserScope);
    SetLocked(QStringLiteral("FriendMsgSoundOption"), KOV_BOOL_TEXT(s.FriendMsgSoundOption),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("FriendOnlineSoundOption"), KOV_BOOL_TEXT(s.FriendOnlineSoundOption),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("GroupMessageSoundOption"), KOV_BOOL_TEXT(s.GroupMessageSoundOption),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("SystemMessageSoundOption"), KOV_BOOL_TEXT(s.SystemMessageSoundOption),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("FriendMsgSoundFile"), s.FriendMsgSoundFile, KovSetting::kUserScope);
    SetLocked(QStringLiteral("FriendOnlineSoundFile"), s.FriendOnlineSoundFile, KovSetting::kUserScope);
    SetLocked(QStringLiteral("GroupMessageSoundFile"), s.GroupMessageSoundFile, KovSetting::kUserScope);
    SetLocked(QStringLiteral("SystemMessageSoundFile"), s.SystemMessageSoundFile, KovSetting::kUserScope);
}

bool KovSetting::GetHotKeySetting(HotKeySetting& s) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    s.ShortCutKeyForMsg = IntLocked(QStringLiteral("ShortCutKeyForMsg"), 1, KovSetting::kUserScope);
    s.ShortCutKeyForGetMsg = TextLocked(QStringLiteral("ShortCutKeyForGetMsg"), QStringLiteral("CTRL+ALT+Z"),
                                        KovSetting::kUserScope);
    s.ShortCutKeyForCaptureScreen =
        TextLocked(QStringLiteral("ShortCutKeyForCaptureScreen"), QString(), KovSetting::kUserScope);
    s.ShortCutKeyForFeeds =
        TextLocked(QStringLiteral("ShortCutKeyForFeeds"), QString(), KovSetting::kUserScope);
    s.ShortCutKeyForGetMsgInfo =
        TextLocked(QStringLiteral("ShortCutKeyForGetMsgInfo"), QString(), KovSetting::kUserScope);
    s.ShortCutKeyForCaptureScreenInfo =
        TextLocked(QStringLiteral("ShortCutKeyForCaptureScreenInfo"), QString(), KovSetting::kUserScope);
    s.ShortCutKeyForFeedsInfo =
        TextLocked(QStringLiteral("ShortCutKeyForFeedsInfo"), QString(), KovSetting::kUserScope);
    return true;
}

void KovSetting::SetHotKeySetting(const HotKeySetting& s)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("ShortCutKeyForMsg"), QString::number(s.ShortCutKeyForMsg),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortCutKeyForGetMsg"), s.ShortCutKeyForGetMsg, KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortCutKeyForCaptureScreen"), s.ShortCutKeyForCaptureScreen,
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortCutKeyForFeeds"), s.ShortCutKeyForFeeds, KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortCutKeyForGetMsgInfo"), s.ShortCutKeyForGetMsgInfo, KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortCutKeyForCaptureScreenInfo"), s.ShortCutKeyForCaptureScreenInfo,
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("ShortCutKeyForFeedsInfo"), s.ShortCutKeyForFeedsInfo, KovSetting::kUserScope);
}

bool KovSetting::GetAwaySetting(AwaySetting& s) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    s.mm_switchleavestate = BoolLocked(QStringLiteral("mm_switchleavestate"), true, KovSetting::kUserScope);
    s.BusyOnRunOtherFullScreenApp =
        BoolLocked(QStringLiteral("BusyOnRunOtherFullScreenApp"), true, KovSetting::kUserScope);
    s.AwayLimitTime = IntLocked(QStringLiteral("AwayLimitTime"), 10, KovSetting::kUserScope);
    return true;
}

void KovSetting::SetAwaySetting(const AwaySetting& s)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("mm_switchleavestate"), KOV_BOOL_TEXT(s.mm_switchleavestate),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("BusyOnRunOtherFullScreenApp"), KOV_BOOL_TEXT(s.BusyOnRunOtherFullScreenApp),
              KovSetting::kUserScope);
    SetLocked(QStringLiteral("AwayLimitTime"), QString::number(s.AwayLimitTime), KovSetting::kUserScope);
}

bool KovSetting::GetAutoReplySetting(AutoReplySetting& s) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    s.AutoReplyOnAway = BoolLocked(QStringLiteral("AutoReplyOnAway"), false, KovSetting::kUserScope);
    s.AutoReplyOnAwayContent =
        TextLocked(QStringLiteral("AutoReplyOnAwayContent"),
                   QStringLiteral("您好，我现在有事不在，一会再跟您联系。"), KovSetting::kUserScope);
    return true;
}

void KovSetting::SetAutoReplySetting(const AutoReplySetting& s)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("AutoReplyOnAway"), KOV_BOOL_TEXT(s.AutoReplyOnAway), KovSetting::kUserScope);
    SetLocked(QStringLiteral("AutoReplyOnAwayContent"), s.AutoReplyOnAwayContent, KovSetting::kUserScope);
}

bool KovSetting::GetTipSetting(TipSetting& s) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    s.MsgTipSwitch = BoolLocked(QStringLiteral("MsgTipSwitch"), true, KovSetting::kUserScope);
    s.MailTipSwitch = BoolLocked(QStringLiteral("MailTipSwitch"), true, KovSetting::kUserScope);
    s.UserFriendOnlineTip = IntLocked(QStringLiteral("UserFriendOnlineTip"), 2, KovSetting::kUserScope);
    s.FriendListOnlineTip =
        TextLocked(QStringLiteral("FriendListOnlineTip"), QString(), KovSetting::kUserScope);
    return true;
}

void KovSetting::SetTipSetting(const TipSetting& s)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SetLocked(QStringLiteral("MsgTipSwitch"), KOV_BOOL_TEXT(s.MsgTipSwitch), KovSetting::kUserScope);
    SetLocked(QStringLiteral("MailTipSwitch"), KOV_BOOL_TEXT(s.MailTipSwitch), KovSetting::kUserScope);
    SetLocked(QStringLiteral("UserFriendOnlineTip"), QString::number(s.UserFriendOnlineTip),
              KovSetting::kUserScope);
}

#undef KOV_BOOL_TEXT

bool KovSetting::GetReceiveFeedsPolicy() const
{
    return GetBoolValue(QStringLiteral("ReceiveFeedsPolicy"), true, kovgroups::kUser);
}

void KovSetting::SetReceiveFeedsPolicy(bool receive)
{
    SetBoolValue(QStringLiteral("ReceiveFeedsPolicy"), receive, kovgroups::kUser);
}

qint32 KovSetting::GetUpdateMethod() const
{
    return GetIntValue(QStringLiteral("mm_updatemethods"), 0, kovgroups::kUser);
}

void KovSetting::SetUpdateMethod(qint32 method)
{
    SetIntValue(QStringLiteral("mm_updatemethods"), method, kovgroups::kUser);
}

qint32 KovSetting::GetIdAuth() const
{
    return GetIntValue(QStringLiteral("mm_id_auth"), 0, kovgroups::kUser);
}

void KovSetting::SetIdAuth(qint32 idAuth)
{
    SetIntValue(QStringLiteral("mm_id_auth"), idAuth, kovgroups::kUser);
}

bool KovSetting::IsIEProxyEnabled() const
{
    std::string value;
    if (!win::Registry::ReadString(win::RootKey::CurrentUser, kovgroups::kInternetSettingsKey, "ProxyEnable",
                                   &value))
        return false;
    return value == "1";
}

bool KovSetting::GetIEProxyServer(ProxyInfo& info) const
{
    std::string value;
    if (!win::Registry::ReadString(win::RootKey::CurrentUser, kovgroups::kInternetSettingsKey, "ProxyServer",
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
