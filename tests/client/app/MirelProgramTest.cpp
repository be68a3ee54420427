// The Mirel program under the offscreen platform, run from a private program folder per test:
// the program and its libraries are copied there with fake components under the six component
// names, a configuration that switches the logs on and a private runtime folder for the named
// mutexes. A run ends with SIGTERM, which ends the event loop as a session end does.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <signal.h>

#include <memory>

namespace {

const char* const kComponents[] = {"chatlink", "avdeck", "callsig", "mediaport", "regport", "callport"};

class MirelProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        bin = mireltest::MakeProgramFolder(root.path());
        ASSERT_FALSE(bin.isEmpty());
        QFile config(bin + "/conf/config.ini");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // LogLevel 9 is none of 1 to 3: every log at the debug level.
        config.write(QString("[LogConfig]\nLogLevel=9\n[UserDataSet]\nUserDataPath=%1/\n")
                         .arg(root.filePath("data"))
                         .toUtf8());
        config.close();
        // Under the sanitizers the suite's own list of what is not the program's leak, whoever runs
        // the test: it names the platform plug-ins' screens and fonts (here the offscreen plug-in's
        // screen, the one block a run leaves) and nothing of Qt's core libraries, so that a leak
        // with a frame of ours on its stack (a slot called by Qt's event loop) is reported.
        ASSERT_TRUE(QFile::copy(mireltest::SourcePath("tests/lsan.supp"), root.filePath("lsan.supp")));
    }

    void InstallComponents(const QStringList& skip = {})
    {
        const QString fake = mireltest::BinaryPath("bin/libfake_component.so");
        for (const char* name : kComponents) {
            QFile::remove(bin + "/lib" + name + ".so");
            if (!skip.contains(name)) {
                ASSERT_TRUE(QFile::copy(fake, bin + "/lib" + name + ".so")) << name;
            }
        }
    }

    void InstallBlockingUpdater()
    {
        QDir().mkpath(bin + "/upgrade");
        ASSERT_TRUE(QFile::copy(mireltest::BinaryPath("testbin/fake_upgrade"), bin + "/upgrade/upgrade"));
    }

    std::unique_ptr<QProcess> Start(const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        env.insert("MIREL_FAKE_COMPONENT_TRACE", root.filePath("trace"));
        env.insert("MIREL_FAKE_UPGRADE_DIR", root.path());
        env.remove("DISPLAY");
        env.insert("LSAN_OPTIONS", "suppressions=" + root.filePath("lsan.supp"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(bin + "/Mirel", arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    static QString Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString Trace() const { return Read(root.filePath("trace")); }
    QString Log() const { return Read(root.filePath("data/Log/mirelTrace.log")); }

    // Waits until the program runs its event loop with the main window shown.
    bool WaitForWindow(int count = 1)
    {
        // Bounds a broken build only: an instrumented program on a loaded machine needs long.
        return mireltest::WaitFor([&] { return Log().count("mirel app show window end...") >= count; },
                                  60000);
    }

    int Stop(QProcess& process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(60000));
        // A crash is reported by the program's own handler, with the faulting thread's backtrace.
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus()) << Read(bin + "/Exception.log").toStdString();
        return process.exitCode();
    }

    static int Finish(QProcess& process)
    {
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.exitCode();
    }

    QTemporaryDir root;
    QString bin;
};

TEST_F(MirelProgramTest, FullLoadUnloadsInReverseOrderAtExit)
{
    InstallComponents();
    auto mirel = Start();
    ASSERT_TRUE(WaitForWindow());
    EXPECT_EQ(0, Stop(*mirel));
    EXPECT_EQ(
        "init chatlink\ninit avdeck\ninit callsig\ninit mediaport\ninit regport\ninit callport\n"
        "uninit callport\nuninit regport\nuninit mediaport\nuninit callsig\nuninit avdeck\nuninit chatlink\n",
        Trace());
    const QString log = Log();
    for (const char* line : {"main begin...", "the Codenum is 1", "mirel app add library begin...",
                             "mirel app set codec end...", "mirel app load css end...", "main end..."})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    // The protocol layer copies every command document to the error level, and the network check
    // fails here because the fake component set has no register service; nothing else may err.
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("[Err]")))
            continue;
        EXPECT_TRUE(line.contains(QStringLiteral("XmppApi.cpp")) ||
                    line.contains(QStringLiteral("XQXmppConnection.cpp")))
            << line.toStdString();
    }
}

