#include "platform/httpkit/OutputStream.h"

namespace httpkit {

OutputStream::~OutputStream() = default;

bool StringOutputStream::Write(const char* data, size_t length)
{
    m_text.append(data, length);
    return true;
}

bool BufferOutputStream::Write(const char* data, size_t length)
{
    m_bytes.insert(m_bytes.end(), data, data + length);
    return true;
}

}  // namespace httpkit
