// Random texts from the system's cryptographic random source.
#pragma once

#include <string>

namespace talk_base {

// len characters drawn uniformly from the 64-character base64 alphabet; false (and *str empty)
// when the random source fails.
bool CreateRandomString(size_t len, std::string* str);
// The same from a table of characters of one's own (at most 256 characters).
bool CreateRandomString(size_t len, const std::string& table, std::string* str);
// Convenience: the text, empty when the random source fails.
std::string CreateRandomString(size_t len);

// Fills buf with random bytes; false when the source fails.
bool CreateRandomData(void* buf, size_t len);

}  // namespace talk_base
