/*
 * Builds folder and file names as text from two bases: the program folder, guarded by
 * g_programLock, and the user data root, guarded by PathMutex. Installation getters append to the
 * first, user getters to the second. Finding the root reads the configuration, whose path starts
 * at the program folder, so SetProgramDir affects the root only when called before the first
 * request or before one that follows ResetUserDataRoot. PathMutex is thus taken before
 * g_programLock; code holding g_programLock must not ask for the root.
 */
#include "client/core/DirectoryLayout.h"

#include "client/core/ClientConfig.h"
#include "client/core/rcs/RMutex.h"
#include "client/core/rcs/RcsPath.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>

#include <atomic>
#include <mutex>

namespace {

// The start log's first words, "启动时间：", as the 10 bytes of their GBK form.
constexpr char kStartLogPrefix[] = "\xC6\xF4\xB6\xAF\xCA\xB1\xBC\xE4\xA3\xBA";

// Process-wide state, created in this order: cached root, path mutex (see GetUserDataRoot).
QString& CachedRoot()
{
    static QString root;
    return root;
}

Rcs::RMutex& PathMutex()
{
    static Rcs::RMutex mutex;
    return mutex;
}

// Atomic because GetUserDataPathType loads it without holding PathMutex.
std::atomic<qint32> g_pathType{-1};

// Its constexpr constructor makes the mutex usable before main, as the texts below must be.
std::mutex g_programLock;
// Function-local, so that static initialisers of other files (the RCS log holder asks for the log
// folder before main) find the texts constructed whatever the link order.
QString& ProgramFile()
{
    static QString file;
    return file;
}
QString& ProgramDir()
{
    static QString dir;
    return dir;
}

// The caller holds g_programLock. "C:\App\bin\x.exe" becomes the file "C:/App/bin/x.exe" and the
// folder "C:/App/bin/". An empty module path leaves the file text empty, so the next call tries
// again.
void ComputeProgramPaths()
{
    if (!ProgramFile().isEmpty())
        return;
    ProgramFile() = QString::fromStdWString(Rcs::GetModulePathW());
    ProgramFile().replace(QLatin1Char('\\'), QLatin1Char('/'));
    // On such a repeated try, a folder already given by SetProgramDir is left alone.
    if (ProgramDir().isEmpty()) {
        const int slash = ProgramFile().lastIndexOf(QLatin1Char('/'));
        ProgramDir() = slash >= 0 ? ProgramFile().left(slash + 1) : QString();
    }
}

// Creates (or replaces) the start log and writes the prefix and the local time into it.
bool WriteStartLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    // Like every log of the program: for the user alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The size less one leaves out the closing zero byte: 10 of the array's 11 bytes are written,
    // followed by 19 characters of date and time.
    file.write(kStartLogPrefix, sizeof(kStartLogPrefix) - 1);
    file.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1());
    file.close();
    return true;
}

// Base "Users/" and name "42" give "Users/42/"; "a/b" gives the empty text, which callers must
// test before appending to it.
QString Join(const QString& base, const QString& name)
{
    return IsSingleFolderName(name) ? base + name + QLatin1Char('/') : QString();
}

}  // namespace

// Only the whole names "." and ".." are refused, since they mean the folder itself and its parent;
// "a..b" is an ordinary name and passes.
bool IsSingleFolderName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

QString GetProgramFilePath()
{
    std::lock_guard<std::mutex> lock(g_programLock);
    ComputeProgramPaths();
    return ProgramFile();
}

QString GetProgramDir()
{
    std::lock_guard<std::mutex> lock(g_programLock);
    ComputeProgramPaths();
    return ProgramDir();
}

// The program file is computed first; once it is known, ComputeProgramPaths returns early and
// cannot replace the folder set here. An empty `dir` stays empty and gets no slash, which would
// turn it into the file system's root.
void SetProgramDir(const QString& dir)
{
    std::lock_guard<std::mutex> lock(g_programLock);
    ComputeProgramPaths();
    ProgramDir() = dir;
    ProgramDir().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!ProgramDir().isEmpty() && !ProgramDir().endsWith(QLatin1Char('/')))
        ProgramDir() += QLatin1Char('/');
}

// The step up stays in the text: "C:/App/bin/" gives "C:/App/bin/../".
QString GetInstallRoot()
{
    return GetProgramDir() + QStringLiteral("../");
}

QString GetResourcesDir()
{
    return GetInstallRoot() + QStringLiteral("Resources/");
}

QString GetFriendPortraitDir()
{
    return GetResourcesDir() + QStringLiteral("Face/FriendPortrait/");
}

QString GetGrpPortraitDir()
{
    return GetResourcesDir() + QStringLiteral("Face/GrpPortrait/");
}

QString GetSkinDir()
{
    return GetResourcesDir() + QStringLiteral("Skins_1/");
}

QString GetSkinBackgroundDir()
{
    return GetResourcesDir() + QStringLiteral("Skins_1/Background/");
}

QString GetPluginDir()
{
    return GetInstallRoot() + QStringLiteral("Plugin/");
}

QString GetMyDocumentsDir()
{
    QString docs = QString::fromStdWString(Rcs::GetMyDocumentsPathW());
    docs.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return docs;
}

