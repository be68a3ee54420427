#include "media/vidora/codecs/aac/AacPrediction.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacKernels.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr double kAlpha = 0.90625;
constexpr double kA = 0.953125;
constexpr uint16_t kOne = 0x3F80;  // 1.0f
constexpr int kResetGroups = 30;

uint32_t BitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float FloatOf(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

float Expand(uint16_t half)
{
    return FloatOf(uint32_t(half) << 16);
}

// To single precision, rounding to nearest; beyond the float range the result is the infinity of
// its sign, as the hardware conversion gives, without relying on an out-of-range conversion.
float Single(double v)
{
    if (v > double(FLT_MAX))
        return INFINITY;
    if (v < -double(FLT_MAX))
        return -INFINITY;
    return static_cast<float>(v);
}

// The upper half, to nearest (ties away from zero in magnitude), as the float.
float RoundHalf(float f)
{
    return FloatOf((BitsOf(f) + 0x8000u) & 0xFFFF0000u);
}

uint16_t Store(double v)
{
    return static_cast<uint16_t>(BitsOf(Single(v)) >> 16);
}

struct Reciprocals
{
    float values[256];
};

// Entries 0..127: 0.953125 / (1 + i/128), the mantissa part; 128 + k: 2^-(k+1), the exponent part
// of a value 2^(k+1) x mantissa. Their product is A / VAR for VAR >= 2.
Reciprocals MakeReciprocals()
{
    Reciprocals r{};
    for (int i = 0; i < 128; ++i)
        r.values[i] = RoundHalf(static_cast<float>(kA / (1.0 + i / 128.0)));
    for (int k = 0; k < 128; ++k)
        r.values[128 + k] = std::ldexp(1.0f, -(k + 1));
    return r;
}

const Reciprocals kReciprocals = MakeReciprocals();

// The lattice coefficient COR / VAR x A, 0 while VAR is below 2.0 (or negative). The product of
// two floats is exact in double precision and the second factor is a power of two, so the float
// products give the single-precision rounding of the exact value.
inline float Coefficient(uint16_t cor, uint16_t var)
{
    const int exponent = static_cast<int16_t>(var) >> 7;
    if (exponent < 128)
        return 0.0f;
    return Single(double(Expand(cor)) * double(kReciprocals.values[var & 0x7F])) *
           kReciprocals.values[exponent];
}

}  // namespace

void AacResetPredictor(AacPredictorState* s)
{
    s->cor0 = s->cor1 = 0;
    s->var0 = s->var1 = kOne;
    s->r0 = s->r1 = 0;
    s->counter = 0;
}

AacPredictorState* AacCreatePredictors()
{
    auto* states =
        static_cast<AacPredictorState*>(TmxMallocz(kAacPredictorCount * sizeof(AacPredictorState)));
    if (states) {
        for (int i = 0; i < kAacPredictorCount; ++i)
            AacResetPredictor(&states[i]);
    }
    return states;
}

// Single-precision products and sums of two floats are the exact values rounded once, as the
// steps ask; the updates, which add two exact products, are summed in double precision first.
void AacPredictLine(AacPredictorState* s, double* value, int update)
{
    const float cor0 = Expand(s->cor0), cor1 = Expand(s->cor1);
    const float var0 = Expand(s->var0), var1 = Expand(s->var1);
    const float r0 = Expand(s->r0), r1 = Expand(s->r1);
    const float k1 = Coefficient(s->cor0, s->var0);
    const float d = k1 * r0;
    double e0 = *value;
    if (update) {
        const float k2 = Coefficient(s->cor1, s->var1);
        e0 += double(RoundHalf(k2 * r1 + d));
        if (++s->counter >= 240)
            s->counter = 0;
    }
    const float e0f = Single(e0);
    const float e1 = e0f - d;
    s->cor0 = Store(kAlpha * cor0 + double(r0) * e0f);
    s->var0 = Store(kAlpha * var0 + 0.5 * (double(r0) * r0 + double(e0f) * e0f));
    s->cor1 = Store(kAlpha * cor1 + double(r1) * e1);
    s->var1 = Store(kAlpha * var1 + 0.5 * (double(r1) * r1 + double(e1) * e1));
    s->r1 = Store(kA * (double(r0) - double(k1) * e0f));
    s->r0 = Store(kA * e0f);
    *value = e0;
}

void AacPredictStream(AacChannelStream* s, const AacKernelSet* k, const AacStreamInfo* info, bool intensity)
{
    AacPredictorState* states = s->predictorStates;
    if (!states || !s->spectrum || !info->longBandOffsets)
        return;
    const int lines = info->predictedLines < kAacPredictorCount ? info->predictedLines : kAacPredictorCount;
    const AacIcsInfo& ics = s->ics;
    if (ics.windowSequence == AAC_EIGHT_SHORT) {
        for (int i = 0; i < lines; ++i)
            AacResetPredictor(&states[i]);
        return;
    }
    int limit = info->predictedBands < info->numLongBands ? info->predictedBands : info->numLongBands;
    if (limit > 64)
        limit = 64;
    const AacMainPrediction* m = ics.mainPrediction;
    const bool withData = ics.predictorDataPresent && m;
    // Per band below the limit: 0 not predicted, 1 predicted, 2 a noise band (kept, not predicted).
    uint8_t used[64];
    uint8_t codebook[64];
    for (int b = 0; b < limit; ++b) {
        const bool coded = b < ics.maxSfb;
        codebook[b] = coded ? s->codebooks[b] : 0;
        used[b] = coded && withData ? (m->predictionUsed[b] ? 1 : 0) : 0;
        if ((s->sectionFlags & 1) && codebook[b] == 13)
            used[b] = 2;
        if (intensity && (s->sectionFlags & 2) && (codebook[b] == 14 || codebook[b] == 15))
            used[b] = 0;
    }
    double* x = s->spectrum;
    for (int b = 0; b < limit; ++b) {
        const int end = info->longBandOffsets[b + 1] < lines ? info->longBandOffsets[b + 1] : lines;
        for (int i = info->longBandOffsets[b]; i < end; ++i) {
            if (used[b] == 2) {
                double zero = 0.0;
                k->PredictLine(&states[i], &zero, 0);
            } else {
                k->PredictLine(&states[i], &x[i], used[b]);
            }
        }
    }
    if (withData && m->predictorReset) {
        // Group g resets lines g - 1, g - 1 + 30, ... whatever group the last reset named:
        // encoders may repeat a group or skip some, and a valid stream must decode the same way
        // the encoder predicted it. Group numbers outside 1..30 are not defined: every predictor
        // starts afresh.
        const int g = m->resetGroup;
        if (g >= 1 && g <= kResetGroups) {
            for (int i = g - 1; i < lines; i += kResetGroups)
                AacResetPredictor(&states[i]);
        } else {
            for (int i = 0; i < lines; ++i)
                AacResetPredictor(&states[i]);
        }
    }
    if (s->sectionFlags & 1) {
        for (int b = 0; b < limit; ++b) {
            if (codebook[b] != 13)
                continue;
            const int end = info->longBandOffsets[b + 1] < lines ? info->longBandOffsets[b + 1] : lines;
            for (int i = info->longBandOffsets[b]; i < end; ++i)
                AacResetPredictor(&states[i]);
        }
    }
}
