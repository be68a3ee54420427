#include "updater/EndClients.h"

#include "updater/UpgradeLog.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

std::atomic<bool> g_noticeShown{false};

std::string Resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string ExeOf(pid_t pid)
{
    char buffer[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Gone, or a zombie that only waits for its parent to collect it.
bool Ended(pid_t pid)
{
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t paren = text.rfind(')');
    return !stat || paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] == 'Z' ||
           text[paren + 2] == 'X';
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::vector<pid_t> FindInstallationClients(const EndClientsOptions& options)
{
    std::vector<std::string> programs;
    for (const std::string& name : options.names) {
        const std::string program = Resolved(options.programFolder + "/" + name);
        if (!program.empty())
            programs.push_back(program);
    }
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc || programs.empty()) {
        if (proc)
            closedir(proc);
        return found;
    }
    const uid_t self = getuid();
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == getpid())
            continue;
        struct stat info;
        if (stat(("/proc/" + std::string(entry->d_name)).c_str(), &info) != 0 || info.st_uid != self)
            continue;
        const std::string exe = ExeOf(static_cast<pid_t>(pid));
        for (const std::string& program : programs) {
            if (exe == program) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
        }
    }
    closedir(proc);
    return found;
}

int EndClients(const EndClientsOptions& options)
{
    int ended = 0;
    for (const pid_t pid : FindInstallationClients(options)) {
        const std::string exe = ExeOf(pid);
        UPGRADE_LOG(2, "发现并结束进程: %s", exe.c_str());
        if (!g_noticeShown.exchange(true) && options.notice)
            options.notice();
        // The program may have ended while the notice was up, and its id gone to another one.
        if (ExeOf(pid) != exe || kill(pid, SIGTERM) != 0) {
            if (!Ended(pid))
                UPGRADE_LOG(0, "结束进程失败, error code: %d", errno);
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.graceMs);
        while (!Ended(pid) && std::chrono::steady_clock::now() < deadline)
            Pause(10);
        if (!Ended(pid)) {
            UPGRADE_LOG(1, "process %d did not end within %d ms; it is killed", static_cast<int>(pid),
                        options.graceMs);
            if (ExeOf(pid) == exe)
                kill(pid, SIGKILL);
        }
        ++ended;
        Pause(options.pauseMs);
    }
    return ended;
}

std::string InstallationFolderOf(const std::string& updaterDirectory)
{
    const std::string folder = Resolved(updaterDirectory + "/..");
    return folder.empty() ? folder : folder + "/";
}
