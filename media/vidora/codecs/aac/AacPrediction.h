// Main-profile prediction: a second-order backward-adaptive lattice predictor per spectral line of
// the long windows below the predicted-band limit. The states keep their six values as the upper
// halves of single-precision floats, and every step rounds as the stream's encoder did, so that
// the predictors of encoder and decoder stay in step.
#pragma once

#include <cstdint>

struct AacChannelStream;
struct AacKernelSet;
struct AacStreamInfo;

struct AacPredictorState
{
    uint16_t cor0;
    uint16_t cor1;
    uint16_t var0;
    uint16_t var1;
    uint16_t r0;
    uint16_t r1;
    uint32_t counter;  // predicted frames, 0..239
};

// The largest number of predicted lines of any sampling rate.
constexpr int kAacPredictorCount = 672;

// kAacPredictorCount states in their reset state (TmxMallocz), or null.
AacPredictorState* AacCreatePredictors();
void AacResetPredictor(AacPredictorState* state);

// One line: *value is the line's dequantised value on entry and the reconstructed value on
// return (the prediction added when `update` is set); the state always learns from the result.
// Both kernel sets hold this function.
void AacPredictLine(AacPredictorState* state, double* value, int update);

// Prediction of one channel stream of an object type 1 stream, after M/S and before intensity
// stereo, TNS and the filter bank. `intensity` marks the right stream of a common-window pair,
// whose intensity bands are not predicted. The lines of a band run two at a time where the build
// has SSE2, each with the same result as AacPredictLine; the kernel set is not consulted, as its
// prediction is the same function in both sets.
void AacPredictStream(AacChannelStream* stream, const AacKernelSet* kernels, const AacStreamInfo* info,
                      bool intensity);
