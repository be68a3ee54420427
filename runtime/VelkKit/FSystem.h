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
};

}  // namespace VelkKit
