#include "client/core/rcs/RcsRegistry.h"

#include "client/core/rcs/RcsString.h"
#include "platform/win/CodePage.h"

namespace Rcs {

namespace {

bool SplitKeyPath(const std::string& keyPath, win::RootKey* root, std::string* subKey)
{
    const size_t slash = keyPath.find('\\');
    if (slash == std::string::npos)
        return false;
    *root = GetRootKey(keyPath.substr(0, slash));
    *subKey = keyPath.substr(slash + 1);
    return true;
}

}  // namespace

win::RootKey GetRootKey(const std::string& rootName)
{
    const std::string upper = ToUpper(rootName);
    if (upper == "HKEY_CLASSES_ROOT")
        return win::RootKey::ClassesRoot;
    if (upper == "HKEY_LOCAL_MACHINE")
        return win::RootKey::LocalMachine;
    if (upper == "HKEY_USERS")
        return win::RootKey::Users;
    return win::RootKey::CurrentUser;
}

win::RootKey GetRootKey(const std::wstring& rootName)
{
    return GetRootKey(win::WideToMultiByte(rootName));
}

std::string RegReadString(const std::string& keyPath, const std::string& valueName)
{
    win::RootKey root;
    std::string subKey, value;
    if (!SplitKeyPath(keyPath, &root, &subKey) || !win::Registry::ReadString(root, subKey, valueName, &value))
        return std::string();
    win::CutUtf8(value, 259);
    return value;
}

std::wstring RegReadString(const std::wstring& keyPath, const std::wstring& valueName)
{
    win::RootKey root;
    std::string subKey, value;
    if (!SplitKeyPath(win::WideToMultiByte(keyPath), &root, &subKey) ||
        !win::Registry::ReadString(root, subKey, win::WideToMultiByte(valueName), &value))
        return std::wstring();
    std::wstring wide = win::MultiByteToWide(value);
    if (wide.size() > 129)
        wide.resize(129);
    return wide;
}

bool RegWriteString(const std::string& keyPath, const std::string& valueName, const std::string& text)
{
    win::RootKey root;
    std::string subKey;
    return SplitKeyPath(keyPath, &root, &subKey) && win::Registry::WriteString(root, subKey, valueName, text);
}

bool RegWriteString(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& text)
{
    return RegWriteString(win::WideToMultiByte(keyPath), win::WideToMultiByte(valueName),
                          win::WideToMultiByte(text));
}

}  // namespace Rcs
