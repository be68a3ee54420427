// Joint stereo of a channel pair: mid/side reconstruction and intensity stereo over the
// dequantised spectra, band by band with the left channel's layout.
#pragma once

struct AacKernelSet;
struct AacPairElement;
struct AacStreamInfo;

// M/S on the bands whose ms_used is set, unless the left band is noise (13) or the right band is
// noise or intensity (13 to 15). Nothing without a common window or an M/S mask.
void AacApplyMs(AacPairElement* pair, const AacKernelSet* kernels, const AacStreamInfo* info);
// Intensity stereo: the right channel's bands of codebooks 14 and 15 become the left band scaled
// by 2^(-position/4), negative for codebook 14 and, under a per-band M/S mask, inverted where
// ms_used is set. Nothing without a common window or an intensity band in the right channel.
void AacApplyIntensity(AacPairElement* pair, const AacKernelSet* kernels, const AacStreamInfo* info);
