#include "client/core/SpecialLogger.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace eLum {
namespace {

char g_buffer[10240];

void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace

SpecialLogger::~SpecialLogger()
{
    Close();
}

void SpecialLogger::SetPath(const char* path)
{
    if (m_fd >= 0 && m_path[0])
        Close();
    std::snprintf(m_path, sizeof(m_path), "%s", path ? path : "");
}

bool SpecialLogger::Open()
{
    Close();
    if (!m_path[0])
        return false;
    m_fd = ::open(m_path, O_WRONLY | O_CREAT | O_APPEND | O_DSYNC | O_CLOEXEC, 0644);
    return m_fd >= 0;
}

void SpecialLogger::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void SpecialLogger::WriteV(const char* format, va_list args, bool newLine)
{
    if (m_fd < 0 && !Open())
        return;
    int n = std::vsnprintf(g_buffer, sizeof(g_buffer), format, args);
    if (n < 0)
        n = 0;
    size_t length = std::min(static_cast<size_t>(n), sizeof(g_buffer) - 1);
    WriteAll(m_fd, g_buffer, length);
    if (newLine)
        WriteAll(m_fd, "\r\n", 2);
}

void SpecialLogger::WriteFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, false);
    va_end(args);
}

void SpecialLogger::WriteLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, true);
    va_end(args);
}

}  // namespace eLum
