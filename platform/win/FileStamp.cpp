#include "platform/win/FileStamp.h"

#include <algorithm>
#include <ctime>

namespace win {

namespace {

long long Nanos(const struct timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

constexpr long long kSettleNanos = 100000000LL;

}  // namespace

bool FileStamp::Of(const std::string& path, FileStamp* stamp)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    stamp->mode = st.st_mode;
    stamp->modified = st.st_mtim;
    stamp->changed = st.st_ctim;
    return true;
}

bool FileStamp::Settled() const
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanos(now) - std::max(Nanos(modified), Nanos(changed)) >= kSettleNanos;
}

bool FileStamp::operator==(const FileStamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size && mode == other.mode &&
           Nanos(modified) == Nanos(other.modified) && Nanos(changed) == Nanos(other.changed);
}

}  // namespace win
