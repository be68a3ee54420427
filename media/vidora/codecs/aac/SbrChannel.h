// The steps of SBR channel data: the time grid, the delta directions, the inverse filtering
// modes, and the envelope and noise-floor deltas. The parse of single and pair elements
// (SbrPayload.h) runs them in the element's order.
#pragma once

#include "media/vidora/codecs/aac/SbrPayload.h"

// Time slots of a frame of 1024 samples: 1024 / 64.
constexpr int SBR_TIME_SLOTS = 16;
constexpr int SBR_MAX_ENVELOPES = 5;
constexpr int SBR_MAX_BANDS = 62;
constexpr int SBR_MAX_NOISE_BANDS = 5;

// sbr_grid(): amp_res from the header, the frame class, envelopes and noise floors with their
// borders, and each envelope's frequency resolution and band count.
void SbrParseGrid(SbrChannelData* d, SbrBits* bits, const SbrHeader* header,
                  const SbrFrequencyTables* tables);
// sbr_dtdf(): the delta direction of each envelope and noise floor.
void SbrParseDtdf(SbrChannelData* d, SbrBits* bits);
// sbr_invf(): one 2-bit mode per noise band.
void SbrParseInvf(SbrChannelData* d, SbrBits* bits, const SbrFrequencyTables* tables);
// sbr_envelope() and sbr_noise(): the deltas, into the value rows (SbrDecodeDeltas turns them
// into values). `balance` takes the balance codebooks of a coupled pair's second channel.
void SbrParseEnvelope(SbrChannelData* d, SbrBits* bits, bool balance);
void SbrParseNoise(SbrChannelData* d, SbrBits* bits, const SbrFrequencyTables* tables, bool balance);

// The noise bands of `tables`, bounded for the arrays that hold them.
int SbrNoiseBands(const SbrFrequencyTables* tables);
int SbrHighBands(const SbrFrequencyTables* tables);
