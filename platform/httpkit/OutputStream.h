// Sinks that an HTTP answer body is streamed into as it arrives: a growing text or a byte buffer,
// each bounded. A connection appends to the sink it is given and never clears it.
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
    // Whether a write was refused because the answer would pass the sink's bound.
    virtual bool Overflowed() const { return false; }
    // The bound of a bounded sink; 0 for one without a bound.
    virtual size_t Limit() const { return 0; }
};

// The bound of the answer sinks below unless one is given: no service answer comes near it, and
// a server that sends more cannot make the program hold more.
constexpr size_t kDefaultAnswerLimit = 16 * 1024 * 1024;

// A sink that refuses to grow past its bound, so an answer from a server is held in memory only
// up to it; the transfer stops at the first write that would pass it.
class BoundedOutputStream : public OutputStream
{
public:
    explicit BoundedOutputStream(size_t limit) : m_limit(limit) {}
    bool Overflowed() const override { return m_overflowed; }
    size_t Limit() const override { return m_limit; }

protected:
    // True when `length` more bytes fit; marks the sink overflowed otherwise.
    bool Fits(size_t length);

private:
    size_t m_limit;
    bool m_overflowed = false;
};

// Appends to a text owned by the stream, up to its bound.
class StringOutputStream : public BoundedOutputStream
{
public:
    explicit StringOutputStream(size_t limit = kDefaultAnswerLimit) : BoundedOutputStream(limit) {}
    bool Write(const char* data, size_t length) override;
    size_t Size() const override { return m_text.size(); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Appends to a byte buffer owned by the stream, up to its bound.
class BufferOutputStream : public BoundedOutputStream
{
public:
    explicit BufferOutputStream(size_t limit = kDefaultAnswerLimit) : BoundedOutputStream(limit) {}
    bool Write(const char* data, size_t length) override;
    size_t Size() const override { return m_bytes.size(); }
    const std::vector<char>& Bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

}  // namespace httpkit
