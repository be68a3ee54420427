// Crash handler: child processes install the reporter and fault; the parent reads the report.
#include "client/core/ExceptionReporter.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace {

const char* const kSeparator = "!!!!!------------------------------------------------------------!!!!!";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// A store to a page without access rights: a real fault that no sanitizer check stops first.
void Fault()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + pad[0];
}

// Runs `body` in a child that installed the reporter for `folder`; returns the child's wait status.
int RunChild(const std::string& folder, void (*body)(), void (*hook)() = nullptr)
{
    pid_t pid = fork();
    if (pid == 0) {
        ExceptionReporter::Instance().Install(folder.c_str());
        ExceptionReporter::Instance().SetReportHook(hook);
        if (body)
            body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void Overflow()
{
    Recurse(0);
}

// A thread started by the program, given its signal stack at its start, overflows its stack.
void OverflowOnAnotherThread()
{
    std::thread([] {
        ExceptionReporter::PrepareThread();
        Recurse(0);
    }).join();
}

// The local time of the report's time line, as seconds since 1970.
time_t ReportedTime(const std::string& log)
{
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("异常发生时间：(\\d+)-(\\d+)-(\\d+) (\\d+):(\\d+):(\\d+)\\.")))
        return 0;
    struct tm t = {};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    t.tm_isdst = -1;
    return mktime(&t);
}

// True when the child ended by `signalNumber` (by any signal for 0), as the handler makes it end
// once the report is out.
// ThreadSanitizer keeps the process's real signal handlers to itself: the handler's reset to the
// default action and its re-raise never reach the kernel there, so the child ends through the
// handler's fallback, exit status 128 + signal. Only that build accepts the fallback.
bool EndedBySignal(int status, int signalNumber)
{
#if defined(__SANITIZE_THREAD__)
    if (WIFEXITED(status))
        return signalNumber ? WEXITSTATUS(status) == 128 + signalNumber : WEXITSTATUS(status) > 128;
#endif
    return WIFSIGNALED(status) && (signalNumber == 0 || WTERMSIG(status) == signalNumber);
}

}  // namespace

TEST(ExceptionReporterTest, FaultLeavesReportWithSeparatorTimeAndBacktrace)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // A clean start writes the system line only; the faulting start adds its own and the report.
    ASSERT_TRUE(WIFEXITED(RunChild(folder, nullptr)));
    const time_t before = time(nullptr);
    const int status = RunChild(folder, Fault);
    const time_t after = time(nullptr);
    ASSERT_TRUE(EndedBySignal(status, SIGSEGV)) << status;

    const std::string log = ReadFile(folder + "Exception.log");
    // The handler works out the local time itself; it is the time of the fault.
    const time_t reported = ReportedTime(log);
    EXPECT_GE(reported, before - 1);
    EXPECT_LE(reported, after + 1);
    EXPECT_EQ(2, Count(log, "Linux "));
    EXPECT_NE(std::string::npos, log.find(std::string("\r\n\n\n\n") + kSeparator + "\r\n"));
    EXPECT_TRUE(std::regex_search(log, std::regex("软件发生异常，异常发生时间：\\d{4}-\\d{1,2}-\\d{1,2} "
                                                  "\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\r\n")));
    EXPECT_NE(std::string::npos, log.find("(SIGSEGV)"));
    EXPECT_NE(std::string::npos, log.find("异常线程堆栈信息"));
    // backtrace_symbols_fd writes one "binary(symbol+offset)[address]" line per frame.
    EXPECT_GE(Count(log, ")[0x"), 3);
    EXPECT_EQ(std::string::npos, log.find("[Err]"));
    EXPECT_EQ(std::string::npos, log.find("[War]"));
}

TEST(ExceptionReporterTest, StackOverflowIsReportedFromTheAlternateStack)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const int status = RunChild(folder, Overflow);
    ASSERT_TRUE(EndedBySignal(status, 0)) << status;
    const std::string log = ReadFile(folder + "Exception.log");
    EXPECT_EQ(1, Count(log, kSeparator));
    EXPECT_NE(std::string::npos, log.find("异常线程堆栈信息"));
}

