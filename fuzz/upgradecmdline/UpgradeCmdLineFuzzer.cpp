// Reads arbitrary bytes as the updater's command line: every setting stays in its range.
#include "updater/UpgradeCmdLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Splits the input on a fresh object, aborts when the argument count, a setting or an argument
// breaks its bounds, then parses the same text on that object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VlkUpgradeCmdLine line;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int count = line.SplitArgs(text);
    if (count < 0 || static_cast<size_t>(count) > size)
        std::abort();
    if (line.CheckTime() <= 0 || line.UpgradeStyle() < 0 || line.UpgradeStyle() > 1 ||
        line.ServerType() < 0 || line.ServerType() > 2 || line.CheckStyle() < 0 || line.CheckStyle() > 3)
        std::abort();
    // The empty test comes first because front() on an empty string is undefined.
    for (const std::string& argument : line.Args())
        if (argument.empty() || argument.front() == ' ')
            std::abort();
    // Runs after the checks, so only a crash or hang in it shows.
    line.ParseCmdLine(text);
    return 0;
}
