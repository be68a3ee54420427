#include "platform/win/ShellFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace win {

namespace {

std::string EnvPath(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || v[0] != '/')  // XDG: relative values are ignored
        return std::string();
    std::string path(v);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Reads one entry of the user-dirs file: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string UserDir(const char* key, const char* fallback)
{
    const std::string home = HomeDirectory();
    if (home.empty())
        return std::string();
    std::string config = EnvPath("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string prefix = std::string(key) + "=\"";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t end = line.rfind('"');
        if (end == std::string::npos || end < prefix.size())
            continue;
        std::string value = line.substr(prefix.size(), end - prefix.size());
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (value.empty() || value[0] != '/')
            continue;
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        return value;
    }
    return home + "/" + fallback;
}

}  // namespace

std::string HomeDirectory()
{
    std::string home = EnvPath("HOME");
    if (!home.empty())
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

std::string GetShellFolderPath(ShellFolder folder)
{
    const std::string home = HomeDirectory();
    switch (folder) {
        case ShellFolder::Personal:
            return UserDir("XDG_DOCUMENTS_DIR", "Documents");
        case ShellFolder::Desktop:
            return UserDir("XDG_DESKTOP_DIR", "Desktop");
        case ShellFolder::CommonDocuments:
            return UserDir("XDG_PUBLICSHARE_DIR", "Public");
        case ShellFolder::AppData:
        case ShellFolder::Startup: {
            std::string config = EnvPath("XDG_CONFIG_HOME");
            if (config.empty()) {
                if (home.empty())
                    return std::string();
                config = home + "/.config";
            }
            return folder == ShellFolder::Startup ? config + "/autostart" : config;
        }
        case ShellFolder::LocalAppData: {
            std::string data = EnvPath("XDG_DATA_HOME");
            if (data.empty() && !home.empty())
                data = home + "/.local/share";
            return data;
        }
    }
    return std::string();
}

std::string RuntimeDirectory()
{
    std::string dir = EnvPath("XDG_RUNTIME_DIR");
    if (!dir.empty())
        return dir;
    dir = "/tmp/mirel-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0) {
        // An existing folder is used only when it is ours and closed to others.
        struct stat st;
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 077) != 0)
            return std::string();
    }
    return dir;
}

}  // namespace win
