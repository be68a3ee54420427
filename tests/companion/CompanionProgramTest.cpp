// The companion program as the main program uses it: checked and started by the launcher on a page
// that nginx serves on loopback, one instance at a time, ended by CloseMiniWindows with status 0.
#include "client/core/KovMiniWindow.h"
#include "platform/win/NamedMutex.h"
#include "platform/win/Process.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/NginxPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <pthread.h>
#include <signal.h>

namespace {

class CompanionProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("runtime"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("www"));
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", (m_dir.path() + "/runtime").toLocal8Bit());
        qputenv("MIREL_LITE_REPORT", Report().toLocal8Bit());
#if defined(__SANITIZE_THREAD__)
        // The companion's web view starts Qt's D-Bus and bearer threads, which hand their results to
        // the GUI thread inside the uninstrumented Qt libraries: the started program checks only the
        // code that was built with the sanitizer (as the program-level suite does for Mirel).
        qputenv("TSAN_OPTIONS", qgetenv("TSAN_OPTIONS") + ":ignore_noninstrumented_modules=1");
#endif
        SetMiniWindowProgramPath(Program());
    }
    void TearDown() override
    {
        CloseMiniWindows();
        SetMiniWindowProgramPath(QString());
        qunsetenv("MIREL_LITE_REPORT");
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }
    static QString Program()
    {
        return mireltest::BinaryPath("bin/MirelLite");
    }
    QString Report() const
    {
        return m_dir.path() + "/report.txt";
    }
    QStringList ReportLines() const
    {
        QFile file(Report());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void WritePage(const QString& name, const QString& title)
    {
        QFile file(m_dir.path() + "/www/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString("<html><head><title>%1</title></head><body>%1</body></html>").arg(title).toUtf8());
    }
    // Runs the program to its end with the arguments; its exit status.
    static int RunToEnd(const std::vector<std::string>& arguments)
    {
        win::Process process;
        if (!process.Start(Program().toStdString(), arguments) || !process.Wait(20000))
            return -1000;
        return process.ExitCode();
    }

    QTemporaryDir m_dir;
    QByteArray m_savedRuntime;
};

TEST_F(CompanionProgram, LauncherChecksAndStartsItAndEndsItWithStatusZero)
{
    mirelpeers::NginxPeer nginx;
    WritePage("first.html", "First page");
    WritePage("second.html", "Second page");
    ASSERT_TRUE(nginx.Start(m_dir.path() + "/www"));
    const QString marker = QString::fromStdString(win::NamedMutex::LockFilePath("MiniWindow"));

    // The identity record is read from the real program's file, which is then started.
    EXPECT_TRUE(VerifyMiniWindowProgram(Program()));
    ASSERT_TRUE(OpenMiniWindow(nginx.Url("/first.html")));
    ASSERT_TRUE(mireltest::WaitFor([&] { return ReportLines().contains("title First page"); }, 20000))
        << ReportLines().join("; ").toStdString();
    EXPECT_TRUE(nginx.AccessLog().contains("GET /first.html HTTP/1.1|application/x-www-form-urlencoded"))
        << nginx.AccessLog().toStdString();

    // A second instance ends at once with -1 (status 255) and shows nothing; the first keeps its page.
    EXPECT_EQ(RunToEnd({nginx.Url("/second.html").toStdString()}), 255);
    EXPECT_FALSE(nginx.AccessLog().contains("/second.html"));
    // Without an argument the program ends with 0, even while another instance runs.
    EXPECT_EQ(RunToEnd({}), 0);

    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(CloseMiniWindows());
    EXPECT_TRUE(ReportLines().contains("exit 0")) << ReportLines().join("; ").toStdString();
    EXPECT_TRUE(QFile::exists(marker));

    // Once it has ended a new start succeeds; only the first of several arguments is the page.
    QFile::remove(Report());
    ASSERT_TRUE(OpenMiniWindow(nginx.Url("/second.html")));
    ASSERT_TRUE(mireltest::WaitFor([&] { return ReportLines().contains("title Second page"); }, 20000));
    CloseMiniWindows();
    win::Process several;
    ASSERT_TRUE(several.Start(Program().toStdString(), {nginx.Url("/first.html").toStdString(),
                                                        nginx.Url("/second.html").toStdString()}));
    QFile::remove(Report());
    ASSERT_TRUE(mireltest::WaitFor([&] { return ReportLines().contains("title First page"); }, 20000));
    EXPECT_TRUE(several.Terminate());
    EXPECT_TRUE(several.Wait(10000));
    EXPECT_EQ(several.ExitCode(), 0);
}

// SIGTERM ends the window even when the program that started it had SIGTERM blocked in the
// starting thread (a started program inherits that thread's signal mask): the window closes and the
// program ends with 0 while its starter still runs.
TEST_F(CompanionProgram, SigtermEndsItThoughItsStarterHadTheSignalBlocked)
{
    mirelpeers::NginxPeer nginx;
    WritePage("first.html", "First page");
    ASSERT_TRUE(nginx.Start(m_dir.path() + "/www"));
    sigset_t terminate, saved;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &terminate, &saved), 0);
    win::Process companion;
    const bool started = companion.Start(Program().toStdString(), {nginx.Url("/first.html").toStdString()});
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(mireltest::WaitFor([&] { return ReportLines().contains("title First page"); }, 20000))
        << ReportLines().join("; ").toStdString();
    EXPECT_TRUE(companion.Terminate());
    const bool ended = companion.Wait(10000);
    if (!ended) {
        companion.Kill();
        companion.Wait(5000);
    }
    ASSERT_TRUE(ended) << "SIGTERM did not end the companion";
    EXPECT_EQ(companion.ExitCode(), 0);
    EXPECT_TRUE(ReportLines().contains("exit 0")) << ReportLines().join("; ").toStdString();
}

// The companion also looks for its starter every second: with the parent-death signal kept from
// it (a preloaded library drops the request), it still closes, with 0, once the shell that started
// it has ended, and does not run on.
TEST_F(CompanionProgram, ItEndsOnItsOwnLookOnceItsStarterHasGone)
{
    mirelpeers::NginxPeer nginx;
    WritePage("first.html", "First page");
    ASSERT_TRUE(nginx.Start(m_dir.path() + "/www"));
    QProcess starter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", mireltest::BinaryPath("lib/libmirel_test_no_pdeathsig.so"));
    // A preloaded library that is not the sanitizer's own comes first in a sanitizer build.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    starter.setProcessEnvironment(env);
    // The shell starts the companion, waits until its page has loaded and ends.
    starter.start("/bin/sh",
                  {"-c",
                   "\"$0\" \"$1\" & echo $!; "
                   "while ! grep -q '^title' \"$MIREL_LITE_REPORT\" 2>/dev/null; do sleep 0.1; done",
                   Program(), nginx.Url("/first.html")});
    ASSERT_TRUE(starter.waitForStarted(10000));
    ASSERT_TRUE(starter.waitForFinished(30000)) << ReportLines().join("; ").toStdString();
    const pid_t companion = QString::fromLatin1(starter.readAllStandardOutput()).trimmed().toInt();
    ASSERT_GT(companion, 0);
    const bool ended = mireltest::WaitFor([&] { return ::kill(companion, 0) != 0; }, 10000);
    if (!ended)
        ::kill(companion, SIGKILL);
    EXPECT_TRUE(ended) << "the companion ran on after its starter had gone";
    EXPECT_TRUE(ReportLines().contains("exit 0")) << ReportLines().join("; ").toStdString();
}

}  // namespace
