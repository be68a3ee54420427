// The window layout of one individual channel stream, as far as spectral decoding reads it.
#pragma once

#include <cstdint>

enum AacWindowSequence : uint8_t {
    AAC_ONLY_LONG = 0,
    AAC_LONG_START = 1,
    AAC_EIGHT_SHORT = 2,
    AAC_LONG_STOP = 3,
};

// Main-profile prediction side data of a frame.
struct AacMainPrediction
{
    uint8_t predictorReset;
    uint8_t resetGroup;
    uint8_t lastResetGroup;
    uint8_t predictionUsed[64];
};

// ltp_data of one channel; read and kept, not applied.
struct AacLtpData
{
    uint16_t lag;
    uint8_t coef;
    uint8_t bands;
    uint8_t longUsed[40];
};

struct AacIcsInfo
{
    uint8_t windowSequence;
    uint8_t windowShape;
    uint8_t maxSfb;  // already limited to the bands of the window type
    uint8_t numWindowGroups;
    const uint8_t* windowGroupLengths;  // windows per group (8 bytes), for EIGHT_SHORT
    uint8_t predictorDataPresent;
    uint8_t ltpDataPresent[2];
    AacMainPrediction* mainPrediction;  // created on first use
    AacLtpData* ltp[2];                 // created on first use
};
