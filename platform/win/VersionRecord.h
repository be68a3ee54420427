// Program versions as data, in place of the version resource: a program (or library) carries one
// record, a text line "@(#)MIREL-VERSION-RECORD <major>.<minor>.<build>.<revision>", put there by
// MIREL_VERSION_RECORD in one of its source files; ReadVersionRecord finds it in a file without
// loading or running anything of it.
#pragma once

#include <string>

namespace win {

struct VersionNumbers
{
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

// Reads the version record of the file at `path`; false when the file has none or cannot be read.
bool ReadVersionRecord(const std::string& path, VersionNumbers* version);

}  // namespace win

// Defines the version record of the program or library this source file is linked into. The four
// arguments are decimal numbers (literals or macros that expand to literals).
#define MIREL_VERSION_RECORD_TEXT_(a, b, c, d) "\n@(#)MIREL-VERSION-RECORD " #a "." #b "." #c "." #d "\n"
#define MIREL_VERSION_RECORD_TEXT(a, b, c, d) MIREL_VERSION_RECORD_TEXT_(a, b, c, d)
#define MIREL_VERSION_RECORD(a, b, c, d)                                                      \
    extern "C" __attribute__((used, visibility("default"))) const char mirelVersionRecord[] = \
        MIREL_VERSION_RECORD_TEXT(a, b, c, d)
