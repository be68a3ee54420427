/*
 * Applies an overall gain and ten band filters to 16-bit PCM in place, in fixed-point arithmetic.
 * TmxEqSet turns clamped settings into flags, a Q28 gain and Q30 band coefficients, using tables
 * built on first use; TmxEqProcess works from those in a 64-bit buffer at 1024 times the sample
 * scale. Each channel's history carries the filters from one block to the next, so blocks must
 * arrive in stream order. Processing can itself lower the stored gain, which then holds until
 * TmxEqSet is next called with `on` set.
 */
#include "media/vidora/Playback/TmxEqualizer.h"

#include "media/vidora/Common/TmxMemory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kClamp = 120;
constexpr int64_t kUnityGain = int64_t(1) << 28;

// Band constants (a, c2, c1) in Q30, an octave series from the lowest band up.
constexpr int32_t kBandConstants[kTmxEqBands][3] = {
    {1687574, -1070366677, 2144087249},  {3369842, -1067002139, 2140659089},
    {6718533, -1060304758, 2133708155},  {13352989, -1047035847, 2119432486},
    {26373862, -1020994101, 2089422945}, {51452051, -970837722, 2023862788},
    {97971565, -877798694, 1872845090},  {178023550, -717694724, 1508305527},
    {296039431, -481662962, 649801443},  {406958249, -259825325, -868067492},
};

// Setting v sits at index v + 120 of both tables, so a setting must pass through Clamp before it
// is used as an index.
struct Tables
{
    Tables()
    {
        for (int v = -kClamp; v <= kClamp; ++v) {
            // The linear gain less 1, in Q29: the share of the band's own signal to add. 60 (6 dB)
            // gives about 0.995, which roughly doubles the band's centre; -120 gives about -0.749,
            // which takes most of it away. The largest value, about 2.98, still fits 32 bits at
            // this scale.
            band[v + kClamp] =
                static_cast<int32_t>(std::llround(536870912.0 * (std::pow(10.0, v / 200.0) - 1.0)));
            gain[v + kClamp] = static_cast<int32_t>(std::llround(268435456.0 * std::pow(2.0, v / 100.0)));
        }
        // Three gain entries have fixed values, which the formula misses by up to 77 (below 2e-7).
        gain[10 + kClamp] = 287701950;
        gain[120 + kClamp] = 616702656;
        gain[-120 + kClamp] = 116843327;
    }
    int32_t band[2 * kClamp + 1];
    int32_t gain[2 * kClamp + 1];
};

const Tables& EqTables()
{
    static const Tables tables;
    return tables;
}

int32_t Clamp(int32_t v)
{
    return v < -kClamp ? -kClamp : (v > kClamp ? kClamp : v);
}

}  // namespace

struct TmxEqState
{
    uint32_t flags;
    int64_t gain;  // Q28
    int32_t coefficients[kTmxEqBands][3];
    int64_t* work;
    int32_t workCapacity;  // samples
    // Per channel: the last two raw input samples, then each band's last two outputs.
    int64_t history[2][2 + 2 * kTmxEqBands];
};

int32_t TmxEqBandFactor(int32_t value)
{
    return EqTables().band[Clamp(value) + kClamp];
}

int32_t TmxEqGainFactor(int32_t index)
{
    return EqTables().gain[Clamp(index) + kClamp];
}

TmxEqState* TmxEqCreate()
{
    auto* state = static_cast<TmxEqState*>(TmxMallocZero(sizeof(TmxEqState)));
    if (state)
        state->gain = kUnityGain;
    return state;
}

void TmxEqDestroy(TmxEqState* state)
{
    if (!state)
        return;
    // The work buffer hangs on the state, so it has to go first.
    TmxFreeSafe(&state->work);
    TmxFree(&state);
}

uint32_t TmxEqFlags(const TmxEqState* state)
{
    return state ? state->flags : 0;
}

int32_t TmxEqGain(const TmxEqState* state)
{
    return state ? static_cast<int32_t>(state->gain) : 0;
}

void TmxEqBand(const TmxEqState* state, int band, int32_t triple[3])
{
    // For a null state or a band out of range, `triple` keeps what the caller had in it.
    if (state && band >= 0 && band < kTmxEqBands)
        std::memcpy(triple, state->coefficients[band], sizeof(state->coefficients[band]));
}

int TmxEqSet(TmxEqState* state, int on, int32_t gainIndex, const int32_t bands[kTmxEqBands])
{
    if (!state)
        return -1;
    // Turning off clears the flags alone, which is enough for TmxEqProcess to return before it
    // touches a sample.
    if (!on) {
        state->flags = 0;
        return 0;
    }
    // Settings that are all 0 leave no flag set, so `on` then has the same effect on the samples
    // as off.
    uint32_t flags = 0;
    for (int j = 0; j < kTmxEqBands; ++j) {
        const int32_t v = bands ? Clamp(bands[j]) : 0;
        if (v != 0)
            flags |= 2;
        // Q29 times Q30, shifted by 29, leaves Q30; the added half rounds to nearest. A setting of
        // 0 gives an alpha of exactly 0, by which TmxEqProcess knows the band can be skipped.
        const int64_t alpha =
            (static_cast<int64_t>(TmxEqBandFactor(v)) * kBandConstants[j][0] + (int64_t(1) << 28)) >> 29;
        state->coefficients[j][0] = static_cast<int32_t>(alpha);
        state->coefficients[j][1] = kBandConstants[j][1];
        state->coefficients[j][2] = kBandConstants[j][2];
    }
    const int32_t g = Clamp(gainIndex);
    state->gain = TmxEqGainFactor(g);
    if (g != 0)
        flags |= 1;
    state->flags = flags;
    return 0;
}

