#include "client/core/ExceptionReporter.h"

#include <execinfo.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::atomic<bool> g_handling{false};
// The alternate signal stack of the installing thread (the GUI thread), for the process's lifetime.
alignas(16) char g_altStack[256 * 1024];

void OnFatalSignal(int signalNumber, siginfo_t* info, void* context)
{
    ExceptionReporter::Instance().HandleException(signalNumber, info, context);
    // End the process the way the signal would have ended it.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof(fallback));
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);
}

const char* SignalName(int signalNumber)
{
    switch (signalNumber) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

}  // namespace

ExceptionReporter& ExceptionReporter::Instance()
{
    static ExceptionReporter reporter;
    return reporter;
}

ExceptionReporter::~ExceptionReporter()
{
    m_logger.Close();
}

void ExceptionReporter::Install(const char* folder)
{
    std::snprintf(m_folder, sizeof(m_folder), "%s", folder && *folder ? folder : "./");
    char path[4096 + 32];
    std::snprintf(path, sizeof(path), "%sException.log", m_folder);
    m_logger.SetPath(path);

    // The alternate stack lets the handler run after a stack overflow of this thread.
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);

    // The first backtrace loads the unwinder; do it now rather than inside the handler. The time
    // zone is read now for the same reason.
    void* frames[4];
    backtrace(frames, 4);
    tzset();

    struct utsname system;
    if (uname(&system) != 0) {
        m_logger.WriteLine("[Err] 获取系统版本信息失败！");
        return;
    }
    m_logger.WriteLine("%s %s %s", system.sysname, system.release, system.machine);
}

int ExceptionReporter::HandleException(int signalNumber, const siginfo_t* info, void*)
{
    m_logger.WriteFormat("\n\n\n");
    m_logger.WriteLine("!!!!!------------------------------------------------------------!!!!!");
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    m_logger.WriteLine("软件发生异常，异常发生时间：%d-%d-%d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       static_cast<int>(now.tv_nsec / 1000000));
    if (g_handling.exchange(true)) {
        m_logger.WriteLine("[War] 再次发生异常，不予处理直接退出！");
        return 1;
    }
    if (m_hook)
        m_hook();
    if (info)
        WriteDump(signalNumber, info);
    else
        m_logger.WriteLine("[Err] 异常信息为空，不予处理");
    return 1;
}

void ExceptionReporter::WriteDump(int signalNumber, const siginfo_t* info)
{
    if (!info) {
        m_logger.WriteLine("[Err] 异常信息为空！");
        return;
    }
    m_logger.WriteLine("异常类型码为：0x%08X (%s)", static_cast<unsigned>(signalNumber),
                       SignalName(signalNumber));
    m_logger.WriteLine("发生异常的内存地址为：%p", info->si_addr);
    m_logger.WriteLine("异常线程堆栈信息:【线程ID:%ld】", static_cast<long>(syscall(SYS_gettid)));
    void* frames[64];
    const int count = backtrace(frames, 64);
    if (m_logger.Descriptor() >= 0)
        backtrace_symbols_fd(frames, count, m_logger.Descriptor());
}
