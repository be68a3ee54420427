/*
 * Wraps one POSIX file descriptor behind numeric access and disposition codes. The wide overloads
 * convert the path and forward, Create forwards to Open, and Open translates the codes into open
 * flags and records which transfers are allowed. Read and Write check that record as well as the
 * descriptor. A negative m_fd means closed, and Close restores that state.
 */
#include "client/core/rcs/RFile.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "platform/win/CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Rcs {

namespace {

enum class Access { None, Read, ReadWrite };
enum class Disposition { Invalid, CreateNew, CreateAlways, OpenExisting, OpenAlways, TruncateExisting };

Access AccessOf(int32_t code)
{
    switch (code) {
        case 1:
            return Access::Read;
        case 2:
        case 3:
            return Access::ReadWrite;
        default:
            return Access::None;
    }
}

Disposition DispositionOf(int32_t code)
{
    switch (code) {
        case 0:
            return Disposition::CreateNew;
        case 1:
            return Disposition::CreateAlways;
        case 2:
            return Disposition::OpenExisting;
        case 3:
            return Disposition::OpenAlways;
        case 4:
            return Disposition::TruncateExisting;
        default:
            return Disposition::Invalid;
    }
}

}  // namespace

RFile::~RFile()
{
    Close();
}

void RFile::LogNoHandle(const char* function)
{
    if (LogOne* log = TraceLog()) {
        log->SetLocation(function, __FILE__, __LINE__, 0);
        log->Log("The File handle doesn't exit.");
    }
}

bool RFile::Create(const std::string& path, int32_t accessCode)
{
    return Open(path, accessCode, 0, 1);
}

bool RFile::Create(const std::wstring& path, int32_t accessCode)
{
    return Create(win::WideToMultiByte(path), accessCode);
}

bool RFile::Open(const std::string& path, int32_t accessCode, int32_t /*shareCode*/, int32_t dispositionCode)
{
    // The old file goes before the codes are checked, so a call with a bad disposition or an empty
    // path also leaves the object closed.
    Close();
    const Access access = AccessOf(accessCode);
    const Disposition disposition = DispositionOf(dispositionCode);
    // POSIX open has no portable mode without access, so None uses O_RDONLY too; sizing and
    // seeking work on such a descriptor, and m_canRead blocks the reads.
    int flags = O_CLOEXEC | (access == Access::ReadWrite ? O_RDWR : O_RDONLY);
    switch (disposition) {
        case Disposition::Invalid:
            return false;
        case Disposition::CreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case Disposition::CreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case Disposition::OpenExisting:
            break;
        case Disposition::OpenAlways:
            flags |= O_CREAT;
            break;
        case Disposition::TruncateExisting:
            if (access != Access::ReadWrite)
                return false;  // emptying a file needs write access
            flags |= O_TRUNC;
            break;
    }
    if (path.empty())
        return false;
    int fd;
    // A signal can interrupt open before it finishes; that calls for a retry and is not a failure.
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    // A read-only open succeeds on a directory, so directories are turned away here. The
    // descriptor has to be closed by hand because m_fd does not hold it yet.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_canRead = access != Access::None;
    m_canWrite = access == Access::ReadWrite;
    return true;
}

bool RFile::Open(const std::wstring& path, int32_t accessCode, int32_t shareCode, int32_t dispositionCode)
{
    return Open(win::WideToMultiByte(path), accessCode, shareCode, dispositionCode);
}

bool RFile::Close()
{
    if (m_fd < 0) {
        LogNoHandle("Rcs::RFile::Close");
        return false;
    }
    // The descriptor is forgotten even when close reports an error. It is not closed a second
    // time, since the number may by then belong to another file.
    const int rc = ::close(m_fd);
    m_fd = -1;
    m_canRead = m_canWrite = false;
    return rc == 0;
}

int32_t RFile::Read(void* buffer, int32_t count)
{
    if (m_fd < 0) {
        LogNoHandle("Rcs::RFile::Read");
        return -1;
    }
    if (!m_canRead || count < 0 || (!buffer && count > 0))
        return -1;
    // One successful read call is enough, so the result may be lower than count; 0 means end of
    // file or a count of 0.
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t RFile::Write(const void* bytes, int32_t count)
{
    if (m_fd < 0) {
        LogNoHandle("Rcs::RFile::Write");
        return -1;
    }
    if (!m_canWrite || count < 0 || (!bytes && count > 0))
        return -1;
    size_t done = 0;
    // A write may take only part of the bytes: of 10 it may accept 6, and the next pass sends the
    // remaining 4. If that pass fails the result is 6; -1 means that nothing was written.
    while (done < static_cast<size_t>(count)) {
        const ssize_t n =
            ::write(m_fd, static_cast<const char*>(bytes) + done, static_cast<size_t>(count) - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? static_cast<int32_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(done);
}

bool RFile::Seek(int64_t offset, int32_t origin)
{
    // A closed file fails here without the log line that Read, Write, Close and GetSize give.
    if (m_fd < 0)
        return false;
    int whence;
    switch (origin) {
        case 0:
            whence = SEEK_SET;
            break;
        case 1:
            whence = SEEK_CUR;
            break;
        case 2:
            whence = SEEK_END;
            break;
        default:
            return false;
    }
    // The call returns the new position, so 0 is a success. In a file of 10 bytes, offset -4 from
    // the end gives position 6.
    return ::lseek(m_fd, static_cast<off_t>(offset), whence) >= 0;
}

int64_t RFile::GetSize()
{
    if (m_fd < 0) {
        LogNoHandle("Rcs::RFile::GetSize");
        return -1;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace Rcs
