/*
 * Gives the engine's own mode name a meaning the C runtime understands before TmxStdFile opens the
 * file.
 */
#include "media/vidora/System/Platform/Posix/TmxPosixFile.h"

#include <cstring>

bool TmxPosixFile::Open(const char* name, const char* mode)
{
    if (mode && std::strcmp(mode, "default") == 0)
        mode = "rb";
    return TmxStdFile::Open(name, mode);
}
