// The client's settings store. It joins three sources into one lookup:
// - read-only defaults in "conf/config.ini" of the program folder, one section per key (the key
//   `CloseAllSounds` is read from section `CloseAllSounds`, key `CloseAllSounds`);
// - the user map, a copy of the UserConfig table of the logged-in account's user database;
// - the system map, a copy of the SysConfig table of the global database.
// Callers read a setting in two steps: the ini value with their constant as default, then the map
// value with that result as default, so a stored value wins over the ini file, which wins over the
// constant (SettingKeys.h lists the keys, their scopes and defaults and does the two steps).
//
// Map writes touch memory only; WriteAllSetting2DB saves both maps, each table in one transaction.
// Scope is the last argument of every map operation: 0 the system map, any other value the user map.
// Values are texts; integers are stored as decimal text and booleans as "1" or "0". An integer read
// parses the stored text as a decimal number and reads text that is no number as 0 (not as the
// default); a boolean is true when that number is not 0.
//
// The store also writes two per-machine values into the shared ini file "<public documents>/Mirel/
// mirel.ini" (section `Xmpp`) and keeps the current user ID.
//
// Threads: the GUI thread loads, changes and saves the maps; HTTP transports and transfer tasks on
// other threads read the proxy settings. Every map access takes the store's lock, and each group
// accessor reads or writes its keys under one hold of it, so a reader sees a group whole.
//
// The proxy password never stands in the clear in a map or a table: SetProxyInfo stores it
// protected with this installation's key (the wrapped form of StoredPassword.h) and GetProxyInfo
// opens it again. It is never logged.
#pragma once

#include "client/db/KovSettingRecords.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <mutex>

class KovSetting
{
public:
    enum Scope : qint32 { kSystemScope = 0, kUserScope = 1 };

    // The one instance of the program, made on first use (safe from any thread).
    static KovSetting* GetInstance();

    // A store of its own with empty maps; the program uses GetInstance (tests make their own).
    KovSetting();
    KovSetting(const KovSetting&) = delete;
    KovSetting& operator=(const KovSetting&) = delete;

    // Clears the user map and fills it with every UserConfig row; 1, or 0 (logged, map left empty)
    // when the table cannot be read. Values set but not yet written are lost.
    int ReadUserSetting2DB();
    // The same for the system map and SysConfig.
    int ReadSysSetting2DB();
    // Saves the system map to SysConfig, then the user map to UserConfig (each in one transaction;
    // an empty map touches no table). New keys are inserted, present keys updated; keys removed from
    // a map stay in their table. 1, or 0 (logged) at the first save that fails: a failed system save
    // leaves the user map unwritten.
    int WriteAllSetting2DB();

    // The key's value in "conf/config.ini" (at most 259 characters), else `defaultValue`; empty text
    // when the file does not exist.
    QString GetConfigString(const QString& key, const QString& defaultValue) const;
    // The key's value as an integer; `defaultValue` when the key or the file is missing.
    qint32 GetConfigInt(const QString& key, qint32 defaultValue) const;
    // The key's text read with an empty default: empty gives `defaultValue`, otherwise true when the
    // text is a non-zero decimal number.
    bool GetConfigBool(const QString& key, bool defaultValue) const;

    // The map value of `key`, or `defaultValue` when the map lacks the key.
    QString GetStringValue(const QString& key, const QString& defaultValue, qint32 scope) const;
    qint32 GetIntValue(const QString& key, qint32 defaultValue, qint32 scope) const;
    bool GetBoolValue(const QString& key, bool defaultValue, qint32 scope) const;
    // Insert or replace the map entry; always true.
    bool SetStringValue(const QString& key, const QString& value, qint32 scope);
    bool SetIntValue(const QString& key, qint32 value, qint32 scope);
    bool SetBoolValue(const QString& key, bool value, qint32 scope);
    // Removes `key` from the user map (memory only); true when it was there.
    bool RemoveUserValue(const QString& key);

