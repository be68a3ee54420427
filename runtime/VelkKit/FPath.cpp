/*
 * Finds the running program's path through the /proc/self/exe link and cuts path texts into
 * directory, name and extension. The cutting is purely textual, so a path need not exist. When the
 * link cannot be read, the empty text passes through the split and gives empty parts.
 */
#include "runtime/VelkKit/FSystem.h"

#include <unistd.h>

#include <climits>

namespace VelkKit {

std::string FPath::GetFullAppName()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the returned length bounds the text.
    return std::string(buffer, static_cast<size_t>(n));
}

void FPath::SplitPath(const std::string& path, std::string& drive, std::string& directory,
                      std::string& fileName, std::string& extension)
{
    drive.clear();
    const size_t slash = path.rfind('/');
    directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot belongs to the name: ".profile" has no extension, while "/a/b.tar.gz" gives
    // "/a/", "b.tar" and ".gz".
    if (dot == std::string::npos || dot == 0) {
        fileName = name;
        extension.clear();
    } else {
        fileName = name.substr(0, dot);
        extension = name.substr(dot);
    }
}

std::string FPath::GetDirectory(const std::string& path)
{
    std::string drive, directory, fileName, extension;
    SplitPath(path, drive, directory, fileName, extension);
    return drive + directory;
}

std::string FPath::GetFileName(const std::string& path)
{
    std::string drive, directory, fileName, extension;
    SplitPath(path, drive, directory, fileName, extension);
    return fileName + extension;
}

std::string FPath::GetAppFileName()
{
    return GetFileName(GetFullAppName());
}

std::string FPath::GetAppDirectory()
{
    return GetDirectory(GetFullAppName());
}

}  // namespace VelkKit
