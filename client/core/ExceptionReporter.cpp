#include "client/core/ExceptionReporter.h"

#include <execinfo.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const char kNoticeProgram[] = "mirel-crash-notice";
std::atomic<bool> g_handling{false};
// The thread that handles the first fault (0 before one).
std::atomic<long> g_handlingThread{0};
// Set while the handling thread walks its own stack: a fault there (a frame of a library that is
// no longer mapped, a stack broken by the fault itself) jumps back and the report goes on without
// the rest of the backtrace.
volatile sig_atomic_t g_inBacktrace = 0;
sigjmp_buf g_backtraceJump;
// The alternate signal stack of the installing thread (the GUI thread), for the process's lifetime.
alignas(16) char g_altStack[256 * 1024];
// Every other thread's alternate stack, mapped when the thread is prepared.
constexpr size_t kThreadAltStack = 128 * 1024;
pthread_key_t g_threadStackKey;
pthread_once_t g_threadStackOnce = PTHREAD_ONCE_INIT;

void OnFatalSignal(int signalNumber, siginfo_t* info, void* context)
{
    // A fault inside the handler must reach it again (to write the warning and end), so the fatal
    // signals are let through here even where the handler was entered with them blocked, as under
    // a race checker that wraps every handler with a full signal mask.
    sigset_t fatal;
    sigemptyset(&fatal);
    for (int fatalSignal : kSignals)
        sigaddset(&fatal, fatalSignal);
    pthread_sigmask(SIG_UNBLOCK, &fatal, nullptr);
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

// Civil date and time of a count of seconds since 1970 (proleptic Gregorian calendar), computed
// without the C library, which may lock inside a signal handler.
struct CivilTime
{
    long year;
    int month, day, hour, minute, second;
};

CivilTime ToCivil(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilTime t;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // Days to year, month, day (eras of 400 years start on 1 March 0000).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    t.year = static_cast<long>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

void ReleaseThreadStack(void* mapping)
{
    // Switch the stack off before unmapping it, unless the thread has moved to another one.
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == mapping && !(current.ss_flags & SS_ONSTACK)) {
        stack_t off;
        std::memset(&off, 0, sizeof(off));
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    munmap(mapping, kThreadAltStack);
}

void MakeThreadStackKey()
{
    pthread_key_create(&g_threadStackKey, ReleaseThreadStack);
}

// Makes the folder `path` (ending in "/") and those above it where missing.
void MakeFolders(const char* path)
{
    char folder[4096];
    std::snprintf(folder, sizeof(folder), "%s", path);
    for (char* slash = std::strchr(folder + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        mkdir(folder, 0700);
        *slash = '/';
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

void ExceptionReporter::PrepareThread()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;  // the thread has one already (its own, or a sanitizer's)
    pthread_once(&g_threadStackOnce, MakeThreadStackKey);
    void* mapping =
        mmap(nullptr, kThreadAltStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = mapping;
    stack.ss_size = kThreadAltStack;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(mapping, kThreadAltStack);
        return;
    }
    pthread_setspecific(g_threadStackKey, mapping);
}

void ExceptionReporter::Install(const char* folder, const char* fallbackFolder)
{
    std::snprintf(m_folder, sizeof(m_folder), "%s", folder && *folder ? folder : "./");
    // Paths are made absolute now, since the program changes its working folder later.
    char cwd[2048] = {0};
    if (!getcwd(cwd, sizeof(cwd)))
        cwd[0] = '\0';
    const auto absolute = [&cwd](char* out, size_t size, const char* in, const char* name) {
        const bool relative = in[0] != '/' && cwd[0];
        std::snprintf(out, size, "%s%s%s%s", relative ? cwd : "", relative ? "/" : "", in, name);
    };

    // The report goes to the program folder when the file there can be written: an installation
    // the user cannot write (or a path taken by something else) sends it to the user's own log
    // folder instead, so that it is not lost while the notice still shows.
    absolute(m_reportPath, sizeof(m_reportPath), m_folder, "Exception.log");
    m_logger.SetPath(m_reportPath);
    if (!m_logger.Open() && fallbackFolder && *fallbackFolder) {
        MakeFolders(fallbackFolder);
        absolute(m_reportPath, sizeof(m_reportPath), fallbackFolder, "Exception.log");
        m_logger.SetPath(m_reportPath);
        m_logger.Open();
    }
    if (m_logger.Descriptor() < 0)
        m_reportPath[0] = '\0';

    // The notice program sits in the program folder.
    absolute(m_noticePath, sizeof(m_noticePath), m_folder, kNoticeProgram);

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

    // The first backtrace loads the unwinder; do it now rather than inside the handler. The local
    // time's offset from UTC is read now for the same reason (the handler cannot call localtime).
    void* frames[4];
    backtrace(frames, 4);
    tzset();
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        m_utcOffset = local.tm_gmtoff;

    struct utsname system;
    if (uname(&system) != 0) {
        m_logger.WriteLine("[Err] 获取系统版本信息失败！");
        return;
    }
    m_logger.WriteLine("%s %s %s", system.sysname, system.release, system.machine);
}

int ExceptionReporter::HandleException(int signalNumber, const siginfo_t* info, void*)
{
    const long self = static_cast<long>(syscall(SYS_gettid));
    if (g_handling.load() && g_handlingThread.load() != self) {
        // Another thread is writing the report of the first fault: this thread stops here, as if
        // it had been suspended, until that handler ends the process. It writes nothing, so the
        // report is not mixed with a second one, and it does not end the process before the
        // report and the notice are out.
        for (;;)
            pause();
    }
    if (g_inBacktrace && g_handlingThread.load() == self) {
        g_inBacktrace = 0;
        siglongjmp(g_backtraceJump, 1);
    }
    m_logger.WriteFormat("\n\n\n");
    m_logger.WriteLine("!!!!!------------------------------------------------------------!!!!!");
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime local = ToCivil(static_cast<long long>(now.tv_sec) + m_utcOffset);
    m_logger.WriteLine("软件发生异常，异常发生时间：%ld-%d-%d %02d:%02d:%02d.%03d", local.year, local.month,
                       local.day, local.hour, local.minute, local.second,
                       static_cast<int>(now.tv_nsec / 1000000));
    long none = 0;
    g_handlingThread.compare_exchange_strong(none, self);
    if (g_handling.exchange(true)) {
        m_logger.WriteLine("[War] 再次发生异常，不予处理直接退出！");
        return 1;
    }
    if (m_hook)
        m_hook();
    if (info) {
        WriteDump(signalNumber, info);
        if (!m_quiet)
            StartNotice();
    } else {
        m_logger.WriteLine("[Err] 异常信息为空，不予处理");
    }
    return 1;
}

void ExceptionReporter::StartNotice()
{
    // The message box is not shown from this broken process: a small program of its own shows it,
    // and this process ends without waiting for the user.
    // The report's path is its argument, when the report was written.
    char* const argv[] = {m_noticePath,
                          m_reportPath[0] && m_logger.Descriptor() >= 0 ? m_reportPath : nullptr, nullptr};
    const pid_t pid = _Fork();
    if (pid == 0) {
        execve(m_noticePath, argv, environ);
        _exit(127);
    }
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
    static void* frames[64];
    static int count = 0;
    count = 0;
    if (sigsetjmp(g_backtraceJump, 1) == 0) {
        g_inBacktrace = 1;
        count = backtrace(frames, 64);
        if (m_logger.Descriptor() >= 0)
            backtrace_symbols_fd(frames, count, m_logger.Descriptor());
        g_inBacktrace = 0;
    } else {
        m_logger.WriteLine("[Err] 堆栈信息无法读完");
    }
}
