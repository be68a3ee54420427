#include "platform/win/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

extern char** environ;

namespace win {

bool Process::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (m_pid != 0 || program.empty())
        return false;
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(&text[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn reports a failed exec (missing or non-executable file) as its result.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    m_pid = pid;
    m_ended = false;
    m_exitCode = -1;
    return true;
}

bool Process::Reap(bool block)
{
    if (m_pid == 0)
        return false;
    if (m_ended)
        return true;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    m_ended = true;
    // result < 0: the child was collected elsewhere (ECHILD); its status is unknown.
    m_exitCode = result > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool Process::Running()
{
    return m_pid != 0 && !Reap(false);
}

bool Process::Wait(int timeoutMs)
{
    if (m_pid == 0)
        return false;
    if (timeoutMs < 0)
        return Reap(true);
    // Polls the child in short steps; it returns as soon as the child has ended.
    const timespec step{0, 5 * 1000 * 1000};
    for (int waited = 0;; waited += 5) {
        if (Reap(false))
            return true;
        if (waited >= timeoutMs)
            return false;
        nanosleep(&step, nullptr);
    }
}

bool Process::Terminate()
{
    if (!Running())
        return false;
    return ::kill(m_pid, SIGTERM) == 0;
}

bool Process::Kill()
{
    // An unreaped child keeps its id, so the id cannot belong to another process here.
    if (!Running())
        return false;
    return ::kill(m_pid, SIGKILL) == 0;
}

bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int* exitCode)
{
    Process process;
    if (!process.Start(program, arguments))
        return false;
    process.Wait();
    if (exitCode)
        *exitCode = process.ExitCode();
    return true;
}

}  // namespace win
