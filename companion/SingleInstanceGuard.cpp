#include "companion/SingleInstanceGuard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace companion {

const char kInstanceMutexName[] = "{C8035509-7FF2-846e-FE30-733584E6DC22}";

namespace {

// The name and the parent of a running process from /proc/PID/stat ("pid (name) state ppid ...");
// false for a process that is gone or has ended (a zombie).
bool ReadProcess(pid_t pid, std::string* name, pid_t* parent)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return false;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    if (!(rest >> state >> ppid) || state == 'Z' || state == 'X')
        return false;
    *name = line.substr(open + 1, close - open - 1);
    *parent = static_cast<pid_t>(ppid);
    return true;
}

bool Gone(pid_t pid)
{
    std::string name;
    pid_t parent = 0;
    return !ReadProcess(pid, &name, &parent);
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(const char* name) : m_name(name)
{
    Take();
}

std::string SingleInstanceGuard::OwnerRecordPath(const std::string& name)
{
    const std::string lock = win::NamedMutex::LockFilePath(name);
    return lock.empty() ? lock : lock + ".owner";
}

bool SingleInstanceGuard::Take()
{
    if (!m_mutex.Create(m_name))
        return false;
    m_alreadyRunning = m_mutex.AlreadyExists();
    if (!m_mutex.IsOwned())
        return false;
    const std::string path = OwnerRecordPath(m_name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string record = std::to_string(::getpid()) + " " + std::to_string(::getppid()) + "\n";
        [[maybe_unused]] const ssize_t n = ::write(fd, record.data(), record.size());
        ::close(fd);
    }
    return true;
}

bool SingleInstanceGuard::EndLeftOver(int waitMs)
{
    if (m_mutex.IsOwned())
        return true;
    long holder = 0, starter = 0;
    {
        std::ifstream record(OwnerRecordPath(m_name));
        if (!(record >> holder >> starter) || holder <= 1 || starter <= 0)
            return false;
    }
    // Only a companion whose starter is gone is ended: its parent is no longer the process that
    // started it (it was reparented), or that process has ended. A record of a process that is no
    // companion (its id taken by another program since) is left alone.
    std::string name;
    pid_t parent = 0;
    if (!ReadProcess(static_cast<pid_t>(holder), &name, &parent) || name != "MirelLite")
        return false;
    if (parent == static_cast<pid_t>(starter) && !Gone(static_cast<pid_t>(starter)))
        return false;
    const pid_t pid = static_cast<pid_t>(holder);
    const auto endWithin = [&](int signal, int ms) {
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);  // a stopped one handles its SIGTERM only once it runs
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Take())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Take();
    };
    return endWithin(SIGTERM, waitMs) || endWithin(SIGKILL, 2000);
}

}  // namespace companion
