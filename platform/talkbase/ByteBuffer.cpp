#include "platform/talkbase/ByteBuffer.h"

#include <cstring>

namespace talk_base {

bool ByteBuffer::ReadBytes(char* out, size_t len)
{
    if (len > Length())
        return false;
    std::memcpy(out, Data(), len);
    Consume(len);
    return true;
}

void ByteBuffer::Consume(size_t len)
{
    m_start += len < Length() ? len : Length();
    // Compact once the consumed front dominates.
    if (m_start > 4096 && m_start * 2 > m_bytes.size()) {
        m_bytes.erase(0, m_start);
        m_start = 0;
    }
}

}  // namespace talk_base
