// The records of the settings store's group accessors (KovSetting.h): the proxy record with its
// fixed text fields, and one record per group of window, sound, hot-key, away, automatic-reply and
// tip settings. Each field carries the setting key named beside it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The proxy of the network settings. Texts are 8-bit (GB18030) bytes ending in a zero byte; a copy
// into a field never runs past it and never splits a character (ProxyInfoSetText).
struct ProxyInfo
{
    char server[50] = {};     // ProxyServer: at most 49 bytes
    char userName[100] = {};  // ProxyUserName: at most 99 bytes
    char password[100] = {};  // ProxyPassword: at most 99 bytes
    qint32 port = 0;          // ProxyPort
};

// Copies the 8-bit form of `text` into `field` (of `size` bytes), cut at a character boundary so
// that the terminating zero fits.
void ProxyInfoSetText(char* field, size_t size, const QString& text);
template <size_t N>
void ProxyInfoSetText(char (&field)[N], const QString& text)
{
    ProxyInfoSetText(field, N, text);
}
// The text of a field (read up to its zero byte or its end, whichever comes first).
QString ProxyInfoText(const char* field, size_t size);
template <size_t N>
QString ProxyInfoText(const char (&field)[N])
{
    return ProxyInfoText(field, N);
}

struct WindowSetting
{
    bool autostartwhenboot = false;
    bool AutoRun = false;
    bool PopMiniWebPortalOnLoginSuccess = true;
    bool AlwaysOnFront = true;
    bool AutoHideOnDockSide = true;
    bool RememberSet4CloseMainGui = false;
    qint32 MirelExitPolicyOnCloseMainGui = 0;
};

struct SoundSetting
{
    bool CloseAllSounds = false;
    bool FriendMsgSoundOption = true;
    bool FriendOnlineSoundOption = true;
    bool GroupMessageSoundOption = true;
    bool SystemMessageSoundOption = true;
    QString FriendMsgSoundFile;
    QString FriendOnlineSoundFile;
    QString GroupMessageSoundFile;
    QString SystemMessageSoundFile;
};

struct HotKeySetting
{
    qint32 ShortCutKeyForMsg = 1;
    QString ShortCutKeyForGetMsg;
    QString ShortCutKeyForCaptureScreen;
    QString ShortCutKeyForFeeds;
    QString ShortCutKeyForGetMsgInfo;
    QString ShortCutKeyForCaptureScreenInfo;
    QString ShortCutKeyForFeedsInfo;
};

struct AwaySetting
{
    bool mm_switchleavestate = true;
    bool BusyOnRunOtherFullScreenApp = true;
    qint32 AwayLimitTime = 10;
};

struct AutoReplySetting
{
    bool AutoReplyOnAway = false;
    QString AutoReplyOnAwayContent;
};

struct TipSetting
{
    bool MsgTipSwitch = true;
    bool MailTipSwitch = true;
    qint32 UserFriendOnlineTip = 2;
    QString FriendListOnlineTip;
};
