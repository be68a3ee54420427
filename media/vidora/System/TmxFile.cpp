/*
 * Keeps a C stream together with its own record of size and position. Measure finds the size by
 * moving the stream to its end, so its callers must seek back afterwards. Read reopens the file by
 * the stored name and mode and goes on from m_position.
 */
#include "media/vidora/System/TmxFile.h"

#include <cstring>

TmxFile::~TmxFile() = default;

TmxStdFile::TmxStdFile() = default;

TmxStdFile::~TmxStdFile()
{
    if (m_stream)
        std::fclose(m_stream);
}

bool TmxStdFile::Measure()
{
    if (std::fseek(m_stream, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(m_stream);
    // The limit is the largest int32_t, 2147483647, so that the cast below keeps the value.
    if (end < 0 || end > 0x7FFFFFFFL)
        return false;
    m_size = static_cast<int32_t>(end);
    return true;
}

bool TmxStdFile::Open(const char* name, const char* mode)
{
    // The length limits leave room for the terminating zero that strcpy writes: a name of 255
    // characters still fits.
    if (m_stream || !name || !mode || std::strlen(name) >= kNameSize || std::strlen(mode) >= kModeSize)
        return false;
    m_stream = std::fopen(name, mode);
    if (!m_stream)
        return false;
    if (!Measure() || std::fseek(m_stream, 0, SEEK_SET) != 0) {
        std::fclose(m_stream);
        m_stream = nullptr;
        m_size = 0;
        return false;
    }
    m_position = 0;
    std::strcpy(m_name, name);
    std::strcpy(m_mode, mode);
    return true;
}

bool TmxStdFile::Close()
{
    if (!m_stream)
        return true;
    if (std::fclose(m_stream) != 0) {
        // glibc releases the stream even when the final flush fails; nothing stays open.
        m_stream = nullptr;
        m_size = 0;
        m_position = 0;
        return false;
    }
    m_stream = nullptr;
    m_size = 0;
    m_position = 0;
    return true;
}

int TmxStdFile::Read(void* buffer, int count)
{
    if (!m_stream)
        return -1;
    std::fclose(m_stream);
    m_stream = std::fopen(m_name, m_mode);
    // When the file cannot be opened again, the object is left closed and later operations fail
    // too.
    if (!m_stream)
        return -1;
    // The new stream starts at 0; GetSize also puts it back to m_position.
    if (GetSize() < 0)
        return -1;
    if (m_position >= m_size || count <= 0)
        return 0;
    // With size 1000 and position 900, a count of 300 reads 100 bytes.
    const int wanted = count < m_size - m_position ? count : m_size - m_position;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(wanted), m_stream);
    m_position += static_cast<int32_t>(got);
    return static_cast<int>(got);
}

int TmxStdFile::Write(const void* buffer, int count)
{
    if (!m_stream)
        return -1;
    if (count <= 0)
        return 0;
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), m_stream);
    m_position += static_cast<int32_t>(written);
    // Writing past the old end extends the size; overwriting inside the file leaves it as it is.
    if (m_position > m_size)
        m_size = m_position;
    return static_cast<int>(written);
}

bool TmxStdFile::Seek(int offset)
{
    if (!m_stream || offset < 0 || offset > m_size)
        return false;
    if (std::fseek(m_stream, offset, SEEK_SET) != 0)
        return false;
    m_position = offset;
    return true;
}

bool TmxStdFile::SeekToBegin()
{
    return m_stream && std::fseek(m_stream, 0, SEEK_SET) == 0;
}

bool TmxStdFile::SeekToEnd()
{
    return m_stream && std::fseek(m_stream, 0, SEEK_END) == 0;
}

int TmxStdFile::GetSize()
{
    if (!m_stream)
        return -1;
    if (!Measure() || std::fseek(m_stream, m_position, SEEK_SET) != 0)
        return -1;
    return m_size;
}

int TmxStdFile::Tell()
{
    return m_stream ? m_position : -1;
}

bool TmxStdFile::IsEnd()
{
    return m_position >= m_size;
}