QString GetUserDataRoot()
{
    // Only the reference is taken before the lock; the text itself is read and changed under it.
    QString& root = CachedRoot();
    RMutexGuard guard(&PathMutex());
    if (!root.isEmpty())
        return root;
    // A configured folder is tried by writing the start log. QFile creates no folders, so "Log/"
    // must already exist there or the documents folder is chosen. When the configured folder is
    // accepted, g_pathType stays -1 and GetUserDataPathType looks the type up.
    root = ReadConfigString(QStringLiteral("UserDataSet"), QStringLiteral("UserDataPath"), QString());
    // Windows spellings ("D:\Data\") name the same folder with slashes here.
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString startLog = QStringLiteral("Log/start.log");
    if (root.isEmpty()) {
        root = GetMyDocumentsDir() + QStringLiteral("Mirel/");
        g_pathType = 2;
    } else if (!WriteStartLog(root + startLog)) {
        // The configured folder cannot take the start log: the documents folder is used instead.
        root = GetMyDocumentsDir() + QStringLiteral("Mirel/");
        g_pathType = 2;
        WriteStartLog(root + startLog);
    }
    // The returned copy is made before the guard lets go of the mutex.
    return root;
}

// Never computes the root itself: before GetUserDataRoot has run, the answer is -1. The lock is
// released before the configuration is read.
qint32 GetUserDataPathType()
{
    if (g_pathType.load() == -1) {
        bool known;
        {
            RMutexGuard guard(&PathMutex());
            known = !CachedRoot().isEmpty();
        }
        if (known)
            g_pathType = ReadConfigInt(QStringLiteral("UserDataSet"), QStringLiteral("UserDataPathType"), -1);
    }
    return g_pathType.load();
}

// Root and type are cleared under one lock, so that a type of 2 does not outlive the root it
// described.
void ResetUserDataRoot()
{
    RMutexGuard guard(&PathMutex());
    CachedRoot().clear();
    g_pathType = -1;
}

QString GetPublicDir()
{
    return GetUserDataRoot() + QStringLiteral("Public/");
}

QString GetPublicDBDir()
{
    return GetPublicDir() + QStringLiteral("DB/");
}

QString GetLogDir()
{
    return GetUserDataRoot() + QStringLiteral("Log/");
}

QString GetPublicSkinDir()
{
    return GetPublicDir() + QStringLiteral("Skin/");
}

QString GetFaultDir()
{
    return GetPublicDir() + QStringLiteral("Fault/");
}

QString GetAppDir()
{
    return GetPublicDir() + QStringLiteral("App/");
}

QString GetUsersDir()
{
    return GetUserDataRoot() + QStringLiteral("Users/");
}

QString GetUserDir(const QString& userKey)
{
    return Join(GetUsersDir(), userKey);
}

namespace {

// The empty result of a refused key is passed on; appending to it would give a relative path such
// as "DB/". Key "42" with "DB/" gives the users folder followed by "42/DB/".
QString UserSub(const QString& userKey, const char* sub)
{
    const QString user = GetUserDir(userKey);
    return user.isEmpty() ? QString() : user + QLatin1String(sub);
}

}  // namespace

QString GetFileRecvDir(const QString& userKey)
{
    return UserSub(userKey, "FileRecv/");
}

QString GetImageDir(const QString& userKey)
{
    return UserSub(userKey, "Image/");
}

QString GetAudioDir(const QString& userKey)
{
    return UserSub(userKey, "Audio/");
}

QString GetVideoDir(const QString& userKey)
{
    return UserSub(userKey, "Video/");
}

QString GetUserDBDir(const QString& userKey)
{
    return UserSub(userKey, "DB/");
}

QString GetContactFaceDir(const QString& userKey)
{
    return UserSub(userKey, "Image/ContactFace/");
}

// Two names are checked, the user key in UserSub and the group id in Join; either one refused
// gives the empty text.
QString GetGroupFaceDir(const QString& userKey, const QString& groupId)
{
    const QString faces = UserSub(userKey, "Image/GroupFace/");
    return faces.isEmpty() ? QString() : Join(faces, groupId);
}

QString GetTempDir(const QString& userKey)
{
    return UserSub(userKey, "Temp/");
}

QString GetAssistantPicturePath()
{
    return GetSkinBackgroundDir() + QStringLiteral("xiaomishu.png");
}

QString GetFriendDefaultHeadPath()
{
    return GetSkinBackgroundDir() + QStringLiteral("Friend_DefaultHead_0.png");
}

QString GetFGroupDefaultHeadPath()
{
    return GetSkinBackgroundDir() + QStringLiteral("FGroup_DefaultHead_0.png");
}

QString GetFGroupOwnerIconPath()
{
    return GetSkinBackgroundDir() + QStringLiteral("FGroup_Owner.png");
}

QString GetSTalkPicturePath()
{
    return GetSkinBackgroundDir() + QStringLiteral("S_talk.png");
}

// Read from the running program file, so SetProgramDir does not change it.
QString GetProgramVersion()
{
    return QString::fromStdWString(Rcs::GetFileVersion(GetProgramFilePath().toStdWString()));
}
