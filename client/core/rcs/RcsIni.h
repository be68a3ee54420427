// INI-file access of the RCS layer over the platform's private-profile files: section and key
// names compare without regard to case, the file is read anew at every call, and a missing file
// reads like a missing key.
#pragma once

#include <cstdint>
#include <string>

namespace Rcs {

// The key's value, or `defaultValue` when the key or the file is missing; at most 259 characters.
std::string IniReadString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue);
std::wstring IniReadString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue);

// The key's value as a decimal number, or `defaultValue` when the key or the file is missing.
int32_t IniReadInt(const std::string& file, const std::string& section, const std::string& key,
                   int32_t defaultValue);
int32_t IniReadInt(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                   int32_t defaultValue);

// Writes the key, creating the file or the section when needed; true on success.
bool IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& text);
bool IniWriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& text);

}  // namespace Rcs
