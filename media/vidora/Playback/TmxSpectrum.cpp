/*
 * Measures how strong chosen frequencies are in the first 2048 frames of a PCM block.
 * TmxSpectrumCompute loads each channel in bit-reversed order, runs the integer transform on it,
 * and turns the requested bins into levels relative to a fixed reference through
 * TmxSpectrumDecibels. The state holds just the two switches, so calls do not depend on earlier
 * audio.
 */
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Playback/TmxEqualizer.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kBits = 11;

// Half a turn of Q30 cosines and sines is enough: the largest index Transform uses is (half - 1) *
// step, which stays below 1024.
struct Twiddles
{
    Twiddles()
    {
        for (int k = 0; k < kTmxSpectrumPoints / 2; ++k) {
            const double angle = 2.0 * M_PI * k / kTmxSpectrumPoints;
            cosine[k] = std::llround(1073741824.0 * std::cos(angle));
            sine[k] = std::llround(1073741824.0 * std::sin(angle));
        }
    }
    int64_t cosine[kTmxSpectrumPoints / 2];
    int64_t sine[kTmxSpectrumPoints / 2];
};

const Twiddles& SpectrumTwiddles()
{
    static const Twiddles twiddles;
    return twiddles;
}

// Mirrors the low eleven bits, so 1 becomes 1024 and 3 becomes 1536. Transform relies on its input
// being in this order to deliver bins in natural order.
unsigned Reverse11(unsigned i)
{
    unsigned r = 0;
    for (int b = 0; b < kBits; ++b)
        r |= ((i >> b) & 1u) << (kBits - 1 - b);
    return r;
}

// An in-place radix-2 transform of bit-reversed input, twiddles in Q30. The values are kept in 64
// bits: a full-scale input grows past 32 bits over the eleven passes.
void Transform(int64_t* re, int64_t* im)
{
    const Twiddles& w = SpectrumTwiddles();
    for (int pass = 0; pass < kBits; ++pass) {
        const int half = 1 << pass;
        // The first pass joins neighbours with step 1024, the last joins halves 1024 apart with
        // step 1.
        const int step = kTmxSpectrumPoints / (2 * half);
        for (int start = 0; start < kTmxSpectrumPoints; start += 2 * half) {
            for (int j = 0; j < half; ++j) {
                const int64_t c = w.cosine[j * step];
                const int64_t s = w.sine[j * step];
                const int a = start + j;
                const int b = a + half;
                const int64_t tr = (re[b] * c + im[b] * s) >> 30;
                const int64_t ti = (im[b] * c - re[b] * s) >> 30;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

int32_t Level(int64_t re, int64_t im)
{
    // Takes off, with rounding, the factor 64 that the samples were given on loading.
    re = (re + 32) >> 6;
    im = (im + 32) >> 6;
    if (re == 0 && im == 0)
        return 0;
    const uint64_t power = static_cast<uint64_t>(re * re) + static_cast<uint64_t>(im * im);
    // The reference is 32767 squared, which reads 178 on this scale. A power of 2^40 reads 240 and
    // so gives level 62; anything at or below the reference gives 0.
    const int64_t level = TmxSpectrumDecibels(power) - TmxSpectrumDecibels(0x3FFF0001u);
    return level < 0 ? 0 : (level > 100 ? 100 : static_cast<int32_t>(level));
}

}  // namespace

int64_t TmxSpectrumDecibels(uint64_t x)
{
    if (x == 0)
        return 0;
    // n is the bit length of x, and m the bits below the leading one as a 12-bit fraction,
    // 0..4095. Zero has to be turned away first because __builtin_clzll is undefined for it.
    const int n = 64 - __builtin_clzll(x);
    const uint64_t rest = x - (uint64_t(1) << (n - 1));
    const int64_t m = static_cast<int64_t>(n > 13 ? rest >> (n - 13) : rest << (13 - n));
    // Four terms of the series for ln(1 + m/4096), times 12 and scaled by 2^48. The return line
    // converts that to decibels and adds about 6.02 for each doubling: x = 8 has m = 0 and n = 4,
    // giving 18.
    const int64_t t =
        192 * (int64_t(1) << 32) * m - 100663296LL * m * m + 16384LL * m * m * m - 3LL * m * m * m * m;
    return (((t >> 48) * 23720) >> 15) + ((static_cast<int64_t>(n - 1) * 197280) >> 15);
}

TmxSpectrumState* TmxSpectrumCreate()
{
    return static_cast<TmxSpectrumState*>(TmxMallocZero(sizeof(TmxSpectrumState)));
}

void TmxSpectrumDestroy(TmxSpectrumState* state)
{
    TmxFreeSafe(&state);
}

int TmxSpectrumSet(TmxSpectrumState* state, int enabled, int mode)
{
    if (!state)
        return -1;
    // The mode is stored unchecked; a value other than 0 or 1 makes TmxSpectrumCompute fail once
    // the analyser is enabled.
    state->enabled = enabled;
    state->mode = mode;
    return 0;
}

int TmxSpectrumCompute(TmxSpectrumState* state, const int16_t* samples, int32_t frames, int32_t channels,
                       const TmxSpectrumRequest* request, const int32_t* bins)
{
    if (!state || !samples || frames <= 0 || (channels != 1 && channels != 2) || !request)
        return -1;
    if (!state->enabled)
        return 0;
    if (state->mode == 1)
        return 0;
    if (state->mode != 0)
        return -1;
    // A count of 0 asks for nothing: nothing is written (the output has no room).
    int32_t count = request->count;
    if (count <= 0 || !request->levels || !bins)
        return 0;
    if (count > kTmxSpectrumBins)
        count = kTmxSpectrumBins;

    std::vector<int64_t> buffers(4 * kTmxSpectrumPoints, 0);
    int64_t* lre = buffers.data();
    int64_t* lim = lre + kTmxSpectrumPoints;
    int64_t* rre = lim + kTmxSpectrumPoints;
    int64_t* rim = rre + kTmxSpectrumPoints;
    for (unsigned i = 0; i < kTmxSpectrumPoints; ++i) {
        const int32_t frame = static_cast<int32_t>(Reverse11(i));
        // Positions past the end of a short block keep the buffer's zeros, as does the whole right
        // channel for mono, whose levels therefore come out as 0.
        if (frame >= frames)
            continue;
        lre[i] = int64_t(samples[frame * channels]) * 64;
        if (channels == 2)
            rre[i] = int64_t(samples[frame * channels + 1]) * 64;
    }
    Transform(lre, lim);
    Transform(rre, rim);
    for (int64_t* part : {lre, lim, rre, rim}) {
        // Bins 0 and 1024 have no mirror bin sharing their energy, so they come out twice as large
        // as the others for the same amplitude.
        part[0] >>= 1;
        part[kTmxSpectrumPoints / 2] >>= 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t k = bins[i];
        k = k < 0 ? 0 : (k > kTmxSpectrumBins - 1 ? kTmxSpectrumBins - 1 : k);
        request->levels[i] = Level(lre[k], lim[k]);
        // The right channel starts at the clamped count: a request for 2000 bins finds it at index
        // 1025.
        request->levels[count + i] = Level(rre[k], rim[k]);
    }
    return 0;
}
