// Folders of the installation and of the user data tree by numeric path kind, and the small file
// helpers of the client: existence, size, suffix, copy, finding a picture or another file by its
// base name, emptying a folder tree, and the start-up entry that starts the program at log-in.
#pragma once

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <memory>

// Path kinds of GetClientPath.
enum ClientPathKind : int32_t {
    kPathInstallRoot = 0,
    kPathProgram = 1,
    kPathResources = 2,
    kPathFriendPortrait = 3,
    kPathGroupPortrait = 4,
    kPathSkinBackground = 5,
    kPathPlugin = 6,
    kPathPublic = 7,
    kPathPublicDb = 8,
    kPathLog = 9,
    kPathPublicSkin = 10,
    kPathPublicFault = 11,
    kPathPublicApp = 12,
    kPathUser = 13,
    kPathUserFileRecv = 14,
    kPathUserImage = 15,
    kPathUserAudio = 16,
    kPathUserVideo = 17,
    kPathUserDb = 18,
    kPathUserContactFace = 19,
    kPathUserGroupFace = 20,
    kPathUserTemp = 21,
};

// The folder of the kind, ending with "/"; an empty text for an unknown kind, or when user or
// group is not a single folder name (holds "/" or "\", or is "." or ".."). Only kind 20 uses the
// group; kinds 0 and 1 use neither. Nothing is created on disk.
QString GetClientPath(int32_t kind, const QString& user = QString(), const QString& group = QString());

// Where GetClientPath takes the user data root from (null restores the default, the directory
// layout's user data root). Tests point it at a private folder.
void SetUserDataRootSource(QString (*source)());

bool IsFileExist(const QString& path);
// Size in bytes cut to 32 bits; -1 when the path does not exist.
int32_t GetFileSize(const QString& path);
// The text after the last "." of the file name; empty when there is none.
QString GetFileSuffix(const QString& path);
// Copies source to target; an existing target is not replaced (false).
bool CopyLocalFile(const QString& source, const QString& target);
// Looks for folder/name with ".bmp", ".jpg", ".gif", ".png" in this order, each suffix in lower
// and then in upper case; writes the first that exists (with "/" separators) to path and returns
// true; path is untouched otherwise.
bool FindImageFile(const QString& name, const QString& folder, QString& path);

struct FolderNames;
// The folder's entries as they are when it is made, answering FindImageFile's look-up for many
// names (a pass over every friend's picture) from that one listing, also while the folder keeps
// changing. Pictures added afterwards are not seen; listed links are still checked one by one. A
// folder that cannot be listed is looked at file by file.
class ImageFolderSnapshot
{
public:
    explicit ImageFolderSnapshot(const QString& folder);
    bool Find(const QString& name, QString& path) const;

private:
    QString m_base;
    std::shared_ptr<const FolderNames> m_listing;
};
// Entries of the folder whose name up to its first "." equals baseName, in name order ignoring
// case, folders included.
QList<QFileInfo> ListFilesByBaseName(const QString& folder, const QString& baseName);
// The absolute path of the first such entry; empty when there is none.
QString FindFileByBaseName(const QString& folder, const QString& baseName);
// Removes every file and symbolic link below folder, keeping all folders; true when nothing failed
// (also for a missing folder).
bool deleteDir(const QString& folder);

// The start-up entry: the desktop entry "Mirel.desktop" in the user's autostart folder.
bool GetAutoStartShortcutPath(char16_t* buffer, size_t capacity);
bool CreateAutoStartShortcut();
bool DeleteAutoStartShortcut();
bool SetAutoStart(bool on);
bool IsAutoStart();
// The folder of the running program file without a trailing separator.
bool GetModuleFolder(char16_t* buffer, size_t capacity);
