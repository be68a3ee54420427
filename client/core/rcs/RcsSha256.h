// SHA-256 (FIPS 180-2) of byte strings, and its upper-case hexadecimal text as the login and
// password requests send it. The digest is computed by OpenSSL's libcrypto.
#pragma once

#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Rcs {

// Incremental SHA-256. The message length is counted in 64 bits, so every length the standard
// allows gives the standard digest.
class RSha256
{
public:
    RSha256();

    // Adds `length` bytes of `data` to the message.
    void Update(const void* data, size_t length);
    // Completes the message and writes the 32-byte digest; the object must be reset before reuse.
    void Final(uint8_t digest[32]);
    void Reset();

    // Continues a hash whose first `bytesHashed` bytes were already compressed into `state`
    // (bytesHashed must be a multiple of 64). Used to resume a saved state.
    void Resume(const uint32_t state[8], uint64_t bytesHashed);
    uint64_t BytesHashed() const;

private:
    // libcrypto's context: the chaining state and a 64-bit count of the bits added so far. Its
    // low-level form is the one that can be resumed from a saved state.
    SHA256_CTX m_context;
};

// The 32-byte digest of `length` bytes at `data` into `digest`.
void Sha256(const void* data, size_t length, uint8_t digest[32]);

// The digest of the text's bytes as 64 upper-case hexadecimal digits.
std::string Sha256Hex(const std::string& text);
// Wide twin: the text is hashed as its UTF-8 bytes.
std::wstring Sha256Hex(const std::wstring& text);

}  // namespace Rcs
