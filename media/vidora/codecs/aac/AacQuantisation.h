// Inverse quantisation of a channel stream's quantised values into its double spectrum, and
// perceptual noise substitution: bands coded with the noise codebook (13) filled with scaled
// pseudo-random values.
#pragma once

#include <cstdint>

struct AacChannelStream;
struct AacIcsInfo;
struct AacKernelSet;
struct AacPairElement;
struct AacStreamInfo;

constexpr int kAacMagnitudeEntries = 8192;  // |q| = 0 .. 8191

// Dequantises `quantised` (layout of the spectral decoding: long lines at their index, short
// windows packed group by group) into `spectrum` (1024 lines, short windows at 128 w). Bands of
// codebooks 1 to 11 are dequantised with their scalefactor, noise bands (13) are left for noise
// substitution, all other bands and the lines above max_sfb become 0. Magnitudes beyond the table
// are taken as 8191.
void AacDequantise(double* spectrum, const int16_t* quantised, const int16_t* values,
                   const uint8_t* codebooks, const AacIcsInfo* ics, const AacStreamInfo* info);

// Noise substitution of one stream; nothing when it has no noise band.
void AacNoiseSingle(AacChannelStream* stream, const AacStreamInfo* info, const AacKernelSet* kernels);
// Noise substitution of a channel pair: with a common window, bands with M/S and noise in both
// channels share one random vector (only the left generator advances), each at its own energy.
void AacNoisePair(AacPairElement* pair, const AacKernelSet* kernels, const AacStreamInfo* info);
