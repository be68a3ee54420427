/*
 * Turns quantised integers into spectral lines, then fills the bands that carry noise instead of
 * coded values. AacDequantise comes first and chooses the long or the short window layout; both
 * look up the 4/3 power and the gain in one set of shared tables. Bands of codebook 13 are left
 * untouched there, so they hold old contents until AacNoiseSingle or AacNoisePair writes them. The
 * noise functions therefore have to run before another tool reads those bands.
 */
#include "media/vidora/codecs/aac/AacQuantisation.h"

#include "media/vidora/codecs/aac/AacBandWalk.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacKernels.h"

#include <cmath>
#include <cstring>

namespace {

struct QuantisationTables
{
    // The signed table is filled from the unsigned one, so the first loop has to come first. Index
    // q + 8191 holds q: -8191 lands at 0, 0 at 8191 and 8191 at 16382.
    QuantisationTables()
    {
        for (int q = 0; q < kAacMagnitudeEntries; ++q)
            magnitude[q] = q * std::cbrt(static_cast<double>(q));
        for (int q = 1 - kAacMagnitudeEntries; q < kAacMagnitudeEntries; ++q)
            signedMagnitude[q + kAacMagnitudeEntries - 1] = q < 0 ? -magnitude[-q] : magnitude[q];
        // The index is the scalefactor itself and the exponent is counted from 100, so entry 100
        // has exponent 0 and entry 104 has exponent 4.
        for (int sf = 0; sf < 256; ++sf)
            gain[sf] = AacPow2Quarter(sf - 100);
    }
    double magnitude[kAacMagnitudeEntries];
    // sign(q) |q|^(4/3) for q = -8191 .. 8191: no branch on the sign in the line loop.
    double signedMagnitude[2 * kAacMagnitudeEntries - 1];
    double gain[256];
};

const QuantisationTables& QuantTables()
{
    // Built on the first call and only read afterwards; C++ runs the initialisation of a local
    // static once even when several threads arrive together.
    static const QuantisationTables tables;
    return tables;
}

// `width` quantised values at `in` into `out`, scaled by `gain`; `magnitude` is the signed table
// at q = 0, magnitudes beyond it taken as its last entry.
inline void DequantiseBand(double* out, const int16_t* in, double gain, int width, const double* magnitude)
{
    constexpr int kLimit = kAacMagnitudeEntries - 1;
    for (int k = 0; k < width; ++k) {
        // An int16_t can reach -32768 while the table ends at 8191 on both sides, so the value is
        // limited before it becomes an index. Negative indices are valid because the pointer
        // stands at the middle of the signed table.
        int q = in[k];
        q = q < -kLimit ? -kLimit : q;
        q = q > kLimit ? kLimit : q;
        out[k] = magnitude[q] * gain;
    }
}

inline const double* SignedMagnitudes(const QuantisationTables& t)
{
    return t.signedMagnitude + kAacMagnitudeEntries - 1;
}

inline bool Dequantised(int codebook)
{
    // Codebook 0 has no coded values, and 13 to 15 mean noise or intensity, so their entries in
    // `values` must not be used as gains here.
    return codebook >= 1 && codebook <= 11;
}

inline double GainOf(const double* gains, int sf)
{
    // Scalefactors outside the table take its nearest end: -3 uses entry 0 and 300 uses entry 255.
    return gains[sf < 0 ? 0 : sf > 255 ? 255 : sf];
}

void DequantiseLong(double* spectrum, const int16_t* quantised, const int16_t* values,
                    const uint8_t* codebooks, const AacIcsInfo* ics, const AacStreamInfo* info)
{
    const QuantisationTables& t = QuantTables();
    const uint16_t* offsets = info->longBandOffsets;
    for (int b = 0; b < ics->maxSfb; ++b) {
        const int line = offsets[b];
        const int width = info->longBandWidths[b];
        if (Dequantised(codebooks[b]))
            DequantiseBand(spectrum + line, quantised + line, GainOf(t.gain, values[b]), width,
                           SignedMagnitudes(t));
        else if (codebooks[b] != 13)
            std::memset(spectrum + line, 0, sizeof(double) * static_cast<size_t>(width));
    }
    // With maxSfb 0 this offset is 0 and the whole spectrum is cleared. maxSfb has to stay within
    // the band count of the installed table.
    const int top = offsets[ics->maxSfb];
    std::memset(spectrum + top, 0, sizeof(double) * static_cast<size_t>(1024 - top));
}

void DequantiseShort(double* spectrum, const int16_t* quantised, const int16_t* values,
                     const uint8_t* codebooks, const AacIcsInfo* ics, const AacStreamInfo* info)
{
    const QuantisationTables& t = QuantTables();
    const uint8_t* offsets = info->shortBandOffsets;
    const int maxSfb = ics->maxSfb;
    const int top = offsets[maxSfb];
    // Read position in the packed input. It moves on for dequantised bands only, since the others
    // take no room there: with two windows and bands 4 wide, a coded band uses values 0 to 7, a
    // zero band none, and the next coded band starts at 8.
    const int16_t* packed = quantised;
    int window = 0;
    for (int g = 0; g < ics->numWindowGroups && window < 8; ++g) {
        int windows = ics->windowGroupLengths[g];
        // Group lengths that add up to more than 8 are cut, which keeps the output within 8 * 128
        // = 1024 lines.
        if (window + windows > 8)
            windows = 8 - window;
        for (int b = 0; b < maxSfb; ++b) {
            // Codebook and scalefactor are stored once per group and band and shared by the
            // group's windows.
            const int entry = g * maxSfb + b;
            const int width = info->shortBandWidths[b];
            const int codebook = codebooks[entry];
            for (int i = 0; i < windows; ++i) {
                double* out = spectrum + 128 * (window + i) + offsets[b];
                if (Dequantised(codebook)) {
                    // The coded bands of a group follow one another, each with the group's windows.
                    DequantiseBand(out, packed, GainOf(t.gain, values[entry]), width, SignedMagnitudes(t));
                    packed += width;
                } else if (codebook != 13) {
                    std::memset(out, 0, sizeof(double) * static_cast<size_t>(width));
                }
            }
        }
        for (int i = 0; i < windows; ++i)
            std::memset(spectrum + 128 * (window + i) + top, 0,
                        sizeof(double) * static_cast<size_t>(128 - top));
        window += windows;
    }
    // Windows that no group covers carry nothing.
    if (window < 8)
        std::memset(spectrum + 128 * window, 0, sizeof(double) * static_cast<size_t>(128 * (8 - window)));
}

// Noise for one band of `stream`: random values scaled to the band's noise energy.
inline void NoiseBand(AacChannelStream* stream, const AacKernelSet* k, int entry, int line, int width)
{
    double* lines = stream->spectrum + line;
    const double energy = k->NoiseGenerate(stream->noiseState, lines, width);
    k->NoiseScale(lines, energy, stream->values[entry], width);
}

}  // namespace

