// Directory layout: the installation tree keeps its literal "../", the user data root comes from the
// configured folder when its start log can be written, else from the documents folder, and user keys
// must be single folder names.
#include "ConfigFixture.h"

#include <QtCore/QDateTime>

#include <thread>
#include <vector>

using DirectoryLayout = ConfigFixture;

namespace {

// An unreadable or missing file gives an empty array, so a log that was never written fails the
// caller's size or prefix check.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(DirectoryLayout, InstallationTree)
{
    // Of this tree only bin/conf exists, so these getters must build their paths as plain text
    // without looking for the folders.
    EXPECT_EQ(GetProgramDir(), programDir);
    EXPECT_EQ(GetInstallRoot(), programDir + "../");
    EXPECT_EQ(GetResourcesDir(), programDir + "../Resources/");
    EXPECT_EQ(GetFriendPortraitDir(), programDir + "../Resources/Face/FriendPortrait/");
    EXPECT_EQ(GetGrpPortraitDir(), programDir + "../Resources/Face/GrpPortrait/");
    EXPECT_EQ(GetSkinBackgroundDir(), programDir + "../Resources/Skins_1/Background/");
    EXPECT_EQ(GetPluginDir(), programDir + "../Plugin/");
    EXPECT_EQ(GetFriendDefaultHeadPath(),
              programDir + "../Resources/Skins_1/Background/Friend_DefaultHead_0.png");
    EXPECT_EQ(GetAssistantPicturePath(), programDir + "../Resources/Skins_1/Background/xiaomishu.png");
}

TEST_F(DirectoryLayout, ProgramFileIsTheRunningExecutable)
{
    // An empty program folder takes away the fixture's path, leaving the running test binary to be
    // found. The expected ending is that binary's name, so renaming the test program means
    // changing it here.
    SetProgramDir(QString());
    const QString file = GetProgramFilePath();
    EXPECT_TRUE(file.endsWith("/mirel_core_tests")) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(DirectoryLayout, NoConfiguredRootUsesDocumentsWithoutStartLog)
{
    // This must come before the first call for the root, since that call settles the type: -1
    // becomes 2 for the documents folder.
    EXPECT_EQ(GetUserDataPathType(), -1) << "nothing asked yet: the file is not read";
    const QString expected = home + "/Documents/Mirel/";
    EXPECT_EQ(GetUserDataRoot(), expected);
    EXPECT_EQ(GetUserDataPathType(), 2);
    // The documents folder has no Log subfolder here. The root is accepted all the same, but no
    // start log appears.
    EXPECT_FALSE(QFile::exists(expected + "Log/start.log"));
    EXPECT_EQ(GetLogDir(), expected + "Log/");
    EXPECT_EQ(GetPublicDBDir(), expected + "Public/DB/");
    EXPECT_EQ(GetPublicSkinDir(), expected + "Public/Skin/");
}

TEST_F(DirectoryLayout, ConfiguredRootWithLogFolderGetsTheStartLog)
{
    const QString data = tmp.path() + "/data";
    // The Log subfolder is what lets the configured root win, because the start log must be
    // writable in it; the next test leaves it out and falls back.
    ASSERT_TRUE(QDir().mkpath(data + "/Log"));
    QString windowsSpelling = data + "/";
    // The path is stored with backslashes and must come back with forward slashes.
    windowsSpelling.replace('/', '\\');
    WriteConfig("[UserDataSet]\nUserDataPath=" + windowsSpelling.toUtf8() + "\nUserDataPathType=1\n");
    const QByteArray before = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm").toLatin1();
    EXPECT_EQ(GetUserDataRoot(), data + "/");
    EXPECT_EQ(GetUserDataPathType(), 1);
    const QByteArray log = ReadAll(data + "/Log/start.log");
    // The log is ten fixed bytes followed by 19 characters that begin with the date. The fixed
    // part is compared as raw bytes, and only the ten characters of the date are compared after
    // it, so a minute passing during the test does no harm.
    ASSERT_EQ(log.size(), 10 + 19);
    EXPECT_EQ(log.left(10), QByteArray::fromHex("c6f4b6afcab1bce4a3ba"));
    EXPECT_TRUE(log.mid(10).startsWith(before.left(10)));

    // Computed once: a changed file does not move the root.
    WriteConfig("[UserDataSet]\nUserDataPath=/elsewhere/\n");
    EXPECT_EQ(GetUserDataRoot(), data + "/");
}

TEST_F(DirectoryLayout, ConfiguredRootWithoutLogFolderFallsBack)
{
    const QString data = tmp.path() + "/nolog/";
    ASSERT_TRUE(QDir().mkpath(data));
    // Unlike the test without a configured root, this one prepares the Log folder under documents,
    // so the fallback writes its start log there.
    ASSERT_TRUE(QDir().mkpath(home + "/Documents/Mirel/Log"));
    WriteConfig("[UserDataSet]\nUserDataPath=" + data.toUtf8() + "\nUserDataPathType=1\n");
    EXPECT_EQ(GetUserDataRoot(), home + "/Documents/Mirel/");
    EXPECT_EQ(GetUserDataPathType(), 2) << "whatever the file says";
    EXPECT_FALSE(QFile::exists(data + "Log/start.log"));
    EXPECT_TRUE(ReadAll(home + "/Documents/Mirel/Log/start.log").startsWith(QByteArray::fromHex("c6f4")));
}

TEST_F(DirectoryLayout, UserFoldersTakeSingleFolderNamesOnly)
{
    const QString root = GetUserDataRoot();
    EXPECT_EQ(GetGroupFaceDir("U", "G"), root + "Users/U/Image/GroupFace/G/");
    EXPECT_EQ(GetContactFaceDir("U"), root + "Users/U/Image/ContactFace/");
    EXPECT_EQ(GetUserDBDir("U"), root + "Users/U/DB/");
    EXPECT_EQ(GetTempDir("U"), root + "Users/U/Temp/");
    // An empty user key is not refused; it leaves a doubled slash in the path.
    EXPECT_EQ(GetFileRecvDir(""), root + "Users//FileRecv/");
    // Dot names and both kinds of slash could lead out of the user's folder, so they give an empty
    // path. The group getter is tried with the bad name in either position, since both arguments
    // become folder names.
    for (const char* bad : {"..", ".", "a/b", "a\\b", "../x"}) {
        EXPECT_EQ(GetUserDir(bad), "") << bad;
        EXPECT_EQ(GetImageDir(bad), "") << bad;
        EXPECT_EQ(GetGroupFaceDir("U", bad), "") << bad;
        EXPECT_EQ(GetGroupFaceDir(bad, "G"), "") << bad;
    }
}

TEST_F(DirectoryLayout, ConcurrentFirstCallsProbeOnce)
{
    const QString data = tmp.path() + "/data/";
    ASSERT_TRUE(QDir().mkpath(data + "Log"));
    // No path type is given, so the path alone must be enough to select the configured root.
    WriteConfig("[UserDataSet]\nUserDataPath=" + data.toUtf8() + "\n");
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed; the results are read after the joins.
    std::vector<QString> roots(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&roots, i] { roots[i] = GetUserDataRoot(); });
    for (auto& t : threads)
        t.join();
    // Each of the eight callers must get the finished root, not an empty or fallback value seen
    // while another thread is still working it out.
    for (const QString& r : roots)
        EXPECT_EQ(r, data);
}
