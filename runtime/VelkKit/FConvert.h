// FConvert: base64 texts of byte strings and back (see vkxBase64Encode / vkxBase64Decode).
#pragma once

#include <string>

namespace VelkKit {

class FConvert
{
public:
    virtual ~FConvert() = default;

    static std::string GetBase64String(const void* bytes, int count);
    static std::string GetBase64String(const std::string& bytes);
    // The decoded bytes (zero bytes inside stay in the string).
    static std::string GetStringFromBase64(const std::string& text);
};

}  // namespace VelkKit
