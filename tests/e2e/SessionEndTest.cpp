// What a person sees when things end underneath the program: a server that stops answering (in
// the default set-up the panel shows the lost session within two minutes, as soon as the heartbeat
// ends it, and an open chat window's offline notice goes with the reconnect), a program that is killed (its
// companion window goes with it, and one left behind by an earlier run is ended by the next start's
// companion), a program that crashes where its folder takes no report (the report goes to the user's log
// folder and the notice names it); and the suite's own operator, whose sanitizer reports fail the case they
// came in.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <signal.h>
#include <unistd.h>

namespace {

using e2e::Node;
using e2e::Person;
using e2e::U;

// Whether the process has gone (an ended one not yet reaped counts as gone).
bool Gone(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return true;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SessionEnd : public e2e::TwoPeople
{
protected:
    static bool ShowsOwnPresence(const Person& who, const QString& entry, int ms)
    {
        return !who.WaitNode([&](const Node& n) { return n.role == "label" && n.name == "[" + entry + "]"; },
                             ms)
                    .role.isEmpty();
    }
    // Whether the window `chat` shows the offline notice now.
    static bool ShowsOfflineNotice(const Person& who, const Node& chat)
    {
        const QString notice = U("您已处于离线状态");
        return who.Showing([&](const Node& n) {
            return n.windowIndex == chat.windowIndex && (n.name.contains(notice) || n.text.contains(notice));
        });
    }
    // bob's installation has the companion program, which a login opens; bob starts and logs in.
    // The companion's process id once it runs (0 when none came); it notes the pages it loaded
    // in `report`.
    qint64 BobWithCompanion(const QString& report)
    {
        const QString companion = bob->ProgramFolder() + "/MirelLite";
        if (!QFile::exists(companion))
            EXPECT_TRUE(QFile::link(mireltest::BinaryPath("bin/MirelLite"), companion));
        qputenv("MIREL_LITE_REPORT", QFile::encodeName(report));
        const bool started = bob->Start();
        qunsetenv("MIREL_LITE_REPORT");
        EXPECT_TRUE(started) << bob->Error().toStdString();
        bob->Arrange(1);
        EXPECT_TRUE(started && bob->LogIn()) << bob->Error().toStdString();
        qint64 pid = 0;
        EXPECT_TRUE(mireltest::WaitFor([&] { return (pid = bob->ChildNamed("MirelLite")) != 0; },
                                       30000 * e2e::Slowdown()))
            << bob->Logs().toStdString();
        return pid;
    }
};

// Lets a stopped operator go on when the case ends early.
struct Resume
{
    qint64 pid;
    ~Resume() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
};

TEST_F(SessionEnd, AServerThatStopsAnsweringShowsOfflineWithinTwoMinutesAndTheChatNoticeGoesWithTheReconnect)
{
    // The default set-up: the operator's heartbeat and the program's count of missed answers.
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->PlaceChat(chat);
    ASSERT_TRUE(ShowsOwnPresence(*alice, U("在线"), 5000));
    EXPECT_FALSE(ShowsOfflineNotice(*alice, chat));

    // The operator stops answering (its connections stay open).
    const qint64 server = op.Pid();
    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGSTOP), 0);
    QElapsedTimer sinceStop;
    sinceStop.start();
    Resume resume{server};
    const QString trace = alice->DataRoot() + "Log/mirelTrace.log";
    ASSERT_TRUE(mireltest::WaitFor([&] { return Read(trace).contains("xmpp returncode=1103"); },
                                   120000 * e2e::Slowdown()))
        << alice->Logs().toStdString();
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    // The panel says so within a few seconds, not once the first re-login's request has timed out.
    EXPECT_TRUE(ShowsOwnPresence(*alice, U("离线"), 3000)) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_LT(sinceEnd.elapsed(), 5000 * e2e::Slowdown());
    // Five pings of 6 s unanswered, each waited 15 s: 105 s after the last answer at the most.
    EXPECT_LT(sinceStop.elapsed(), 120000 * e2e::Slowdown());
    EXPECT_TRUE(mireltest::WaitFor([&] { return ShowsOfflineNotice(*alice, chat); }, 5000 * e2e::Slowdown()));

    // It answers again: the program logs in again by itself, and the chat window's notice goes
    // with the reconnect.
    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGCONT), 0);
    ASSERT_TRUE(ShowsOwnPresence(*alice, U("在线"), 120000)) << alice->Logs().toStdString();
    // Gone as the panel says "在线", not once the peer's presence comes in later.
    EXPECT_FALSE(ShowsOfflineNotice(*alice, chat)) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString() << e2e::Describe(alice->Tree()).toStdString();
}

