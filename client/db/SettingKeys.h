// The vocabulary of the settings store (KovSetting.h): every key kept in the user map (UserConfig,
// per account) or the system map (SysConfig, per machine), and the keys read from "conf/config.ini"
// alone, each with its type, scope, default and the path a reader takes:
// - two steps: the ini value with the default as its default, then the map value with that result
//   as its default (a stored value wins over the ini file, which wins over the default);
// - map only: the map value with the default (the proxy keys, the window position, the client
//   version, and the keys that only their group accessor reads);
// - ini only: the ini value with the default.
// Keys are stored exactly as written (case matters).
//
// Pairs of keys the windows and the group accessors once used for one switch are settled on the
// group accessors' keys: the automatic reply is switched by `AutoReplyOnAway` (bool, default 0) and
// says `AutoReplyOnAwayContent`; away after idle is `mm_switchleavestate`. `AutoReplyOption` and
// `AwayOnNoInputOption` stay listed for tables that hold them.
#pragma once

#include <QtCore/QString>

#include <cstddef>

class KovSetting;

namespace SettingKeys {

enum class Type { Bool, Int, Text };
enum class Path { TwoStep, MapOnly, IniOnly };

struct Key
{
    const char* name;
    Type type;
    qint32 scope;              // KovSetting::kUserScope or kSystemScope (ini-only keys: -1)
    const char* defaultValue;  // UTF-8; bools and ints as decimal text
    Path path;
};

// The table, user keys first, then system keys, then ini-only keys.
const Key* Table(size_t* count);
// The row of `name`, or null.
const Key* Find(const QString& name);

// The default of `FileTransferPath`: "<user data root>Users/<current user ID>/FileRecv".
QString DefaultFileTransferPath(const KovSetting& store);

}  // namespace SettingKeys

// A key of the table read along its path with its default. A key the table does not know reads
// as empty text, 0 or false.
QString ReadSettingText(const QString& key, const KovSetting& store);
qint32 ReadSettingInt(const QString& key, const KovSetting& store);
bool ReadSettingBool(const QString& key, const KovSetting& store);
// The same on the program's store.
QString ReadSettingText(const QString& key);
qint32 ReadSettingInt(const QString& key);
bool ReadSettingBool(const QString& key);