int TmxEqProcess(TmxEqState* state, int16_t* samples, int32_t frames, int32_t channels)
{
    if (!state || !samples || frames <= 0 || (channels != 1 && channels != 2))
        return -1;
    if (state->flags == 0)
        return 0;
    const int64_t count = static_cast<int64_t>(frames) * channels;
    if (count > state->workCapacity) {
        // A size over the limit or a failed growth returns here, before any sample has been
        // changed.
        if (count > static_cast<int64_t>(kTmxMaxAlloc / 8) - 1)
            return -1;
        void* grown = TmxRealloc(state->work, static_cast<size_t>(count) * 8 + 4);
        if (!grown)
            return -1;
        state->work = static_cast<int64_t*>(grown);
        state->workCapacity = static_cast<int32_t>(count);
    }
    int64_t* s = state->work;
    const bool gainOn = state->flags & 1;
    // Both branches yield the sample times 1024, since a Q28 gain shifted by 18 keeps ten fraction
    // bits. At unity gain, 1000 becomes 1024000 either way.
    const auto scale = [&](int64_t x) { return gainOn ? (x * state->gain) >> 18 : x * 1024; };
    int64_t peak = 0;
    for (int ch = 0; ch < channels; ++ch) {
        int64_t* history = state->history[ch];
        // Input stage: d[n] = s[n] - s[n-2], the previous block's last two raw samples before it.
        int64_t raw2 = history[0];
        int64_t raw1 = history[1];
        for (int32_t n = 0; n < frames; ++n)
            s[n * channels + ch] = scale(samples[n * channels + ch]);
        // History keeps raw samples so that the two older inputs are scaled by the gain in force
        // now, like the new block's. Storing them scaled would put a false step into d whenever
        // the gain changes between blocks.
        int64_t s2 = scale(raw2);
        int64_t s1 = scale(raw1);
        if (state->flags & 2) {
            for (int j = 0; j < kTmxEqBands; ++j) {
                const int64_t alpha = state->coefficients[j][0];
                if (alpha == 0)
                    continue;
                const int64_t c2 = state->coefficients[j][1];
                const int64_t c1 = state->coefficients[j][2];
                int64_t y2 = history[2 + 2 * j];
                int64_t y1 = history[3 + 2 * j];
                int64_t in2 = s2;
                int64_t in1 = s1;
                for (int32_t n = 0; n < frames; ++n) {
                    // Every band sees the input stage's d, not the sum the earlier bands made.
                    const int64_t x = scale(samples[n * channels + ch]);
                    const int64_t d = x - in2;
                    in2 = in1;
                    in1 = x;
                    // A two-pole band filter: the coefficients are Q30, so the shift brings the
                    // sum back to the 1024-times scale.
                    const int64_t y = (alpha * d + c2 * y2 + c1 * y1) >> 30;
                    y2 = y1;
                    y1 = y;
                    s[n * channels + ch] += y;
                }
                history[2 + 2 * j] = y2;
                history[3 + 2 * j] = y1;
            }
        }
        // The raw tail must be saved before the last loop overwrites `samples`. A one-frame block
        // supplies just one new sample, so the previous newest moves down to become the older one.
        if (frames >= 2) {
            raw2 = samples[(frames - 2) * channels + ch];
            raw1 = samples[(frames - 1) * channels + ch];
        } else {
            raw2 = raw1;
            raw1 = samples[ch];
        }
        history[0] = raw2;
        history[1] = raw1;
        for (int32_t n = 0; n < frames; ++n) {
            const int64_t v = std::llabs(s[n * channels + ch]);
            if (v > peak)
                peak = v;
        }
    }
    if (peak >= 0x4000400) {
        // Far beyond full scale: the block and the gain for later blocks come down together.
        const int64_t k = (int64_t(1) << 56) / peak;
        for (int64_t i = 0; i < count; ++i)
            s[i] = (s[i] * k) >> 30;
        state->gain = (state->gain * k) >> 30;
        // With bands alone in use the gain bit is clear and the stored gain is ignored; setting it
        // makes the lowered gain count from the next block on.
        if (state->gain != kUnityGain)
            state->flags |= 1;
    }
    for (int64_t i = 0; i < count; ++i) {
        const int64_t v = s[i];
        const int64_t sign = v < 0 ? -1 : 0;
        // The shift by 25 leaves only the sign just when v / 1024 fits 16 bits. 40000 is held as
        // 40960000, above 2^25 = 33554432, and so becomes 32767.
        samples[i] = (v >> 25) == sign ? static_cast<int16_t>(v >> 10) : (v < 0 ? -32768 : 32767);
    }
    return 0;
}
