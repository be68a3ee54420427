// The process-wide crash handler. Install() takes over the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) with handlers that run on an alternate signal stack, so that a stack overflow is
// reported too. On a fault the handler appends a report to "Exception.log" in the report folder:
// three line feeds, the separator line, the time line, the signal and faulting address, and a
// backtrace of the faulting thread; then the process ends with the signal's default action.
//
// States: idle after Install (the log file open); handling once the first fault has set the
// handling flag. A fault raised while a report is being written only adds the header, the time
// and the warning line "[War] 再次发生异常，不予处理直接退出！" and ends the process at once.
#pragma once

#include "client/core/SpecialLogger.h"

#include <csignal>

class ExceptionReporter
{
public:
    // The one reporter, created on the first call.
    static ExceptionReporter& Instance();

    // Sets the report folder (`folder` ends in "/"; empty means the current folder "./"), opens
    // "Exception.log" there, installs the signal handlers on an alternate stack and writes one line
    // naming the running system. Each start of the program therefore adds one line.
    void Install(const char* folder);

    // Body of the fault handler; returns 1 (the process is to end). `info` may be null.
    int HandleException(int signalNumber, const siginfo_t* info, void* context);

    // Writes the signal, the faulting address and the backtrace of the calling thread.
    void WriteDump(int signalNumber, const siginfo_t* info);

    // Called inside the handler after the handling flag is set and before the backtrace is written
    // (tests use it to fault while a report is being written). Null by default.
    void SetReportHook(void (*hook)()) { m_hook = hook; }

    ~ExceptionReporter();

private:
    ExceptionReporter() = default;

    eLum::SpecialLogger m_logger;
    char m_folder[4096] = {0};
    void (*m_hook)() = nullptr;
};
