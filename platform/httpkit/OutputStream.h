// Sinks that an HTTP answer body is streamed into as it arrives: a growing text or a byte buffer.
// A connection appends to the sink it is given and never clears it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace httpkit {

class OutputStream
{
public:
    virtual ~OutputStream();
    // Appends `length` bytes; false stops the transfer (the sink cannot take more).
    virtual bool Write(const char* data, size_t length) = 0;
    // Bytes appended so far.
    virtual size_t Size() const = 0;
};

// Appends to a text owned by the stream.
class StringOutputStream : public OutputStream
{
public:
    bool Write(const char* data, size_t length) override;
    size_t Size() const override { return m_text.size(); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Appends to a byte buffer owned by the stream.
class BufferOutputStream : public OutputStream
{
public:
    bool Write(const char* data, size_t length) override;
    size_t Size() const override { return m_bytes.size(); }
    const std::vector<char>& Bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

}  // namespace httpkit
