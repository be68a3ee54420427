#include "client/core/KovPathFunctions.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/rcs/RcsLogSlots.h"

#include "platform/win/FileStamp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

QString DefaultUserDataRoot()
{
    return GetUserDataRoot();
}

std::atomic<QString (*)()> g_userDataRoot{&DefaultUserDataRoot};

QString ProgramFilePath()
{
    return QCoreApplication::applicationFilePath();
}

QString JoinPieces(QString base, const QStringList& pieces)
{
    for (const QString& piece : pieces)
        base += piece + "/";
    return base;
}

bool CopyOut(const QString& text, char16_t* buffer, size_t capacity)
{
    if (!buffer || capacity == 0 || static_cast<size_t>(text.size()) + 1 > capacity)
        return false;
    std::memcpy(buffer, text.utf16(), sizeof(char16_t) * static_cast<size_t>(text.size()));
    buffer[text.size()] = 0;
    return true;
}

QString AutoStartShortcutPath()
{
    // Session managers start only the entries of the autostart folder that are desktop entries,
    // which they know by the ".desktop" ending.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QString();
    return config + "/autostart/Mirel.desktop";
}

// A value of a desktop entry: backslashes and the line-breaking characters written as escapes.
QString EntryValue(const QString& text)
{
    QString value;
    for (QChar c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else if (c == '\r')
            value += "\\r";
        else
            value += c;
    }
    return value;
}

// The program as the one quoted argument of an Exec line: the characters that are special inside
// the quotes get a backslash, a "%" is doubled so that it is no field code, and then the whole is
// written as an entry value (so a backslash of the path ends up as four).
QString QuoteExec(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return EntryValue("\"" + quoted + "\"");
}

}  // namespace

void SetUserDataRootSource(QString (*source)())
{
    g_userDataRoot = source ? source : &DefaultUserDataRoot;
}

QString GetClientPath(int32_t kind, const QString& user, const QString& group)
{
    // The program folder comes from the running program file, so it is right before the Qt
    // application object exists and follows the directory layout when that is pointed elsewhere.
    if (kind == kPathProgram)
        return GetProgramDir();
    const QString installRoot = GetInstallRoot();
    if (kind == kPathInstallRoot)
        return installRoot;

    const QString dataRoot = g_userDataRoot.load()();
    const bool usesUser = kind >= kPathUser && kind <= kPathUserTemp;
    if (usesUser && !IsSingleFolderName(user))
        return QString();
    if (kind == kPathUserGroupFace && !IsSingleFolderName(group))
        return QString();
    switch (kind) {
        case kPathResources:
            return JoinPieces(installRoot, {"Resources"});
        case kPathFriendPortrait:
            return JoinPieces(installRoot, {"Resources", "Face", "FriendPortrait"});
        case kPathGroupPortrait:
            return JoinPieces(installRoot, {"Resources", "Face", "GrpPortrait"});
        case kPathSkinBackground:
            return JoinPieces(installRoot, {"Resources", "Skins_1", "Background"});
        case kPathPlugin:
            return JoinPieces(installRoot, {"Plugin"});
        case kPathPublic:
            return JoinPieces(dataRoot, {"Public"});
        case kPathPublicDb:
            return JoinPieces(dataRoot, {"Public", "DB"});
        case kPathLog:
            return JoinPieces(dataRoot, {"Log"});
        case kPathPublicSkin:
            return JoinPieces(dataRoot, {"Public", "Skin"});
        case kPathPublicFault:
            return JoinPieces(dataRoot, {"Public", "Fault"});
        case kPathPublicApp:
            return JoinPieces(dataRoot, {"Public", "App"});
        case kPathUser:
            return JoinPieces(dataRoot, {"Users", user});
        case kPathUserFileRecv:
            return JoinPieces(dataRoot, {"Users", user, "FileRecv"});
        case kPathUserImage:
            return JoinPieces(dataRoot, {"Users", user, "Image"});
        case kPathUserAudio:
            return JoinPieces(dataRoot, {"Users", user, "Audio"});
        case kPathUserVideo:
            return JoinPieces(dataRoot, {"Users", user, "Video"});
        case kPathUserDb:
            return JoinPieces(dataRoot, {"Users", user, "DB"});
        case kPathUserContactFace:
            return JoinPieces(dataRoot, {"Users", user, "Image", "ContactFace"});
        case kPathUserGroupFace:
            return JoinPieces(dataRoot, {"Users", user, "Image", "GroupFace", group});
        case kPathUserTemp:
            return JoinPieces(dataRoot, {"Users", user, "Temp"});
        default:
            return QString();
    }
}

