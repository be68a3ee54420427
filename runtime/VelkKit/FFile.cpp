#include "runtime/VelkKit/FFile.h"

#include "runtime/VelkKit/FMutex.h"
#include "runtime/VelkKit/FStrBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace VelkKit {

namespace {

// Serialises GetSize, Rename and Delete across the process.
FMutex& FileLock()
{
    static FMutex* lock = new FMutex;
    return *lock;
}

std::string Narrow(const std::wstring& path)
{
    return FStrBuilder::UnicodeToUtf8(path);
}

}  // namespace

FFile::FFile() : m_hFile(-1), m_nMode(DEFAULT_MODE), m_bWide(0) {}

FFile::FFile(const std::string& path) : m_hFile(-1), m_strPath(path), m_nMode(DEFAULT_MODE), m_bWide(0) {}

FFile::~FFile()
{
    Close();
}

int FFile::Open()
{
    if (m_hFile >= 0) {
        ::close(m_hFile);
        m_hFile = -1;
    }
    const std::string path = m_bWide == 1 ? Narrow(m_wstrPath) : m_strPath;
    if (path.empty())
        return 0;
    int flags = O_CREAT | O_CLOEXEC;
    switch ((m_nMode >> 16) & 0xFF) {
        case 2:
            flags |= O_WRONLY;
            break;
        case 3:
            flags |= O_RDWR;
            break;
        default:  // read, or no access: a handle that only reads
            flags |= O_RDONLY;
            break;
    }
    m_hFile = ::open(path.c_str(), flags, 0644);
    return m_hFile >= 0 ? 1 : 0;
}

int FFile::Open(const std::string& path, uint32_t mode)
{
    m_strPath = path;
    m_nMode = mode;
    m_bWide = 0;
    return Open();
}

int FFile::Open(const std::wstring& path, uint32_t mode)
{
    m_wstrPath = path;
    m_nMode = mode;
    m_bWide = 1;
    return Open();
}

int FFile::Read(void* buffer, uint32_t offset, uint32_t, uint32_t count)
{
    if (m_hFile < 0 || !buffer)
        return 0;
    const uint32_t size = GetSize();
    if (size < offset || ::lseek(m_hFile, off_t(offset), SEEK_SET) < 0)
        return 0;
    if (uint64_t(offset) + count > size)
        count = size - offset;
    ssize_t got = ::read(m_hFile, buffer, count);
    return got < 0 ? 0 : int(got);
}

int FFile::Write(const void* buffer, uint32_t offset, uint32_t, uint32_t count)
{
    if (m_hFile < 0 || !buffer || ::lseek(m_hFile, off_t(offset), SEEK_SET) < 0)
        return 0;
    ssize_t put = ::write(m_hFile, buffer, count);
    return put < 0 ? 0 : int(put);
}

uint32_t FFile::GetSize()
{
    FLocker hold(FileLock());
    struct stat st;
    if (m_hFile < 0 || ::fstat(m_hFile, &st) != 0)
        return 0;
    return uint32_t(st.st_size);
}

int FFile::Close()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
    m_bWide = 0;
    return 0;
}

int FFile::Delete()
{
    FLocker hold(FileLock());
    const std::string path = m_bWide ? Narrow(m_wstrPath) : m_strPath;
    if (path.empty())
        return 0;
    return ::unlink(path.c_str()) == 0 ? 1 : 0;
}

int FFile::Delete(const std::string& path)
{
    FLocker hold(FileLock());
    return !path.empty() && ::unlink(path.c_str()) == 0 ? 1 : 0;
}

int FFile::Delete(const std::wstring& path)
{
    return Delete(Narrow(path));
}

int FFile::Exists(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), F_OK) == 0 ? 1 : 0;
}

int FFile::Exists(const std::wstring& path)
{
    return Exists(Narrow(path));
}

int FFile::Rename(const std::string& from, const std::string& to)
{
    FLocker hold(FileLock());
    return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

}  // namespace VelkKit
