#include "platform/talkbase/FileStream.h"

#include <sys/stat.h>

#include <cerrno>

namespace talk_base {

FileStream::~FileStream()
{
    Close();
}

bool FileStream::Open(const std::string& filename, const char* mode, int* error)
{
    Close();
    m_file = std::fopen(filename.c_str(), mode);
    if (!m_file) {
        if (error)
            *error = errno;
        return false;
    }
    if (error)
        *error = 0;
    return true;
}

void FileStream::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

StreamResult FileStream::Read(void* buffer, size_t len, size_t* read, int* error)
{
    if (!m_file)
        return SR_EOS;
    const size_t got = std::fread(buffer, 1, len, m_file);
    if (read)
        *read = got;
    if (got == 0 && len > 0) {
        if (std::feof(m_file))
            return SR_EOS;
        if (error)
            *error = errno;
        return SR_ERROR;
    }
    return SR_SUCCESS;
}

StreamResult FileStream::Write(const void* data, size_t len, size_t* written, int* error)
{
    if (!m_file)
        return SR_EOS;
    const size_t put = std::fwrite(data, 1, len, m_file);
    if (written)
        *written = put;
    if (put == 0 && len > 0) {
        if (error)
            *error = errno;
        return SR_ERROR;
    }
    return SR_SUCCESS;
}

StreamResult FileStream::WriteAll(const void* data, size_t len, size_t* written, int* error)
{
    size_t total = 0;
    const char* p = static_cast<const char*>(data);
    while (total < len) {
        size_t put = 0;
        const StreamResult r = Write(p + total, len - total, &put, error);
        if (r != SR_SUCCESS) {
            if (written)
                *written = total;
            return r;
        }
        total += put;
    }
    if (written)
        *written = total;
    return SR_SUCCESS;
}

bool FileStream::SetPosition(size_t position)
{
    return m_file && fseeko(m_file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool FileStream::GetPosition(size_t* position) const
{
    if (!m_file)
        return false;
    const off_t pos = ftello(m_file);
    if (pos < 0)
        return false;
    *position = static_cast<size_t>(pos);
    return true;
}

bool FileStream::GetSize(size_t* size) const
{
    if (!m_file)
        return false;
    std::fflush(m_file);
    struct stat st
    {
    };
    if (fstat(fileno(m_file), &st) != 0)
        return false;
    *size = static_cast<size_t>(st.st_size);
    return true;
}

bool FileStream::Flush()
{
    return m_file && std::fflush(m_file) == 0;
}

}  // namespace talk_base
