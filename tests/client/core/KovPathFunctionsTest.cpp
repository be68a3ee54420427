// Path kinds of the path builder and the file helpers on a private folder tree.
#include "client/core/KovPathFunctions.h"
#include "platform/win/FileStamp.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// Checks the path builder, the file and picture look-ups, the emptying of folders and the
// auto-start entry. For each test the fixture installs a fixed user data root, which the builder
// cases compare as plain text without needing the folder on disk. The other cases build real trees
// in temporary folders, mostly through Touch. The picture look-up may answer from a remembered
// folder listing, so one case alternates changes, waits and look-ups to show that the answers stay
// current.
QString TestRoot()
{
    // The expected paths are appended directly to this text, so it must end in a slash.
    return "/data root/";
}

class KovPathFunctions : public ::testing::Test
{
protected:
    // The source is shared by the whole process; TearDown takes it out so that later tests do not
    // see this root.
    void SetUp() override { SetUserDataRootSource(&TestRoot); }
    void TearDown() override { SetUserDataRootSource(nullptr); }

    // Creates missing parent folders and truncates an existing file. A failed ASSERT here leaves
    // only this helper, and the calling test runs on.
    static void Touch(const QString& path, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(KovPathFunctions, EveryPathKind)
{
    const QString program = QCoreApplication::applicationDirPath() + "/";
    // The expected paths keep the "../" as it stands, so a program folder of /opt/app/ gives
    // /opt/app/../Plugin/ for kind 6.
    const QString install = program + "../";
    const QString data = TestRoot();
    struct Case
    {
        int kind;
        QString expected;
    };
    // Covers kinds 0 to 21 and the values just outside, 22 and -1, which give an empty path.
    const Case cases[] = {
        {0, install},
        {1, program},
        {2, install + "Resources/"},
        {3, install + "Resources/Face/FriendPortrait/"},
        {4, install + "Resources/Face/GrpPortrait/"},
        {5, install + "Resources/Skins_1/Background/"},
        {6, install + "Plugin/"},
        {7, data + "Public/"},
        {8, data + "Public/DB/"},
        {9, data + "Log/"},
        {10, data + "Public/Skin/"},
        {11, data + "Public/Fault/"},
        {12, data + "Public/App/"},
        {13, data + "Users/u1/"},
        {14, data + "Users/u1/FileRecv/"},
        {15, data + "Users/u1/Image/"},
        {16, data + "Users/u1/Audio/"},
        {17, data + "Users/u1/Video/"},
        {18, data + "Users/u1/DB/"},
        {19, data + "Users/u1/Image/ContactFace/"},
        {20, data + "Users/u1/Image/GroupFace/g9/"},
        {21, data + "Users/u1/Temp/"},
        {22, QString()},
        {-1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetClientPath(c.kind, "u1", "g9"), c.expected) << c.kind;
}

TEST_F(KovPathFunctions, UserAndGroupMustBeSingleFolderNames)
{
    // An empty user is not refused; it leaves an empty segment and so a double slash.
    EXPECT_EQ(GetClientPath(13), TestRoot() + "Users//");
    // A separator of either style, "." or ".." in a name the kind uses gives an empty path, so a
    // name cannot lead out of its own folder.
    EXPECT_EQ(GetClientPath(20, "u1", "../x"), QString());
    EXPECT_EQ(GetClientPath(14, "a\\b"), QString());
    EXPECT_EQ(GetClientPath(15, ".."), QString());
    EXPECT_EQ(GetClientPath(15, "."), QString());
    EXPECT_EQ(GetClientPath(18, "a/b"), QString());
    // With chained QString::arg calls, a user named %1 would be replaced by the next argument.
    EXPECT_EQ(GetClientPath(15, "%1"), TestRoot() + "Users/%1/Image/");  // taken literally
    EXPECT_EQ(GetClientPath(7, "../x"), TestRoot() + "Public/");         // kind 7 ignores the user
    EXPECT_EQ(GetClientPath(1, "../x", "../y"), QCoreApplication::applicationDirPath() + "/");
}

TEST_F(KovPathFunctions, FileHelpers)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + "/empty.txt", "");
    Touch(root + "/five.bin", "12345");
    // -1 for a missing file keeps it apart from an empty one, which is 0.
    EXPECT_EQ(GetFileSize(root + "/missing"), -1);
    EXPECT_EQ(GetFileSize(root + "/empty.txt"), 0);
    EXPECT_EQ(GetFileSize(root + "/five.bin"), 5);
    EXPECT_TRUE(IsFileExist(root + "/five.bin"));
    EXPECT_TRUE(IsFileExist(root));
    EXPECT_FALSE(IsFileExist(root + "/missing"));

    EXPECT_EQ(GetFileSuffix("a/b/c.tar.gz"), "gz");
    // A dot in a folder name is no suffix, and the next line shows that a backslash counts as a
    // separator too. The suffix keeps its case.
    EXPECT_EQ(GetFileSuffix("a.b/c"), "");
    EXPECT_EQ(GetFileSuffix("C:\\x.y\\pic.JPG"), "JPG");

    EXPECT_TRUE(CopyLocalFile(root + "/five.bin", root + "/copy.bin"));
    EXPECT_EQ(GetFileSize(root + "/copy.bin"), 5);
    // An existing target is refused. The source is empty, so an overwrite would show as size 0
    // instead of 5.
    EXPECT_FALSE(CopyLocalFile(root + "/empty.txt", root + "/copy.bin"));
    EXPECT_EQ(GetFileSize(root + "/copy.bin"), 5);  // target left as it was
}

TEST_F(KovPathFunctions, FindByBaseName)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + "/pics/12345.png");
    Touch(root + "/pics/12345.jpg");
    QString path = "unchanged";
    // The folder may come with backslashes; the result has forward slashes. With both pictures
    // there, jpg wins over png.
    ASSERT_TRUE(FindImageFile("12345", QString(root + "/pics").replace('/', '\\'), path));
    EXPECT_EQ(path, root + "/pics/12345.jpg");
    path = "unchanged";
    EXPECT_FALSE(FindImageFile("999", root + "/pics", path));
    EXPECT_EQ(path, "unchanged");
    // A saved picture's suffix names its format in capitals; a lower-case one of a later suffix
    // does not win over it, and the lower-case spelling of the same suffix does.
    Touch(root + "/up/7.PNG");
    ASSERT_TRUE(FindImageFile("7", root + "/up", path));
    EXPECT_EQ(path, root + "/up/7.PNG");
    Touch(root + "/up/8.JPG");
    Touch(root + "/up/8.png");
    ASSERT_TRUE(FindImageFile("8", root + "/up", path));
    EXPECT_EQ(path, root + "/up/8.JPG");
    Touch(root + "/up/9.GIF");
    Touch(root + "/up/9.gif");
    // On a case-sensitive file system these are two files, and the lower-case one is taken.
    ASSERT_TRUE(FindImageFile("9", root + "/up", path));
    EXPECT_EQ(path, root + "/up/9.gif");

    Touch(root + "/b/a.png");
    Touch(root + "/b/A.tar.gz");
    Touch(root + "/b/a.tar.gz");
    Touch(root + "/b/a1.png");
    QDir().mkpath(root + "/b/a.d");
    QStringList names;
    for (const QFileInfo& info : ListFilesByBaseName(root + "/b", "a"))
        names << info.fileName();
    // The base name ends at the first dot, so a.tar.gz matches "a", while a1.png does not and
    // A.tar.gz fails on case. Folders count, and the list is sorted by name, which puts a.d first
    // for the single look-up below.
    EXPECT_EQ(names, QStringList({"a.d", "a.png", "a.tar.gz"}));
    EXPECT_EQ(FindFileByBaseName(root + "/b", "a"), root + "/b/a.d");
    EXPECT_EQ(FindFileByBaseName(root + "/b", "zzz"), QString());
}

