// The file on POSIX: TmxStdFile with the engine's mode "default", which opens read-only.
#pragma once

#include "media/vidora/System/TmxFile.h"

class TmxPosixFile : public TmxStdFile
{
public:
    // "default" opens read-only ("rb"), so that read-only media files open; any other mode is
    // passed through.
    bool Open(const char* name, const char* mode) override;
};