TEST_F(MirelProgramTest, MissingComponentStopsTheLoadAndEndsWithMinusOne)
{
    const struct
    {
        const char* missing;
        const char* trace;
        bool sipLine;
    } cases[] = {
        {"callsig", "init chatlink\ninit avdeck\nuninit avdeck\nuninit chatlink\n", true},
        {"regport",
         "init chatlink\ninit avdeck\ninit callsig\ninit mediaport\n"
         "uninit mediaport\nuninit callsig\nuninit avdeck\nuninit chatlink\n",
         false},
        {"chatlink", "", false},
    };
    for (const auto& c : cases) {
        QFile::remove(root.filePath("trace"));
        QFile::remove(root.filePath("data/Log/mirelTrace.log"));
        InstallComponents({c.missing});
        auto mirel = Start();
        EXPECT_EQ(255, Finish(*mirel)) << c.missing;
        EXPECT_EQ(QString(c.trace), Trace()) << c.missing;
        const QString log = Log();
        EXPECT_TRUE(log.contains(QString::fromUtf8("加载组件失败！"))) << c.missing;
        EXPECT_EQ(c.sipLine, log.contains(QString::fromUtf8("加载 SIP 协议栈失败"))) << c.missing;
        EXPECT_FALSE(log.contains("mirel app show window begin...")) << c.missing;
        EXPECT_TRUE(log.contains("main end...")) << c.missing;
    }
}

TEST_F(MirelProgramTest, SecondCopyDuringTheUpdaterEndsWithMinusOne)
{
    InstallComponents();
    InstallBlockingUpdater();
    auto first = Start();
    ASSERT_TRUE(mireltest::WaitFor([&] { return QFile::exists(root.filePath("started")); }, 60000));
    // The updater is told the version the build stamped into the program.
    EXPECT_TRUE(Read(root.filePath("args")).split('\n').contains("-a:local_version:" MIREL_BUILD_VERSION))
        << Read(root.filePath("args")).toStdString();

    auto second = Start();
    EXPECT_EQ(255, Finish(*second));
    EXPECT_EQ(QString(), Trace());  // the second copy loaded nothing

    QFile release(root.filePath("release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(WaitForWindow());

    // Past the update, a further copy starts normally.
    auto third = Start();
    ASSERT_TRUE(WaitForWindow(2));
    EXPECT_EQ(0, Stop(*third));
    EXPECT_EQ(0, Stop(*first));
    EXPECT_EQ(2, Trace().count("\ninit callport\n"));
}

TEST_F(MirelProgramTest, ArgumentOneTurnsAutomaticLoginOffAndLookAlikesDoNot)
{
    InstallComponents();
    const struct
    {
        QStringList arguments;
        const char* codenum;
        const char* automatic;
    } cases[] = {
        {{"1"}, "the Codenum is 2", "automatic login off"},
        {{" 1"}, "the Codenum is 2", "automatic login on"},
        {{"01"}, "the Codenum is 2", "automatic login on"},
        {{"x", "1"}, "the Codenum is 3", "automatic login on"},
        {{}, "the Codenum is 1", "automatic login on"},
    };
    for (const auto& c : cases) {
        QFile::remove(root.filePath("data/Log/mirelTrace.log"));
        auto mirel = Start(c.arguments);
        ASSERT_TRUE(WaitForWindow()) << c.arguments.join(",").toStdString();
        EXPECT_EQ(0, Stop(*mirel));
        const QString log = Log();
        EXPECT_TRUE(log.contains(c.codenum)) << c.arguments.join(",").toStdString();
        EXPECT_TRUE(log.contains(c.automatic)) << c.arguments.join(",").toStdString();
    }
}

// A crash (SIGSEGV) leaves its report where the user can read it, and the notice names the file:
// the program folder when its report file can be written, else the user's own log folder (the
// tests run as root, so the program folder's report file is made unwritable by a folder that holds
// its name).
TEST_F(MirelProgramTest, ACrashIsReportedWhereItCanBeWrittenAndTheNoticeNamesTheFile)
{
    InstallComponents();
    // A stand-in for the notice that keeps its argument.
    const QString said = root.filePath("notice-argument");
    QFile notice(bin + "/mirel-crash-notice");
    QFile::remove(notice.fileName());
    ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
    notice.write(
        QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(said).toUtf8());
    notice.close();
    notice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const struct
    {
        bool programFolderWritable;
        QString report;
    } cases[] = {
        {true, bin + "/Exception.log"},
        {false, root.filePath("data/Log/Exception.log")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report.toStdString());
        QFile::remove(said);
        QFile::remove(root.filePath("data/Log/mirelTrace.log"));
        if (!c.programFolderWritable) {
            QFile::remove(bin + "/Exception.log");
            ASSERT_TRUE(QDir().mkpath(bin + "/Exception.log"));
        }
        auto mirel = Start();
        ASSERT_TRUE(WaitForWindow());
        ::kill(static_cast<pid_t>(mirel->processId()), SIGSEGV);
        ASSERT_TRUE(mirel->waitForFinished(60000));
        EXPECT_EQ(QProcess::CrashExit, mirel->exitStatus());
        EXPECT_TRUE(Read(c.report).contains(QString::fromUtf8("软件发生异常")))
            << Read(c.report).toStdString();
        EXPECT_TRUE(Read(c.report).contains("SIGSEGV"));
        ASSERT_TRUE(mireltest::WaitFor([&] { return QFile::exists(said); }, 20000));
        EXPECT_EQ(QFileInfo(Read(said)).canonicalFilePath(), QFileInfo(c.report).canonicalFilePath())
            << Read(said).toStdString();
    }
}

}  // namespace
