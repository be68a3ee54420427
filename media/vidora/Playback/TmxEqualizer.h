// The two fixed-point sound processors of the audio output path. The equaliser filters 16-bit PCM
// in place: ten band filters added to the signal, an overall gain, and a guard that scales down a
// block that would clip far beyond full scale (the lowered gain stays for later blocks). The
// spectrum analyser turns up to 2048 frames into levels 0..100 for a list of frequency bins.
// Plain functions over small state records; integer arithmetic only.
#pragma once

#include <cstdint>

constexpr int kTmxEqBands = 10;

// The 44-byte record configuration field 48 points to: the gain index (1/100 of a doubling of
// amplitude), then ten band values (tenths of a decibel); all clamped to -120..120.
struct TmxEqRecord
{
    int32_t gainIndex;
    int32_t bands[kTmxEqBands];
};
static_assert(sizeof(TmxEqRecord) == 44, "the equaliser record is 44 bytes");

struct TmxEqState;

// A zeroed equaliser (off), or null when memory runs out.
TmxEqState* TmxEqCreate();
// -1 for a null state; 0 otherwise. Off sets no flag; on computes the band coefficients and gain.
int TmxEqSet(TmxEqState* state, int on, int32_t gainIndex, const int32_t bands[kTmxEqBands]);
// Filters `frames` frames of interleaved samples in place. -1 for a null state or samples,
// frames <= 0, channels other than 1 or 2, or a failed buffer growth; 0 otherwise.
int TmxEqProcess(TmxEqState* state, int16_t* samples, int32_t frames, int32_t channels);
void TmxEqDestroy(TmxEqState* state);

// Inspection for tests and the host's display: the flags (bit 0 gain, bit 1 bands), the overall
// gain (Q28) and band j's coefficient triple (alpha, c2, c1).
uint32_t TmxEqFlags(const TmxEqState* state);
int32_t TmxEqGain(const TmxEqState* state);
void TmxEqBand(const TmxEqState* state, int band, int32_t triple[3]);
// The two tables: B(v) = 2^29 x (10^(v/200) - 1) and G(g) = 2^28 x 2^(g/100), v and g in -120..120.
int32_t TmxEqBandFactor(int32_t value);
int32_t TmxEqGainFactor(int32_t index);

struct TmxSpectrumState
{
    int32_t enabled;
    int32_t mode;  // 0 analyse, 1 write nothing
};

// Where the levels go: 2 x count levels, the left channel's first, then the right channel's.
struct TmxSpectrumRequest
{
    int32_t* levels;
    int32_t count;
};

constexpr int kTmxSpectrumPoints = 2048;
constexpr int kTmxSpectrumBins = 1025;

TmxSpectrumState* TmxSpectrumCreate();
void TmxSpectrumDestroy(TmxSpectrumState* state);
// -1 for a null state; 0.
int TmxSpectrumSet(TmxSpectrumState* state, int enabled, int mode);
// Levels of the bins `bins[0..count)` of the first 2048 frames. -1 for a null state or samples,
// frames <= 0, channels other than 1 or 2, a null request, or a mode other than 0 and 1; 0
// otherwise (nothing written when disabled, in mode 1, or for a count of 0). Bin numbers above
// 1024 read as 1024 and a count above 1025 as 1025.
int TmxSpectrumCompute(TmxSpectrumState* state, const int16_t* samples, int32_t frames, int32_t channels,
                       const TmxSpectrumRequest* request, const int32_t* bins);
// The level scale: close to 20 x log10(x) for x >= 1.
int64_t TmxSpectrumDecibels(uint64_t x);
