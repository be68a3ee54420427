// A growable byte queue: written at the back, consumed from the front.
#pragma once

#include <cstddef>
#include <string>

namespace talk_base {

class ByteBuffer
{
public:
    ByteBuffer() = default;
    ByteBuffer(const char* bytes, size_t len) : m_bytes(bytes, len) {}

    const char* Data() const { return m_bytes.data() + m_start; }
    size_t Length() const { return m_bytes.size() - m_start; }

    void WriteBytes(const char* bytes, size_t len) { m_bytes.append(bytes, len); }
    void WriteString(const std::string& text) { m_bytes.append(text); }
    // Copies len bytes from the front and consumes them; false when fewer are there.
    bool ReadBytes(char* out, size_t len);
    // Drops len bytes (at most all) from the front.
    void Consume(size_t len);
    void Clear()
    {
        m_bytes.clear();
        m_start = 0;
    }

private:
    std::string m_bytes;
    size_t m_start = 0;
};

}  // namespace talk_base
