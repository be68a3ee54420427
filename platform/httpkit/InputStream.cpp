/*
 * Hands out a request body in chunks, from a file or from memory. The file source fixes its size
 * once, in Open, and counts m_left down from it, so bytes appended to the file later are not read.
 * Rewind restores the position and that count together, which a second pass over the same body
 * needs.
 */
#include "platform/httpkit/InputStream.h"

#include <cstring>

namespace httpkit {

InputStream::~InputStream() = default;

FileInputStream::~FileInputStream()
{
    if (m_file)
        std::fclose(m_file);
}

bool FileInputStream::Open(const std::string& path, int64_t offset)
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    if (fseeko(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return false;
    }
    const int64_t size = ftello(file);
    // An offset equal to the size is accepted and gives an empty body, whose first Read returns 0.
    if (size < 0 || offset < 0 || offset > size) {
        std::fclose(file);
        return false;
    }
    m_file = file;
    m_fileSize = size;
    m_offset = offset;
    return Rewind();
}

bool FileInputStream::Rewind()
{
    if (!m_file || fseeko(m_file, m_offset, SEEK_SET) != 0)
        return false;
    m_left = m_fileSize - m_offset;
    return true;
}

int64_t FileInputStream::Read(char* buffer, size_t capacity)
{
    if (!m_file)
        return -1;
    if (m_left <= 0)
        return 0;
    // Compared in 64 bits so that a large remainder is not truncated where size_t is narrower.
    // With 10 bytes left and a capacity of 4, full reads ask for 4, 4 and 2.
    const size_t wanted = static_cast<uint64_t>(m_left) < capacity ? static_cast<size_t>(m_left) : capacity;
    const size_t got = std::fread(buffer, 1, wanted, m_file);
    // A file that shrank under the transfer cannot give the announced length.
    if (got == 0)
        return -1;
    m_left -= static_cast<int64_t>(got);
    return static_cast<int64_t>(got);
}

int64_t MemoryInputStream::Read(char* buffer, size_t capacity)
{
    const size_t left = m_length - m_position;
    const size_t count = left < capacity ? left : capacity;
    // An empty body may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return static_cast<int64_t>(count);
}

TransferListener::~TransferListener() = default;
void TransferListener::OnBodySent(size_t) {}
void TransferListener::OnAnswerHead(int32_t, const std::string*) {}
void TransferListener::OnAnswerBytes(size_t) {}

}  // namespace httpkit
