#include "platform/talkbase/Filesystem.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace talk_base {

bool Filesystem::IsFile(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Filesystem::IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Filesystem::IsAbsent(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool Filesystem::CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || IsFolder(partial))
            continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(path);
}

bool Filesystem::DeleteFile(const std::string& path)
{
    return IsFile(path) && unlink(path.c_str()) == 0;
}

bool Filesystem::MoveFile(const std::string& oldPath, const std::string& newPath)
{
    return std::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool Filesystem::GetFileSize(const std::string& path, size_t* size)
{
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = static_cast<size_t>(st.st_size);
    return true;
}

bool Filesystem::GetFileTime(const std::string& path, FileTimeType which, time_t* time)
{
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) != 0)
        return false;
    switch (which) {
        case FTT_CREATED:
            *time = st.st_ctime;
            break;
        case FTT_MODIFIED:
            *time = st.st_mtime;
            break;
        case FTT_ACCESSED:
            *time = st.st_atime;
            break;
    }
    return true;
}

bool Filesystem::GetDiskFreeSpace(const std::string& path, int64_t* freebytes)
{
    std::string probe = path.empty() ? std::string(".") : path;
    while (!probe.empty() && IsAbsent(probe)) {
        const size_t slash = probe.find_last_of('/', probe.size() > 1 ? probe.size() - 2 : 0);
        probe = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : probe.substr(0, slash));
        if (probe == ".")
            break;
    }
    struct statvfs vfs
    {
    };
    if (statvfs(probe.c_str(), &vfs) != 0)
        return false;
    *freebytes = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
    return true;
}

std::string Filesystem::GetTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace talk_base
