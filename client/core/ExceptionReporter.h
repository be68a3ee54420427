// The process-wide crash handler. Install() takes over the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) with handlers that run on an alternate signal stack, so that a stack overflow is
// reported too; PrepareThread() gives any further thread such a stack (the program calls it at the
// start of every thread it starts). On a fault the handler appends a report to "Exception.log" in
// the report folder (the program folder when the file there can be written, else the fallback
// folder, the user's own log folder): three line feeds, the separator line, the time line, the
// signal and faulting address, and a backtrace of the faulting thread. Then, unless quiet, it starts
// the notice program "mirel-crash-notice" of the program folder with the report's path as its
// argument (none when no report could be written), which tells the user in a message box where the
// report is, and the process ends with the signal's default action.
//
// Everything the handler does is async-signal-safe: the log writer formats without printf, the
// local time comes from the UTC offset read at Install (no localtime), the notice program is
// started with _Fork and execve from a path prepared at Install, and nothing is allocated.
//
// States: idle after Install (the log file open); handling once the first fault has set the
// handling flag. A fault raised by the handling thread while it writes the report only adds the
// header, the time and the warning line "[War] 再次发生异常，不予处理直接退出！" and ends the process
// at once; one inside the walk of its own stack ends the backtrace there and the report goes on.
// A fault of any other thread meanwhile stops that thread until the report is out and the first
// handler ends the process (other threads are not suspended beforehand).
#pragma once

#include "client/core/SpecialLogger.h"

#include <csignal>

class ExceptionReporter
{
public:
    // The one reporter, created on the first call.
    static ExceptionReporter& Instance();

    // Sets the program folder (`folder` ends in "/"; empty means the current folder "./"), opens
    // "Exception.log" there or, when that cannot be opened for appending, in `fallbackFolder`
    // (made when missing; ends in "/"), installs the signal handlers on an alternate stack and
    // writes one line naming the running system. Each start of the program therefore adds one line.
    void Install(const char* folder, const char* fallbackFolder = nullptr);

    // Body of the fault handler; returns 1 (the process is to end). `info` may be null.
    int HandleException(int signalNumber, const siginfo_t* info, void* context);

    // Writes the signal, the faulting address and the backtrace of the calling thread.
    void WriteDump(int signalNumber, const siginfo_t* info);

    // Gives the calling thread an alternate signal stack of its own (freed when the thread ends), so
    // that a stack overflow on it reaches the handler. Nothing is changed on a thread that has one
    // already. Safe to call on any thread, any number of times.
    static void PrepareThread();

    // The quiet flag: no notice program is started. The client never sets it.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // Called inside the handler after the handling flag is set and before the backtrace is written
    // (tests use it to fault while a report is being written). Null by default.
    void SetReportHook(void (*hook)()) { m_hook = hook; }

    ~ExceptionReporter();

private:
    ExceptionReporter() = default;

    eLum::SpecialLogger m_logger;
    void StartNotice();

    char m_folder[4096] = {0};
    char m_noticePath[4096 + 32] = {0};  // absolute
    char m_reportPath[4096 + 32] = {0};  // absolute
    long m_utcOffset = 0;                // seconds east of UTC when Install ran
    bool m_quiet = false;
    void (*m_hook)() = nullptr;
};
