// The identity and time stamps of a file or folder, for caches of what was read from it: a copy
// made from a path stays good while the path's stamp is unchanged. File times advance in clock
// ticks of a few milliseconds, so a change within the tick of the read can leave the stamp as it
// was; a stamp taken less than 100 ms after the last change is therefore not settled, and what was
// read under it must not be kept.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win {

struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    mode_t mode = 0;
    struct timespec modified = {};
    struct timespec changed = {};

    // False when the path cannot be looked at (missing, no permission); errno then tells why.
    static bool Of(const std::string& path, FileStamp* stamp);
    // Modified or changed less than 100 ms ago.
    bool Settled() const;
    bool IsFile() const { return S_ISREG(mode); }
    bool IsFolder() const { return S_ISDIR(mode); }
    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

}  // namespace win
