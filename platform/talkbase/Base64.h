// Base64 of RFC 4648 (alphabet A-Z a-z 0-9 + /, "=" padding). Encoding is strict; decoding is
// strict or lenient: the lenient form skips every character outside the alphabet (line breaks,
// blanks, stray symbols) and takes the padding as optional.
#pragma once

#include <string>

namespace talk_base {

class Base64
{
public:
    enum DecodeOption {
        DO_STRICT,  // only alphabet characters and correct padding; anything else fails
        DO_LAX,     // skip characters outside the alphabet; padding optional
    };

    static std::string Encode(const std::string& data);
    static std::string Encode(const void* data, size_t len);

    // Decodes into *result; false (and *result holding what was decoded before the fault) when a
    // strict decode meets a bad character, bad padding or a length that is not a multiple of four.
    // A lenient decode fails only on a dangling single character at the end (ignored).
    static bool Decode(const std::string& data, DecodeOption option, std::string* result);
    // Convenience: the decoded bytes, empty on failure.
    static std::string Decode(const std::string& data, DecodeOption option);
    static std::string DecodeLenient(const std::string& data) { return Decode(data, DO_LAX); }

    static bool IsBase64Char(char ch);
};

}  // namespace talk_base
