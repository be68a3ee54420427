#include "platform/talkbase/CryptString.h"

#include <cstring>

namespace talk_base {

InsecureCryptStringImpl::~InsecureCryptStringImpl()
{
    // Wipe the secret; volatile keeps the stores from being dropped.
    volatile char* p = &m_text[0];
    for (size_t i = 0; i < m_text.size(); ++i)
        p[i] = 0;
}

void InsecureCryptStringImpl::CopyTo(char* dest, bool nullterminate) const
{
    std::memcpy(dest, m_text.data(), m_text.size());
    if (nullterminate)
        dest[m_text.size()] = '\0';
}

std::string InsecureCryptStringImpl::UrlEncode() const
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : m_text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

}  // namespace talk_base
