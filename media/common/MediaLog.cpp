#include "media/common/MediaLog.h"

#include "platform/win/PrivateFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace mediacommon {

namespace {
constexpr long kWrapAt = 2L * 1024 * 1024;
}

std::string prepareLogFolder(const std::string& base)
{
    std::string folder = base;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "log/";
    win::MakePrivateFolder(folder);
    folder += "medialog/";
    win::MakePrivateFolder(folder);
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            if (std::strncmp(e->d_name, "voxcore", 7) != 0)
                continue;
            const std::string path = folder + e->d_name;
            struct stat st
            {
            };
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ::unlink(path.c_str());
        }
        ::closedir(dir);
    }
    return folder;
}

bool LibraryLog::open(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file)
        std::fclose(m_file);
    m_file = win::OpenPrivateFile(path, "r+b");
    if (m_file) {
        std::fseek(m_file, 0, SEEK_END);
        if (std::ftell(m_file) > 0)
            std::fputs("\r\n", m_file);
    } else {
        m_file = win::OpenPrivateFile(path, "w+b");
    }
    return m_file != nullptr;
}

void LibraryLog::close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_enabled = false;
}

void LibraryLog::write(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeV(format, args);
    va_end(args);
}

void LibraryLog::writeV(const char* format, va_list args)
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file)
        return;
    if (std::ftell(m_file) > kWrapAt)
        std::fseek(m_file, 0, SEEK_SET);
    timeval tv{};
    ::gettimeofday(&tv, nullptr);
    tm local{};
    ::localtime_r(&tv.tv_sec, &local);
    std::fprintf(m_file, "%d-%02d-%02d %02d:%02d:%02d.%03d 0x%04x(0x%04x)---", local.tm_year + 1900,
                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                 static_cast<int>(tv.tv_usec / 1000), static_cast<unsigned>(::getpid()),
                 static_cast<unsigned>(::syscall(SYS_gettid)));
    std::vfprintf(m_file, format, args);
    std::fputs("\r\n", m_file);
    std::fflush(m_file);
}

}  // namespace mediacommon
