#include "runtime/VelkKit/FConvert.h"

#include "runtime/VelkKit/vkx.h"

#include <vector>

namespace VelkKit {

std::string FConvert::GetBase64String(const void* bytes, int count)
{
    const int need = vkxBase64Encode(nullptr, 0, bytes, count);
    if (need <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(need));
    vkxBase64Encode(buffer.data(), need, bytes, count);
    return std::string(buffer.data(), size_t(need - 1));
}

std::string FConvert::GetBase64String(const std::string& bytes)
{
    return GetBase64String(bytes.data(), int(bytes.size()));
}

std::string FConvert::GetStringFromBase64(const std::string& text)
{
    int need = 0;
    detail::Base64Decode(nullptr, 0, text.c_str(), need);
    if (need <= 0)
        return std::string();
    std::vector<unsigned char> buffer(static_cast<size_t>(need));
    const int written = detail::Base64Decode(buffer.data(), need, text.c_str(), need);
    if (written <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(written));
}

}  // namespace VelkKit