TEST(ExceptionReporterTest, StackOverflowOfAPreparedThreadIsReported)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const int status = RunChild(folder, OverflowOnAnotherThread);
    ASSERT_TRUE(EndedBySignal(status, 0)) << status;
    const std::string log = ReadFile(folder + "Exception.log");
    EXPECT_EQ(1, Count(log, kSeparator));
    EXPECT_NE(std::string::npos, log.find("异常线程堆栈信息"));
}

TEST(ExceptionReporterTest, TheNoticeProgramOfTheFolderIsStartedOnceTheReportIsOut)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // A stand-in for the notice program: it notes that it ran and whether the report was there.
    QFile notice(dir.path() + "/mirel-crash-notice");
    ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
    notice.write(
        "#!/bin/sh\n"
        "cd \"$(dirname \"$0\")\" && grep -c '异常线程堆栈信息' Exception.log > notice.tmp;"
        " mv notice.tmp notice.txt\n");
    notice.close();
    notice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const int status = RunChild(folder, Fault);
    ASSERT_TRUE(EndedBySignal(status, SIGSEGV)) << status;
    const std::string shown = folder + "notice.txt";
    ASSERT_TRUE(mireltest::WaitFor([&] { return QFile::exists(QString::fromStdString(shown)); }, 20000));
    EXPECT_EQ(ReadFile(shown), "1\n");  // the report was complete when the notice came up
}

TEST(ExceptionReporterTest, FaultWhileReportingWritesTheWarningAndEnds)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const int status = RunChild(folder, Fault, Fault);
    ASSERT_TRUE(EndedBySignal(status, SIGSEGV)) << status;
    const std::string log = ReadFile(folder + "Exception.log");
    EXPECT_EQ(2, Count(log, kSeparator));
    EXPECT_EQ(2, Count(log, "软件发生异常，异常发生时间："));
    EXPECT_EQ(1, Count(log, "[War] 再次发生异常，不予处理直接退出！\r\n"));
    // The second fault ended the handling before any backtrace was written.
    EXPECT_EQ(std::string::npos, log.find("异常线程堆栈信息"));
}

// While the first fault is being reported, a second thread faults too (as threads left running
// into what the first one broke do): it waits for the report instead of cutting it short. The
// second thread runs before the fault and faults once the report has begun (the hook inside the
// handler only sets a flag and waits, as a handler may).
std::atomic<bool> g_reportBegun{false};

void FaultHereAndOnAnotherThread()
{
    std::thread([] {
        ExceptionReporter::PrepareThread();
        while (!g_reportBegun.load())
            std::this_thread::yield();
        Fault();
    }).detach();
    Fault();
}

void LetTheOtherThreadFault()
{
    g_reportBegun.store(true);
    const timespec pause{0, 300 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

TEST(ExceptionReporterTest, FaultOfAnotherThreadWhileReportingWaitsForTheReport)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const int status = RunChild(folder, FaultHereAndOnAnotherThread, LetTheOtherThreadFault);
    ASSERT_TRUE(EndedBySignal(status, SIGSEGV)) << status;
    const std::string log = ReadFile(folder + "Exception.log");
    EXPECT_EQ(1, Count(log, kSeparator));
    EXPECT_EQ(std::string::npos, log.find("再次发生异常"));
    EXPECT_NE(std::string::npos, log.find("异常线程堆栈信息"));
}

TEST(ExceptionReporterTest, EmptyFolderMeansTheCurrentFolder)
{
    QTemporaryDir dir;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().toLocal8Bit().constData()) != 0)
            _exit(2);
        ExceptionReporter::Instance().Install("");
        Fault();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(EndedBySignal(status, SIGSEGV)) << status;
    EXPECT_NE(std::string::npos, ReadFile(dir.path().toStdString() + "/Exception.log").find(kSeparator));
}
