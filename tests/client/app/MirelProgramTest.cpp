// The Mirel program under the offscreen platform, run from a private program folder per test:
// the program and its libraries are copied there with fake components under the six component
// names, a configuration that switches the logs on and a private runtime folder for the named
// mutexes. A run ends with SIGTERM, which ends the event loop as a session end does.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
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
        // Under the sanitizers: what Qt's own libraries keep until exit is not the program's leak.
        QFile suppressions(root.filePath("lsan.supp"));
        ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly));
        suppressions.write(
            "leak:libQt5Core.so\nleak:libQt5Gui.so\nleak:libQt5Widgets.so\nleak:libqoffscreen.so\n");
        suppressions.close();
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

}  // namespace
