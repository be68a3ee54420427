// The program folder of the path builder, before the application object exists and after the
// directory layout was pointed elsewhere.
#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

namespace {

TEST(ProgramFolder, KnownBeforeTheApplicationObject)
{
    // The path is asked for in a separate process because the probe creates no application object,
    // whatever the test program itself has set up.
    const QString probe = mireltest::BinaryPath("bin/mirel_path_probe");
    QProcess process;
    process.start(probe, QStringList());
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0);
    // The probe ends both lines with a newline, so the split gives a third, empty part.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 2);
    // The canonical path has symbolic links resolved. The installation root is this folder with a
    // literal "../" appended, not a shortened parent path.
    const QString folder = QFileInfo(probe).canonicalPath() + "/";
    EXPECT_EQ(lines[0], folder);
    EXPECT_EQ(lines[1], folder + "../");
}

TEST(ProgramFolder, FollowsTheDirectoryLayout)
{
    const QString original = GetProgramDir();
    EXPECT_EQ(GetClientPath(kPathProgram), original);
    SetProgramDir("/opt/elsewhere/bin");
    EXPECT_EQ(GetClientPath(kPathProgram), "/opt/elsewhere/bin/");
    EXPECT_EQ(GetClientPath(kPathResources), "/opt/elsewhere/bin/../Resources/");
    // The layout is shared by the whole process, so later tests need the original folder back.
    SetProgramDir(original);
    EXPECT_EQ(GetClientPath(kPathProgram), original);
}

}  // namespace