    void SetUserID(const QString& userId);
    QString GetUserID() const;

    // The user data root with "/" separators.
    QString GetUserDataPath() const;
    // Writes `UserDataPath` = `path` (without one trailing "/" or "\") into section `Xmpp` of the
    // shared ini file. An empty path writes nothing (logged).
    void SetUserDataPath(const QString& path);
    // Type 1 writes `UserDataPath` = the program folder, type 2 the public documents folder, any
    // other type no path; then `UserDataPathType` = the type. A failed write is logged and the next
    // one still runs.
    void SetUserDataPathType(qint32 type);
    // The shared ini file, computed at construction.
    QString GetSharedIniPath() const { return m_sharedIniPath; }

    // Group accessors (system scope): ProxyType (0 none, 1 the proxy record, 4 the Internet
    // settings) and the proxy record. GetProxyInfo is always true; a stored password that does not
    // open is taken as the plain password.
    qint32 GetProxyType() const;
    void SetProxyType(qint32 type);
    bool GetProxyInfo(ProxyInfo& info) const;
    void SetProxyInfo(const ProxyInfo& info);

    // Group accessors (user scope), no ini step; readers use the defaults of SettingKeys.h's group
    // columns (the sound files default to the built-in files below "../Resources/Audio/").
    void GetShortMsgDndSetting(bool& enable, QString& begin, QString& end) const;
    void SetShortMsgDndSetting(bool enable, const QString& begin, const QString& end);
    bool GetWindowSetting(WindowSetting& setting) const;
    void SetWindowSetting(const WindowSetting& setting);
    bool GetSoundSetting(SoundSetting& setting) const;
    void SetSoundSetting(const SoundSetting& setting);
    bool GetHotKeySetting(HotKeySetting& setting) const;
    void SetHotKeySetting(const HotKeySetting& setting);
    bool GetAwaySetting(AwaySetting& setting) const;
    void SetAwaySetting(const AwaySetting& setting);
    bool GetAutoReplySetting(AutoReplySetting& setting) const;
    void SetAutoReplySetting(const AutoReplySetting& setting);
    bool GetTipSetting(TipSetting& setting) const;
    // Writes MsgTipSwitch, MailTipSwitch and UserFriendOnlineTip; FriendListOnlineTip is left as it is.
    void SetTipSetting(const TipSetting& setting);
    bool GetReceiveFeedsPolicy() const;
    void SetReceiveFeedsPolicy(bool receive);
    qint32 GetUpdateMethod() const;
    void SetUpdateMethod(qint32 method);
    qint32 GetIdAuth() const;
    void SetIdAuth(qint32 idAuth);

    // The Internet settings of the user (the registry key
    // "HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings\"):
    // true when its value ProxyEnable is the text "1".
    bool IsIEProxyEnabled() const;
    // Its value ProxyServer without "http=" as host and port into `info` (user name and password
    // emptied); false, with `info` unchanged, when the host is empty or no port is given.
    bool GetIEProxyServer(ProxyInfo& info) const;

private:
    typedef QMap<QString, QString> Map;

    Map& MapOf(qint32 scope) { return scope ? m_user : m_system; }
    const Map& MapOf(qint32 scope) const { return scope ? m_user : m_system; }
    // Map reads and writes for callers that hold m_lock; texts read share no data with the map.
    QString TextLocked(const QString& key, const QString& defaultValue, qint32 scope) const;
    qint32 IntLocked(const QString& key, qint32 defaultValue, qint32 scope) const;
    bool BoolLocked(const QString& key, bool defaultValue, qint32 scope) const;
    void SetLocked(const QString& key, const QString& value, qint32 scope);

    mutable std::mutex m_lock;
    Map m_system;
    Map m_user;
    QString m_sharedIniPath;
    QString m_userId;
    // The proxy password of this run when it could not be protected for storing (the map then
    // holds no password): used by GetProxyInfo, never written anywhere.
    QString m_unstoredProxyPassword;
};
