// The folder the fuzz targets write their files into: $TMPDIR (the test command gives each test a
// folder of its own there, removed at its end), else /tmp.
#pragma once

#include <cstdlib>
#include <string>

inline std::string FuzzTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}
