// The built program with its real components, run from a private copy of the program folder under
// a private X server with a window manager, driven with xdotool as a user drives it, against the
// local operator: a copy logs in and switches the user from its main menu ("切换用户"), the copy
// it starts logs in and quits ("退出程序"), round after round; every copy ends with exit status 0
// and no crash report or crash notice. And a copy killed while logged in leaves nothing that
// keeps a second copy from logging in to the same account at the same operator.
//
// This process is the subreaper of what it starts, so the copy that a user switch starts (a
// detached process) becomes its child, and its exit status can be read too. The local operator
// as the run command starts it lives apart from the test and from every copy until stopped.
#include "tests/common/OperatorProcess.h"
#include "tests/common/ProgramCopy.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPair>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The window's places, as the login page and the main panel lay them out (from the window's top
// left corner; the main menu button from its bottom left corner).
const int kAccountX = 150, kAccountY = 296;
const int kMenuButtonX = 33, kMenuButtonFromBottom = 47;

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

class ProgramEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DISPLAY").isEmpty()) << "this suite runs under tests/run-under-xvfb-wm";
        ASSERT_TRUE(root.isValid());
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        op.reset(new mireltest::OperatorProgram(root.filePath("operator")));
        ASSERT_TRUE(op->Start()) << op->Output().constData();

        bin = mireltest::MakeProgramFolder(root.path());
        ASSERT_FALSE(bin.isEmpty());
        QFile::link(mireltest::BinaryPath("Resources"), root.filePath("Resources"));
        // A stand-in for the crash notice that only notes that it was started.
        QFile notice(bin + "/mirel-crash-notice");
        ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
        notice.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/crash-notice-shown\"\n");
        notice.close();
        notice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QFile config(bin + "/conf/config.ini");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString("[LogConfig]\nLogLevel=9\n[UserDataSet]\nUserDataPath=%1/\n")
                         .arg(root.filePath("data"))
                         .toUtf8());
        config.write(op->AuthConfig());
        config.write("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[PortalURL]\nPortalURL=https://" +
                     op->Printed("portal").toUtf8() + "/\n");
        config.close();
    }

    void TearDown() override
    {
        for (pid_t pid : running) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        op.reset();
    }

    // Starts a copy with automatic login off, as the user switch does.
    pid_t Start()
    {
        const pid_t pid = mireltest::StartProgramCopy(bin, root.filePath("run"));
        if (pid > 0)
            running.insert(pid);
        return pid;
    }

    // The exit status of the copy once it ended (-1 when it still runs after the bound).
    int WaitEnd(pid_t pid, int timeoutMs = 120000)
    {
        int status = -1;
        if (!mireltest::WaitChildEnd(pid, timeoutMs, &status))
            return -1;
        running.remove(pid);
        return status;
    }

    // A copy of the program, a child of this process since it was orphaned, that is not one of
    // `known`; 0 when none came within the bound.
    pid_t NewCopy(const QSet<pid_t>& known)
    {
        const QString program = QFileInfo(bin + "/Mirel").canonicalFilePath();
        pid_t found = 0;
        mireltest::WaitFor(
            [&] {
                for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
                    bool number = false;
                    const pid_t pid = entry.toInt(&number);
                    if (!number || known.contains(pid))
                        continue;
                    QFile stat("/proc/" + entry + "/stat");
                    if (!stat.open(QIODevice::ReadOnly))
                        continue;
                    const QByteArray line = stat.readAll();
                    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
                    if (fields.size() < 2 || fields[1].toInt() != getpid())
                        continue;
                    if (QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() == program) {
                        found = pid;
                        return true;
                    }
                }
                return false;
            },
            60000);
        if (found)
            running.insert(found);
        return found;
    }

    // The visible window of the copy, once it shows one.
    QString Window(pid_t pid)
    {
        QString window;
        mireltest::WaitFor(
            [&] {
                window = RunTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                             .section('\n', 0, 0);
                return !window.isEmpty();
            },
            90000);  // an instrumented program on a loaded machine starts slowly
        return window;
    }

    Geometry Place(const QString& window)
    {
        Geometry g;
        for (const QString& line : RunTool("xdotool", {"getwindowgeometry", "--shell", window}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                g.x = value.toInt();
            else if (line.startsWith("Y="))
                g.y = value.toInt();
            else if (line.startsWith("WIDTH="))
                g.width = value.toInt();
            else if (line.startsWith("HEIGHT="))
                g.height = value.toInt();
        }
        return g;
    }

    void Click(int x, int y)
    {
        RunTool("xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1"});
    }
    void Keys(const QStringList& keys) { RunTool("xdotool", QStringList{"key", "--delay", "50"} + keys); }
    void Type(const QString& text) { RunTool("xdotool", {"type", "--delay", "20", text}); }

    int Logins() const
    {
        QFile log(root.filePath("data/Log/mirelTrace.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("Login successed") : 0;
    }

    // Types the account and its password into the login page of the window and waits until the
    // login succeeded.
    bool LogIn(const QString& window, const QString& account)
    {
        const int before = Logins();
        const Geometry g = Place(window);
        Click(g.x + kAccountX, g.y + kAccountY);
        Keys({"ctrl+a"});
        Type(account);
        Keys({"Tab", "ctrl+a"});
        Type(account + "-password");
        Keys({"Return"});
        return mireltest::WaitFor([&] { return Logins() > before; }, 60000);
    }

    // Opens the main menu of the main panel and picks its entry `fromBottom` places from the end
    // (1: "退出程序", 2: "切换用户").
    void PickFromMainMenu(const QString& window, int fromBottom)
    {
        // The main panel is laid out once the login result has been shown.
        mireltest::WaitFor([] { return false; }, 1500);
        const Geometry g = Place(window);
        Click(g.x + kMenuButtonX, g.y + g.height - kMenuButtonFromBottom);
        mireltest::WaitFor([] { return false; }, 700);
        QStringList keys;
        for (int i = 0; i < fromBottom; ++i)
            keys << "Up";
        Keys(keys << "Return");
    }

    void ExpectNoCrash()
    {
        QFile report(bin + "/Exception.log");
        const QByteArray text = report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
        EXPECT_FALSE(text.contains("软件发生异常")) << text.constData();
        EXPECT_FALSE(QFile::exists(bin + "/crash-notice-shown"));
    }

    QTemporaryDir root;
    std::unique_ptr<mireltest::OperatorProgram> op;
    QString bin;
    QSet<pid_t> running;
};

TEST_F(ProgramEnd, SwitchingTheUserAndQuittingRoundAfterRoundEndCleanly)
{
    const char* rounds = std::getenv("MIREL_EXIT_ROUNDS");
    // Three rounds in a plain run; the sanitizer runs of scripts/test ask for twenty.
    const int count = rounds ? std::atoi(rounds) : 3;
    for (int round = 0; round < count; ++round) {
        SCOPED_TRACE(round);
        const pid_t first = Start();
        ASSERT_GT(first, 0);
        const QString window = Window(first);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(LogIn(window, "alice"));
        QSet<pid_t> known = running;
        PickFromMainMenu(window, 2);
        // The question "您确定要退出，更换其它帐号登录吗？" is answered with its default button.
        mireltest::WaitFor([] { return false; }, 1000);
        Keys({"Return"});
        ASSERT_EQ(WaitEnd(first), 0);

        const pid_t second = NewCopy(known);
        ASSERT_GT(second, 0) << "the user switch started no new copy";
        const QString next = Window(second);
        ASSERT_FALSE(next.isEmpty());
        ASSERT_TRUE(LogIn(next, round % 2 ? "alice" : "bob"));
        PickFromMainMenu(next, 1);
        ASSERT_EQ(WaitEnd(second), 0);
        ExpectNoCrash();
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ProgramEnd, AClickLeavesTheWindowInPlaceAndASecondCopyOpensBesideTheFirst)
{
    const pid_t first = Start();
    const QString window = Window(first);
    ASSERT_FALSE(window.isEmpty());
    const Geometry before = Place(window);
    // A click on the logo, then the pointer goes elsewhere with no button held.
    Click(before.x + 150, before.y + 150);
    RunTool("xdotool", {"mousemove", "100", "900"});
    mireltest::WaitFor([] { return false; }, 1000);
    const Geometry after = Place(window);
    EXPECT_EQ(QPoint(after.x, after.y), QPoint(before.x, before.y));

    const pid_t second = Start();
    const QString next = Window(second);
    ASSERT_FALSE(next.isEmpty());
    const Geometry beside = Place(next);
    EXPECT_EQ(QPoint(beside.x, beside.y), QPoint(before.x + 10, before.y + 10));
    // Both whole on the screen of the private X server (1280 x 1024).
    for (const Geometry& g : {before, beside})
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(QRect(g.x, g.y, g.width, g.height)));
}

TEST_F(ProgramEnd, AfterACopyIsKilledASecondCopyLogsInAtTheSameOperator)
{
    const pid_t first = Start();
    const QString window = Window(first);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(LogIn(window, "alice"));
    ::kill(first, SIGKILL);
    ASSERT_EQ(WaitEnd(first), 128 + SIGKILL);

    const pid_t second = Start();
    const QString next = Window(second);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_TRUE(LogIn(next, "alice"));
    PickFromMainMenu(next, 1);
    EXPECT_EQ(WaitEnd(second), 0);
    ExpectNoCrash();
}

// The operator as the run command starts it: in the background, apart from this process; a second
// start for the same data folder finds it running and starts no other; --stop ends it, with the
// folder named relative to where the stop is asked.
TEST(LocalOperator, RunsApartOncePerDataFolderUntilStopped)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath("operator");
    const QString config = root.filePath("config.ini");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIREL_BUILD_DIR", mireltest::BinaryPath(""));
    const auto script = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(root.path());
        process.start(QStringLiteral(MIREL_SOURCE_DIR) + "/scripts/operator", arguments);
        process.waitForFinished(90000);
        return qMakePair(process.exitCode(), QString::fromUtf8(process.readAll()));
    };
    const auto operatorPid = [&] {
        QFile file(data + "/operator.pid");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    };
    const auto first = script({"--detach", "--data", data, "--config", config});
    ASSERT_EQ(first.first, 0) << first.second.toStdString();
    EXPECT_TRUE(first.second.contains("alice  alice-password")) << first.second.toStdString();
    const int pid = operatorPid();
    ASSERT_GT(pid, 0);
    // The script has ended; the operator runs on.
    EXPECT_EQ(::kill(pid, 0), 0);

    const auto second = script({"--detach", "--data", data, "--config", config});
    EXPECT_EQ(second.first, 0) << second.second.toStdString();
    EXPECT_TRUE(second.second.contains("runs already")) << second.second.toStdString();
    EXPECT_EQ(operatorPid(), pid);

    const auto stop = script({"--stop", "--data", "./operator"});
    EXPECT_EQ(stop.first, 0) << stop.second.toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return ::kill(pid, 0) != 0; }, 20000));
    const auto again = script({"--stop", "--data", data});
    EXPECT_TRUE(again.second.contains("no local operator runs")) << again.second.toStdString();
}

}  // namespace
