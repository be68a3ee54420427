// File-system queries: existence, sizes, times, free space, folders.
#pragma once

#include "platform/talkbase/Pathname.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace talk_base {

enum FileTimeType { FTT_CREATED, FTT_MODIFIED, FTT_ACCESSED };

class Filesystem
{
public:
    static bool IsFile(const std::string& path);
    static bool IsFolder(const std::string& path);
    static bool IsAbsent(const std::string& path);
    // Makes the folder and its missing parents; true when it exists afterwards.
    static bool CreateFolder(const std::string& path);
    static bool DeleteFile(const std::string& path);
    static bool MoveFile(const std::string& oldPath, const std::string& newPath);

    static bool GetFileSize(const std::string& path, size_t* size);
    static bool GetFileSize(const Pathname& path, size_t* size) { return GetFileSize(path.pathname(), size); }
    // Seconds since 1970 (UTC). FTT_CREATED gives the time of the last status change.
    static bool GetFileTime(const std::string& path, FileTimeType which, time_t* time);
    // Bytes free for an unprivileged user on the file system that holds path; for a path that
    // does not exist yet, the nearest existing folder above it counts.
    static bool GetDiskFreeSpace(const std::string& path, int64_t* freebytes);

    static std::string GetTemporaryFolder();
};

}  // namespace talk_base
