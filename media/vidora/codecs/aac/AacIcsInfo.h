// The window layout of one individual channel stream, as far as spectral decoding reads it.
#pragma once

#include <cstdint>

enum AacWindowSequence : uint8_t {
    AAC_ONLY_LONG = 0,
    AAC_LONG_START = 1,
    AAC_EIGHT_SHORT = 2,
    AAC_LONG_STOP = 3,
};

struct AacIcsInfo
{
    uint8_t windowSequence;
    uint8_t windowShape;
    uint8_t maxSfb;  // already limited to the bands of the window type
    uint8_t numWindowGroups;
    const uint8_t* windowGroupLengths;  // windows per group (8 bytes), for EIGHT_SHORT
};
