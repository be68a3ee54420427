// Small system helpers: time stamps, GUID texts and the current directory.
#pragma once

#include <string>

namespace VelkKit {

class FTime
{
public:
    virtual ~FTime() = default;
    // Seconds since 1980-01-05 16:00 UTC (the text of vkxGetTimeStamp).
    static std::string GetTimeStamp();
};

class FOperatingSystem
{
public:
    virtual ~FOperatingSystem() = default;
    // A new GUID text (see vkxCreateGuid) without its terminator.
    static std::string CreateGuid(const char* separator, bool braces);
};

class FPath
{
public:
    virtual ~FPath() = default;
    // The current directory followed by "/".
    static std::string GetCurrentDirectoryA();
    // The current directory without a trailing separator.
    static std::wstring GetCurrentDirectoryW();
    // The running program's full path (/proc/self/exe); empty when it cannot be read.
    static std::string GetFullAppName();
    // Splits a path into drive (always empty here), directory (with its trailing "/"), file name
    // and extension (with its dot).
    static void SplitPath(const std::string& path, std::string& drive, std::string& directory,
                          std::string& fileName, std::string& extension);
    // Drive and directory of the path, ending with "/"; empty for a bare file name.
    static std::string GetDirectory(const std::string& path);
    // File name and extension of the path.
    static std::string GetFileName(const std::string& path);
    // The file name and the folder of GetFullAppName.
    static std::string GetAppFileName();
    static std::string GetAppDirectory();
};

}  // namespace VelkKit
