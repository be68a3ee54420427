#include "platform/win/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win {

std::FILE* OpenPrivateFile(const std::string& path, const char* mode)
{
    const struct
    {
        const char* mode;
        int flags;
        const char* stream;
    } kModes[] = {
        {"a", O_WRONLY | O_CREAT | O_APPEND, "a"},  {"ab+", O_RDWR | O_CREAT | O_APPEND, "ab+"},
        {"w", O_WRONLY | O_CREAT | O_TRUNC, "w"},   {"wb", O_WRONLY | O_CREAT | O_TRUNC, "wb"},
        {"w+b", O_RDWR | O_CREAT | O_TRUNC, "w+b"}, {"r+b", O_RDWR, "r+b"},
    };
    for (const auto& m : kModes) {
        if (!mode || std::strcmp(mode, m.mode) != 0)
            continue;
        const int fd = ::open(path.c_str(), m.flags | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        // A file of an earlier run may have been made with wider permissions.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0 &&
            st.st_uid == ::geteuid())
            ::fchmod(fd, st.st_mode & 0700);
        std::FILE* file = ::fdopen(fd, m.stream);
        if (!file)
            ::close(fd);
        return file;
    }
    errno = EINVAL;
    return nullptr;
}

bool MakePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace win