// A folder that has stood unchanged for a while is answered from one listing of it; pictures
// added, removed or replaced by a broken link afterwards are still seen at the next look-up.
TEST_F(KovPathFunctions, PictureLookUpsSeeChangesOfASettledFolder)
{
    QTemporaryDir dir;
    const QString pics = dir.path() + "/pics";
    Touch(pics + "/other.png");
    // Waits up to five seconds until the folder's stamp counts as settled, the state in which a
    // look-up may rely on a listing.
    const auto settle = [&] {
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                win::FileStamp stamp;
                return win::FileStamp::Of(QFile::encodeName(pics).toStdString(), &stamp) && stamp.Settled();
            },
            5000));
    };
    const auto find = [&](const QString& name) {
        QString path;
        return FindImageFile(name, pics, path) ? path : QString();
    };
    settle();
    // This miss may come from a listing, and it must not stick once 7.gif appears.
    EXPECT_EQ(find("7"), QString());
    QString none;
    EXPECT_FALSE(FindImageFile("7", dir.path() + "/no-such-folder", none));
    EXPECT_FALSE(FindImageFile("7", pics + "/other.png", none));
    Touch(pics + "/7.gif");
    // Deliberately no settle() before this look-up: a picture added a moment ago must be found at
    // once.
    EXPECT_EQ(find("7"), pics + "/7.gif");
    settle();
    EXPECT_EQ(find("7"), pics + "/7.gif");
    Touch(pics + "/7.jpg");
    settle();
    // jpg ranks before gif, so an answer from the older listing would still name 7.gif.
    EXPECT_EQ(find("7"), pics + "/7.jpg");
    ASSERT_TRUE(QFile::remove(pics + "/7.jpg"));
    ASSERT_TRUE(QFile::remove(pics + "/7.gif"));
    settle();
    EXPECT_EQ(find("7"), QString());
    // A listed name that is a broken link is no picture; the next suffix is.
    ASSERT_TRUE(QFile::link(pics + "/gone.bmp", pics + "/8.bmp"));
    Touch(pics + "/8.png");
    settle();
    EXPECT_EQ(find("8"), pics + "/8.png");
    // A name containing a path is followed from the folder, and its ".." stays in the result.
    EXPECT_EQ(find("../pics/8"), pics + "/../pics/8.png");
}

