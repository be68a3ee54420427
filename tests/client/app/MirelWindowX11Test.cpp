// The built program with its real components, run from a private copy of the program folder under
// a private X server as scripts/run starts it: it loads all six components, shows its window, is
// still running a few seconds later, and unloads every component and service at exit.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <signal.h>

namespace {

TEST(MirelWindowX11, RunsWithAllComponentsAndUnloadsThemAtExit)
{
    ASSERT_FALSE(qgetenv("DISPLAY").isEmpty()) << "this suite runs under tests/run-under-xvfb";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = mireltest::MakeProgramFolder(root.path());
    ASSERT_FALSE(bin.isEmpty());
    // Resources/ beside bin/, as the install tree has it.
    QFile::link(mireltest::BinaryPath("Resources"), root.filePath("Resources"));
    QFile config(bin + "/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("[LogConfig]\nLogLevel=9\n[UserDataSet]\nUserDataPath=%1/\n")
                     .arg(root.filePath("data"))
                     .toUtf8());
    config.close();

    QProcess mirel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    env.remove("QT_QPA_PLATFORM");
#if defined(__SANITIZE_THREAD__)
    // Qt's D-Bus thread and the GUI thread hand their data over inside the uninstrumented Qt
    // libraries: the program's own code stays checked, accesses from inside those libraries are not.
    env.insert("TSAN_OPTIONS", env.value("TSAN_OPTIONS") + ":ignore_noninstrumented_modules=1");
#endif
    mirel.setProcessEnvironment(env);
    mirel.setWorkingDirectory(bin);
    mirel.start(bin + "/Mirel", QStringList());
    ASSERT_TRUE(mirel.waitForStarted(5000));
    QByteArray errors;
    const auto log = [&root] {
        QFile file(root.filePath("data/Log/mirelTrace.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            errors += mirel.readAllStandardError();
            return log().contains("mirel app show window end...") || mirel.state() == QProcess::NotRunning;
        },
        90000));  // a bound for a broken build: an instrumented program on a loaded machine is slow
    ASSERT_EQ(mirel.state(), QProcess::Running) << errors.toStdString();

    // Still running a few seconds on.
    EXPECT_FALSE(mirel.waitForFinished(3000)) << errors.toStdString();
    ASSERT_EQ(mirel.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(mirel.processId()), SIGTERM);
    ASSERT_TRUE(mirel.waitForFinished(60000));
    errors += mirel.readAllStandardError();
    EXPECT_EQ(mirel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(mirel.exitCode(), 0) << errors.toStdString();
    const char* const unloaded[] = {
        // chatlink's main service and its nine services, avdeck, callsig and the three call parts
        "{0FF88D42-62E0-3db8-F0A9-5D1DA76E6479}", "{2E6FF581-1E9D-a1dd-4B44-EF6D133E76C3}",
        "{B83C043D-7E80-0C90-19C1-535D6C8BE0FC}", "{869708E6-2222-f6b7-0CB1-18E284867B6A}",
        "{A55DF4CE-A99F-431c-32A0-10A44AD8FC68}", "{283B6F46-DCEE-3f99-E496-8102924B8ADB}",
        "{55CE5A07-D0A4-1628-AD1C-D9CE28F23F15}", "{9D187587-7118-4A24-00EB-8B4D48FBBB6B}",
        "{B111E59B-40B5-4de5-EFEC-602C5579E4B6}", "{E4CAEA74-945F-C19D-6EA6-D2DB9713B175}",
        "{63A0A594-2554-5ac0-22EA-1B6945B7139C}", "{5A746ABD-5095-0108-3A18-E91E16290270}",
    };
    // The component host writes its lines to its log in the program's log folder.
    QFile hostLog(root.filePath("data/Log/compframe.log"));
    const QByteArray host = hostLog.open(QIODevice::ReadOnly) ? hostLog.readAll() : QByteArray();
    for (const char* id : unloaded)
        EXPECT_TRUE(host.contains(QByteArray("] unloaded ") + id)) << id << "\n" << host.toStdString();
    // The twelve above and the three call parts, each once.
    EXPECT_EQ(host.count("] unloaded "), 15) << host.toStdString();
    EXPECT_FALSE(errors.contains("compframe: unloaded ")) << errors.toStdString();
}

}  // namespace
