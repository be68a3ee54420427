// Registry access of the RCS layer over the platform's registry store. A key path is a root name, a
// backslash and the sub-key path ("HKEY_CURRENT_USER\Software\Mirel"); the roots
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" and "HKEY_USERS" compare without
// regard to case, and any other root means HKEY_CURRENT_USER.
#pragma once

#include "platform/win/Registry.h"

#include <string>

namespace Rcs {

// The predefined root of `rootName`.
win::RootKey GetRootKey(const std::string& rootName);
win::RootKey GetRootKey(const std::wstring& rootName);

// The string value `valueName` of the key, cut to 259 characters (narrow) or 129 characters (wide,
// the size of the other platform's 260-byte buffer in UTF-16); the empty text for a path without a
// backslash, a missing key or a missing value.
std::string RegReadString(const std::string& keyPath, const std::string& valueName);
std::wstring RegReadString(const std::wstring& keyPath, const std::wstring& valueName);

// Writes the string value into an existing key; false when the key is missing (keys are not
// created) or the value cannot be stored.
bool RegWriteString(const std::string& keyPath, const std::string& valueName, const std::string& text);
bool RegWriteString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text);

}  // namespace Rcs
