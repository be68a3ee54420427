#include "platform/win/Registry.h"

#include "platform/win/PrivateProfile.h"
#include "platform/win/ShellFolders.h"

#include <sys/stat.h>

#include <mutex>

namespace win {

namespace {

std::mutex g_pathLock;
std::string g_storePath;

std::string Section(RootKey root, const std::string& subKey)
{
    return std::string(RootKeyName(root)) + "\\" + subKey;
}

bool EnsureStoreFolder(const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string dir = file.substr(0, slash);
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Every parent the store lacks (a new user may have no configuration folder yet).
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
    return ::mkdir(dir.c_str(), 0700) == 0;
}

}  // namespace

const char* RootKeyName(RootKey root)
{
    switch (root) {
        case RootKey::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case RootKey::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RootKey::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RootKey::Users:
            return "HKEY_USERS";
    }
    return "HKEY_CURRENT_USER";
}

std::string Registry::StorePath()
{
    {
        std::lock_guard<std::mutex> guard(g_pathLock);
        if (!g_storePath.empty())
            return g_storePath;
    }
    const std::string config = GetShellFolderPath(ShellFolder::AppData);
    if (config.empty())
        return std::string();
    return config + "/Mirel/registry.ini";
}

void Registry::SetStorePath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_pathLock);
    g_storePath = path;
}

bool Registry::KeyExists(RootKey root, const std::string& subKey)
{
    const std::string store = StorePath();
    return !store.empty() && !subKey.empty() && ProfileHasSection(store, Section(root, subKey));
}

bool Registry::CreateKey(RootKey root, const std::string& subKey)
{
    const std::string store = StorePath();
    if (store.empty() || subKey.empty() || !EnsureStoreFolder(store))
        return false;
    return ProfileAddSection(store, Section(root, subKey));
}

bool Registry::ReadString(RootKey root, const std::string& subKey, const std::string& name,
                          std::string* value)
{
    const std::string store = StorePath();
    if (store.empty() || subKey.empty())
        return false;
    return ProfileLookup(store, Section(root, subKey), name, value);
}

bool Registry::WriteString(RootKey root, const std::string& subKey, const std::string& name,
                           const std::string& value)
{
    if (!KeyExists(root, subKey) || name.empty())
        return false;
    return ProfileWriteString(StorePath(), Section(root, subKey), name, value);
}

}  // namespace win
