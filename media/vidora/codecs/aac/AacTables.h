// The constant tables of the AAC decoder that depend on the sampling frequency index: rates,
// scalefactor bands of 1024-sample frames, and the limits of prediction and TNS.
#pragma once

#include <cstdint>

struct AacStreamInfo;

// The sampling frequencies of indices 0 to 11, in Hz.
extern const int32_t kAacSampleRates[12];

// Installs the band tables, the prediction and TNS limits and the derived window lengths of
// sampling frequency index `index` (0..11) into `info`, for audio object type `objectType` (TNS
// limits of SSR for 3). An index of 12 or more installs nothing.
void AacInstallBandTables(AacStreamInfo* info, int index, int objectType);