TEST_F(KovPathFunctions, DeleteDirEmptiesTreeAndKeepsFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tmp";
    Touch(root + "/a.txt");
    Touch(root + "/.hidden");
    Touch(root + "/sub/deeper/b.txt");
    // A read-only file must go as well.
    QFile::setPermissions(root + "/sub/deeper/b.txt", QFile::ReadOwner);
    Touch(dir.path() + "/outside.txt");
    QFile::link(dir.path() + "/outside.txt", root + "/link");
    // Points at the parent of the folder being emptied. Following it would delete outside.txt and
    // lead back into the same tree.
    QFile::link(dir.path(), root + "/dirlink");

    EXPECT_TRUE(deleteDir(root));
    EXPECT_TRUE(QDir(root + "/sub/deeper").exists());
    EXPECT_FALSE(QFileInfo::exists(root + "/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/.hidden"));
    EXPECT_FALSE(QFileInfo::exists(root + "/sub/deeper/b.txt"));
    // Asks for the link itself, because exists() follows links and would also report false for one
    // left behind with a missing target.
    EXPECT_FALSE(QFileInfo(root + "/link").isSymLink());
    EXPECT_FALSE(QFileInfo(root + "/dirlink").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/outside.txt"));  // links are removed, not followed
    EXPECT_TRUE(deleteDir(dir.path() + "/missing"));
}

TEST_F(KovPathFunctions, AutoStartEntry)
{
    QTemporaryDir home;
    // Moves the per-user configuration folder, so the entry is written to the temporary folder and
    // not to the real account's autostart folder.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    EXPECT_FALSE(IsAutoStart());
    EXPECT_TRUE(SetAutoStart(false));  // nothing to delete: still true
    ASSERT_TRUE(SetAutoStart(true));
    EXPECT_TRUE(IsAutoStart());
    QFile entry(home.path() + "/autostart/Mirel.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The quotes keep a program path with spaces together as one argument.
    EXPECT_TRUE(text.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\"\n"));
    EXPECT_TRUE(text.contains("Path=" + QCoreApplication::applicationDirPath() + "\n"));
    char16_t buffer[300];
    ASSERT_TRUE(GetAutoStartShortcutPath(buffer, 300));
    // fromUtf16 without a length reads up to a zero, so the call must terminate the text it
    // writes. The size passed in counts char16_t units.
    EXPECT_EQ(QString::fromUtf16(buffer), home.path() + "/autostart/Mirel.desktop");
    ASSERT_TRUE(GetModuleFolder(buffer, 300));
    EXPECT_EQ(QString::fromUtf16(buffer), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(SetAutoStart(false));
    EXPECT_FALSE(IsAutoStart());
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
