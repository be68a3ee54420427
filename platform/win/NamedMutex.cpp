#include "platform/win/NamedMutex.h"

#include "platform/win/ShellFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

namespace win {

namespace {

// FNV-1a, 64 bits: stable across builds, so every process of the user finds the same file.
uint64_t HashName(const std::string& name)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

NamedMutex::~NamedMutex()
{
    Release();
}

std::string NamedMutex::LockFilePath(const std::string& name)
{
    const std::string dir = RuntimeDirectory();
    if (dir.empty())
        return std::string();
    char file[64];
    std::snprintf(file, sizeof file, "/mirel-mutex-%016" PRIx64 ".lock", HashName(name));
    return dir + file;
}

bool NamedMutex::Create(const std::string& name)
{
    Release();
    const std::string path = LockFilePath(name);
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    m_fd = fd;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_owned = true;
        m_existed = false;
    } else {
        m_owned = false;
        m_existed = true;
    }
    return true;
}

bool NamedMutex::Wait()
{
    if (m_fd < 0)
        return false;
    if (m_owned)
        return true;
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    m_owned = rc == 0;
    return m_owned;
}

void NamedMutex::Unlock()
{
    if (m_fd >= 0 && m_owned)
        ::flock(m_fd, LOCK_UN);
    m_owned = false;
}

void NamedMutex::Release()
{
    if (m_fd < 0)
        return;
    if (m_owned)
        ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_owned = false;
    m_existed = false;
}

}  // namespace win
