// The identity record of the companion web window program. The companion carries it in its ELF
// section ".mirel_verify" (and returns the same marker from its export VerifyExecute); the main
// program reads the section from the file as data before it starts the companion, so nothing of a
// foreign file is ever loaded or run to check it.
#pragma once

#include <cstdint>

// The value both programs agree on.
constexpr int32_t kMiniWindowMarker = 0x4C4D5631;

#define MIREL_MINI_WINDOW_SECTION ".mirel_verify"

struct MiniWindowMarkerRecord
{
    char tag[8];     // "MIRELLIT"
    int32_t marker;  // kMiniWindowMarker, little-endian as the platform stores it
    int32_t reserved;
};

// Defines the record and the VerifyExecute export in the companion program (one translation unit).
#define MIREL_DEFINE_MINI_WINDOW_MARKER()                                     \
    extern "C" __attribute__((used, section(MIREL_MINI_WINDOW_SECTION)))      \
    const MiniWindowMarkerRecord g_mirelMiniWindowMarker = {                  \
        {'M', 'I', 'R', 'E', 'L', 'L', 'I', 'T'}, kMiniWindowMarker, 0};      \
    extern "C" __attribute__((visibility("default"))) int32_t VerifyExecute() \
    {                                                                         \
        return kMiniWindowMarker;                                             \
    }
