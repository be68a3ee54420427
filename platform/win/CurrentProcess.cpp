#include "platform/win/CurrentProcess.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace win {

uint64_t CurrentProcessId()
{
    return static_cast<uint64_t>(::getpid());
}

uint64_t CurrentThreadId()
{
    thread_local const uint64_t id = static_cast<uint64_t>(::syscall(SYS_gettid));
    return id;
}

std::string ModuleFileName()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ModuleDirectory()
{
    const std::string path = ModuleFileName();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace win