bool IsFileExist(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

int32_t GetFileSize(const QString& path)
{
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return -1;
    return static_cast<int32_t>(info.size());
}

QString GetFileSuffix(const QString& path)
{
    QString name = path;
    name.replace('\\', '/');
    name = name.mid(name.lastIndexOf('/') + 1);
    const int dot = name.lastIndexOf('.');
    return dot >= 0 ? name.mid(dot + 1) : QString();
}

bool CopyLocalFile(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty() || QFileInfo::exists(target))
        return false;
    return QFile::copy(source, target);
}

// The entry names of the folders that picture look-ups searched, each with the folder's stamp. A
// friend list looks for every friend's picture in one folder several times per refresh; one
// listing of the folder answers them all until an entry is added, removed or renamed there, which
// changes the folder's stamp.
struct FolderNames
{
    win::FileStamp stamp;
    QSet<QString> plain;  // entries that are what they are: files, folders
    QSet<QString> links;  // entries that may point elsewhere (or nowhere): checked at each look-up
};

namespace {

std::mutex& FolderNamesLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, std::shared_ptr<const FolderNames>>& FolderNamesCache()
{
    static QHash<QString, std::shared_ptr<const FolderNames>> cache;
    return cache;
}

// The folder's listing (empty for a folder that does not exist), or null when no listing can
// answer (the folder cannot be looked at or has just changed) and the caller looks at each file
// itself.
std::shared_ptr<const FolderNames> FolderListing(const QString& folder)
{
    const std::string native = QFile::encodeName(folder).toStdString();
    win::FileStamp stamp;
    if (!win::FileStamp::Of(native, &stamp)) {
        // A folder that does not exist holds nothing (pictures not downloaded yet, say).
        if (errno == ENOENT || errno == ENOTDIR) {
            static const auto nothing = std::make_shared<const FolderNames>();
            return nothing;
        }
        return nullptr;
    }
    if (!stamp.IsFolder() || !stamp.Settled())
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(FolderNamesLock());
        const auto it = FolderNamesCache().constFind(folder);
        if (it != FolderNamesCache().constEnd() && (*it)->stamp == stamp)
            return *it;
    }
    auto listing = std::make_shared<FolderNames>();
    listing->stamp = stamp;
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return nullptr;
    while (const dirent* entry = ::readdir(dir)) {
        const bool plain = entry->d_type == DT_REG || entry->d_type == DT_DIR;
        (plain ? listing->plain : listing->links).insert(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    win::FileStamp after;
    if (!win::FileStamp::Of(native, &after) || after != stamp)
        return nullptr;
    std::lock_guard<std::mutex> guard(FolderNamesLock());
    if (FolderNamesCache().size() >= 16)
        FolderNamesCache().clear();
    FolderNamesCache().insert(folder, listing);
    return listing;
}

}  // namespace

namespace {

QString AsFolder(const QString& folder)
{
    QString base = folder;
    base.replace('\\', '/');
    if (!base.endsWith('/'))
        base += '/';
    return base;
}

// The look-up of FindImageFile in `base` (ending with "/"), through a listing of the folder when
// there is one. A listed link is still checked, so that a broken link is not a picture.
bool FindImageIn(const QString& name, const QString& base, const FolderNames* listing, QString& path)
{
    // Each suffix in lower case, then in upper case: the pictures the program saves carry the
    // suffix of their real format in capitals (".PNG"), which a case-sensitive file system does
    // not find under ".png".
    for (const char* suffix : {".bmp", ".BMP", ".jpg", ".JPG", ".gif", ".GIF", ".png", ".PNG"}) {
        const QString file = name + QLatin1String(suffix);
        const QString candidate = base + file;
        const bool found = listing ? listing->plain.contains(file) ||
                                         (listing->links.contains(file) && QFileInfo::exists(candidate))
                                   : QFileInfo::exists(candidate);
        if (found) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\');
}

}  // namespace

bool FindImageFile(const QString& name, const QString& folder, QString& path)
{
    const QString base = AsFolder(folder);
    // A plain name is looked up in the folder's listing; a name with folders in it, or a folder
    // the listing cannot answer for, is looked at file by file.
    const std::shared_ptr<const FolderNames> listing = IsPlainName(name) ? FolderListing(base) : nullptr;
    return FindImageIn(name, base, listing.get(), path);
}

ImageFolderSnapshot::ImageFolderSnapshot(const QString& folder) : m_base(AsFolder(folder))
{
    m_listing = FolderListing(m_base);
    if (m_listing)
        return;
    // A folder that changes just now (pictures landing) has no lasting listing: one of this
    // moment serves the snapshot.
    const std::string native = QFile::encodeName(m_base).toStdString();
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return;
    auto listing = std::make_shared<FolderNames>();
    while (const dirent* entry = ::readdir(dir)) {
        const bool plain = entry->d_type == DT_REG || entry->d_type == DT_DIR;
        (plain ? listing->plain : listing->links).insert(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    m_listing = listing;
}

bool ImageFolderSnapshot::Find(const QString& name, QString& path) const
{
    if (!IsPlainName(name))
        return FindImageIn(name, m_base, nullptr, path);
    return FindImageIn(name, m_base, m_listing.get(), path);
}

QList<QFileInfo> ListFilesByBaseName(const QString& folder, const QString& baseName)
{
    QList<QFileInfo> found;
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return found;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const int dot = name.indexOf('.');
        if ((dot >= 0 ? name.left(dot) : name) == baseName)
            found.append(entry);
    }
    return found;
}

QString FindFileByBaseName(const QString& folder, const QString& baseName)
{
    const QList<QFileInfo> found = ListFilesByBaseName(folder, baseName);
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

bool deleteDir(const QString& folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return true;
    bool ok = true;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        const QString path = QDir::toNativeSeparators(folder + "/" + name);
        const QFileInfo info(path);
        if (info.isSymLink() || info.isFile()) {
            QFile::setPermissions(path, QFile::WriteOwner);
            if (!QFile::remove(path)) {
                RCS_LOG(0, "deleteDir", "%s", "Delete the file failed!");
                ok = false;
            }
        } else if (info.isDir()) {
            if (!deleteDir(path))
                ok = false;
        }
    }
    return ok;
}

bool GetAutoStartShortcutPath(char16_t* buffer, size_t capacity)
{
    const QString path = AutoStartShortcutPath();
    if (path.isEmpty())
        return false;
    return CopyOut(path, buffer, std::min<size_t>(capacity, 260));
}

bool GetModuleFolder(char16_t* buffer, size_t capacity)
{
    const QString program = ProgramFilePath();
    if (program.isEmpty())
        return false;
    return CopyOut(QFileInfo(program).absolutePath(), buffer, capacity);
}

bool CreateAutoStartShortcut()
{
    const QString path = AutoStartShortcutPath();
    const QString program = ProgramFilePath();
    if (path.isEmpty() || program.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // A desktop entry: the running program, started in its own folder, without arguments.
    QString entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=Mirel\n";
    entry += "Exec=" + QuoteExec(program) + "\n";
    entry += "Path=" + EntryValue(QFileInfo(program).absolutePath()) + "\n";
    entry += "Terminal=false\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = entry.toUtf8();
    return file.write(bytes) == bytes.size();
}

bool DeleteAutoStartShortcut()
{
    const QString path = AutoStartShortcutPath();
    return !path.isEmpty() && QFile::remove(path);
}

bool SetAutoStart(bool on)
{
    if (on)
        return CreateAutoStartShortcut();
    DeleteAutoStartShortcut();
    return true;
}

bool IsAutoStart()
{
    QFile file(AutoStartShortcutPath());
    return file.exists() && file.open(QIODevice::ReadOnly);
}