void AacDequantise(double* spectrum, const int16_t* quantised, const int16_t* values,
                   const uint8_t* codebooks, const AacIcsInfo* ics, const AacStreamInfo* info)
{
    // Without band tables (no header described the stream yet) there are no bands.
    if (!info->longBandOffsets || !info->shortBandOffsets) {
        std::memset(spectrum, 0, sizeof(double) * 1024);
        return;
    }
    if (ics->windowSequence == AAC_EIGHT_SHORT)
        DequantiseShort(spectrum, quantised, values, codebooks, ics, info);
    else
        DequantiseLong(spectrum, quantised, values, codebooks, ics, info);
}

void AacNoiseSingle(AacChannelStream* stream, const AacStreamInfo* info, const AacKernelSet* k)
{
    // Bit 0 of sectionFlags gates the band walk, so a stream without it costs nothing.
    if (!(stream->sectionFlags & 1) || !stream->noiseState || !stream->spectrum)
        return;
    AacForEachBand(stream->ics, info, [&](int entry, int line, int width) {
        if (stream->codebooks[entry] == 13)
            NoiseBand(stream, k, entry, line, width);
    });
}

void AacNoisePair(AacPairElement* pair, const AacKernelSet* k, const AacStreamInfo* info)
{
    AacChannelStream* left = &pair->left;
    AacChannelStream* right = &pair->right;
    // Without a common window the channels can differ in band layout, so each walks its own and no
    // band can share a vector.
    if (!pair->commonWindow) {
        AacNoiseSingle(left, info, k);
        AacNoiseSingle(right, info, k);
        return;
    }
    if (!((left->sectionFlags | right->sectionFlags) & 1) || !left->spectrum || !right->spectrum)
        return;
    // One walk over the left layout serves both channels; `entry` and `line` mean the same band in
    // each.
    AacForEachBand(left->ics, info, [&](int entry, int line, int width) {
        const bool leftNoise = left->codebooks[entry] == 13 && left->noiseState;
        const bool rightNoise = right->codebooks[entry] == 13 && right->noiseState;
        if (pair->msUsed[entry] && leftNoise && rightNoise) {
            // One random vector for both channels: the right copy is scaled while the left lines
            // still hold the generated values.
            double* l = left->spectrum + line;
            // The energy is measured on the unscaled vector and serves both scalings. The right
            // generator does not advance for this band.
            const double energy = k->NoiseGenerate(left->noiseState, l, width);
            k->NoiseScaleCopy(l, right->spectrum + line, energy, right->values[entry], width);
            k->NoiseScale(l, energy, left->values[entry], width);
            // Leaves the lambda only; the walk goes on with the next band.
            return;
        }
        if (leftNoise)
            NoiseBand(left, k, entry, line, width);
        if (rightNoise)
            NoiseBand(right, k, entry, line, width);
    });
}
