/*
 * Wraps the vkx calls that fill caller-supplied buffers and returns their results as strings.
 * Where the length is not known beforehand, a first call with a null buffer asks for the size and
 * a second fills a buffer of that size.
 */
#include "runtime/VelkKit/FSystem.h"

#include "runtime/VelkKit/vkx.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace VelkKit {

std::string FTime::GetTimeStamp()
{
    // Zeroed, so the text is empty if nothing gets written.
    char text[32] = {};
    vkxGetTimeStamp(text, sizeof text);
    return text;
}

std::string FOperatingSystem::CreateGuid(const char* separator, bool braces)
{
    const int need = vkxCreateGuid(nullptr, 0, separator, braces ? 1 : 0);
    std::vector<char> buffer(size_t(need), '\0');
    // Takes the same separator and brace choice as the sizing call, since `need` was worked out
    // for them.
    vkxCreateGuid(buffer.data(), need, separator, braces ? 1 : 0);
    return std::string(buffer.data());
}

std::string FPath::GetCurrentDirectoryA()
{
    const int need = vkxGetCurrentDirectory(nullptr, 0);
    std::vector<char> buffer(size_t(need), '\0');
    vkxGetCurrentDirectory(buffer.data(), need);
    return std::string(buffer.data());
}

std::wstring FPath::GetCurrentDirectoryW()
{
    const int need = vkxGetCurrentDirectoryW(nullptr, 0);
    // The size counts wchar_t units here, not bytes.
    std::vector<wchar_t> buffer(size_t(need), L'\0');
    vkxGetCurrentDirectoryW(buffer.data(), need);
    return std::wstring(buffer.data());
}

}  // namespace VelkKit
