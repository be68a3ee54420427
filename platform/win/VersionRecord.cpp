#include "platform/win/VersionRecord.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace win {

namespace {

// Reads "<n>.<n>.<n>.<n>" followed by a line feed; false when the text is not exactly that.
bool ParseNumbers(const char* p, const char* end, VersionNumbers* v)
{
    int* fields[] = {&v->major, &v->minor, &v->build, &v->revision};
    for (int i = 0; i < 4; ++i) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        long n = 0;
        while (p < end && *p >= '0' && *p <= '9' && n < 100000000)
            n = n * 10 + (*p++ - '0');
        *fields[i] = static_cast<int>(n);
        const char expected = i < 3 ? '.' : '\n';
        if (p >= end || *p != expected)
            return false;
        ++p;
    }
    return true;
}

}  // namespace

bool ReadVersionRecord(const std::string& path, VersionNumbers* version)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return false;
    // The key is put together at run time, so that this reader's own code holds no copy of it.
    std::string key = "@(#)MIREL-VERSION";
    key += "-RECORD ";
    const char* begin = static_cast<const char*>(map);
    const char* end = begin + size;
    bool found = false;
    for (const char* p = begin; p < end;) {
        const void* hit = ::memmem(p, static_cast<size_t>(end - p), key.data(), key.size());
        if (!hit)
            break;
        const char* at = static_cast<const char*>(hit) + key.size();
        VersionNumbers v;
        if (ParseNumbers(at, end, &v)) {
            if (version)
                *version = v;
            found = true;
            break;
        }
        p = at;
    }
    ::munmap(map, size);
    return found;
}

}  // namespace win
