#include "client/core/rcs/RcsSha256.h"

#include "platform/win/CodePage.h"

namespace Rcs {

namespace {

std::string HexUpper(const uint8_t digest[32])
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex(64, '0');
    for (int i = 0; i < 32; ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    return hex;
}

// UTF-8 bytes of a wide text: the one wide-to-UTF-8 conversion of the platform layer.
std::string Utf8Of(const std::wstring& text)
{
    return win::WideToMultiByte(text);
}

}  // namespace

// libcrypto's low-level digest calls are the only interface that resumes a saved chaining state;
// OpenSSL 3 marks them deprecated, not removed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

RSha256::RSha256()
{
    Reset();
}

void RSha256::Reset()
{
    SHA256_Init(&m_context);
}

void RSha256::Resume(const uint32_t state[8], uint64_t bytesHashed)
{
    SHA256_Init(&m_context);
    for (int i = 0; i < 8; ++i)
        m_context.h[i] = state[i];
    const uint64_t bits = (bytesHashed & ~uint64_t(63)) * 8;
    m_context.Nl = static_cast<SHA_LONG>(bits);
    m_context.Nh = static_cast<SHA_LONG>(bits >> 32);
}

uint64_t RSha256::BytesHashed() const
{
    return ((uint64_t(m_context.Nh) << 32) | m_context.Nl) / 8;
}

void RSha256::Update(const void* data, size_t length)
{
    SHA256_Update(&m_context, data, length);
}

void RSha256::Final(uint8_t digest[32])
{
    SHA256_Final(digest, &m_context);
}

#pragma GCC diagnostic pop

void Sha256(const void* data, size_t length, uint8_t digest[32])
{
    RSha256 sha;
    sha.Update(data, length);
    sha.Final(digest);
}

std::string Sha256Hex(const std::string& text)
{
    uint8_t digest[32];
    Sha256(text.data(), text.size(), digest);
    return HexUpper(digest);
}

std::wstring Sha256Hex(const std::wstring& text)
{
    const std::string hex = Sha256Hex(Utf8Of(text));
    return std::wstring(hex.begin(), hex.end());
}

}  // namespace Rcs
