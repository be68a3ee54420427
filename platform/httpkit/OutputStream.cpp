/*
 * Collects answer bytes in memory behind one shared bound check, which refuses a write whole
 * instead of storing part of it.
 */
#include "platform/httpkit/OutputStream.h"

namespace httpkit {

OutputStream::~OutputStream() = default;

bool BoundedOutputStream::Fits(size_t length)
{
    // Subtracting avoids the wrap that Size() + length could have. With a limit of 10 and 8 bytes
    // held, 3 more are refused since 8 > 7; later writes are then refused too, even short ones.
    if (length > m_limit || Size() > m_limit - length)
        m_overflowed = true;
    return !m_overflowed;
}

bool StringOutputStream::Write(const char* data, size_t length)
{
    if (!Fits(length))
        return false;
    m_text.append(data, length);
    return true;
}

bool BufferOutputStream::Write(const char* data, size_t length)
{
    if (!Fits(length))
        return false;
    m_bytes.insert(m_bytes.end(), data, data + length);
    return true;
}

}  // namespace httpkit