TEST_F(SessionEnd, ACompanionGoesWithAKilledProgramAndANewStartEndsOneLeftBehind)
{
    const QString report = bob->Home() + "/companion-report";
    const auto loaded = [&](int pages) {
        return mireltest::WaitFor([&] { return Read(report).count("title ") >= pages; },
                                  30000 * e2e::Slowdown());
    };
    qint64 companion = 0;
    ASSERT_NO_FATAL_FAILURE(companion = BobWithCompanion(report));
    ASSERT_NE(companion, 0);
    ASSERT_TRUE(loaded(1)) << Read(report).toStdString();
    // The program is killed: its companion window closes by itself, as with its close button.
    bob->Kill();
    EXPECT_TRUE(mireltest::WaitFor([&] { return Gone(companion); }, 10000 * e2e::Slowdown()))
        << "the companion of the killed program was left running";
    EXPECT_TRUE(Read(report).contains("exit 0")) << Read(report).toStdString();

    // A companion that cannot close (stopped) is left behind by a killed program; the next start's
    // companion ends it and shows its page.
    ASSERT_NO_FATAL_FAILURE(companion = BobWithCompanion(report));
    ASSERT_NE(companion, 0);
    ASSERT_TRUE(loaded(2)) << Read(report).toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(companion), SIGSTOP), 0);
    bob->Kill();
    QThread::msleep(2000);
    ASSERT_FALSE(Gone(companion));
    qint64 next = 0;
    ASSERT_NO_FATAL_FAILURE(next = BobWithCompanion(report));
    EXPECT_NE(next, companion);
    EXPECT_TRUE(mireltest::WaitFor([&] { return Gone(companion); }, 10000 * e2e::Slowdown()))
        << "the companion left behind still runs";
    // The new one stays and loads its page.
    EXPECT_TRUE(loaded(3)) << Read(report).toStdString();
    EXPECT_FALSE(Gone(next));
    if (!Gone(companion))
        ::kill(static_cast<pid_t>(companion), SIGKILL);
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return Gone(next); }, 10000 * e2e::Slowdown()));
}

TEST_F(SessionEnd, ACrashWhereTheProgramFolderTakesNoReportIsReportedInTheUserLogFolderAndTheNoticeSaysWhere)
{
    // The program folder's report file cannot be written: a folder holds its name (the suite runs
    // as root, for whom a read-only folder is no obstacle).
    ASSERT_TRUE(QDir().mkpath(bob->ProgramFolder() + "/Exception.log"));
    ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(bob->Pid()), SIGSEGV), 0);
    ASSERT_TRUE(mireltest::WaitFor([&] { return !bob->Running(); }, 30000 * e2e::Slowdown()));
    const QString report = bob->DataRoot() + "Log/Exception.log";
    EXPECT_TRUE(Read(report).contains(U("软件发生异常"))) << Read(report).toStdString();

    // The notice program the crash started, and what its message box says.
    const QByteArray program = QFile::encodeName(bob->ProgramFolder() + "/mirel-crash-notice");
    qint64 notice = 0;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile cmdline("/proc/" + entry + "/cmdline");
                if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').value(0) == program &&
                    !Gone(entry.toLongLong()))
                    notice = entry.toLongLong();
            }
            return notice != 0;
        },
        20000 * e2e::Slowdown()));
    Node text;
    mireltest::WaitFor(
        [&] {
            for (const Node& n : screen.Tree(notice))
                if (n.role == "label" && n.name.contains(U("异常")))
                    text = n;
            return !text.role.isEmpty();
        },
        20000 * e2e::Slowdown());
    EXPECT_TRUE(text.name.contains(U("异常报告已保存在：") + report)) << text.name.toStdString();
    for (const Node& n : screen.Tree(notice))
        if (n.role == "push button")
            e2e::input::Click(n.Centre());
    EXPECT_TRUE(mireltest::WaitFor([&] { return Gone(notice); }, 10000 * e2e::Slowdown()));
    if (!Gone(notice))
        ::kill(static_cast<pid_t>(notice), SIGKILL);
}

// The operator of a case is run through a stand-in that first writes what a sanitizer writes.
QString g_reportingOperator;

TEST(SuiteOperator, ASanitizerReportOnItsStandardErrorFailsTheCaseItCameIn)
{
    mireltest::TempFolder folder;
    g_reportingOperator = folder.FilePath("reporting-operator");
    QFile script(g_reportingOperator);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\necho '==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020' >&2\n"
        "exec '" +
        QFile::encodeName(mireltest::BinaryPath("bin/mirel-operator")) + "' \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_NONFATAL_FAILURE(
        {
            e2e::Operator reporting(QByteArray(), g_reportingOperator);
            EXPECT_TRUE(reporting.Ready()) << reporting.Output().toStdString();
        },
        "heap-use-after-free");
    // What a clean operator leaves fails nothing.
    EXPECT_EQ(e2e::Operator::SanitizerReport("operator: ready\nxmpp 127.0.0.1:5222\n"), QString());
    EXPECT_TRUE(e2e::Operator::SanitizerReport("a.cpp:3:5: runtime error: signed integer overflow\n")
                    .startsWith("a.cpp:3:5: runtime error"));
}

}  // namespace
