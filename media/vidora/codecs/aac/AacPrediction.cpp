#include "media/vidora/codecs/aac/AacPrediction.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/aac/AacChannelStream.h"
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacKernels.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Single-precision products and sums of two floats are the exact values rounded once, as the
// steps ask; the updates, which add two exact products, are summed in double precision first.
inline void PredictOne(AacPredictorState* s, double* value, int update)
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

#if defined(__SSE2__)

// Two lines at once, lane by lane the steps of PredictOne: every conversion, product and sum is
// the same IEEE operation as in the scalar form, so states and values come out bit for bit the
// same. Single-precision values of the two lines sit in lanes 0 and 1 of a float vector (the
// second-stage values of the lattice in lanes 2 and 3), double-precision ones in double vectors.

static_assert(sizeof(AacPredictorState) == 16, "two states are two 16-byte vectors");

// Single() on four lanes, from two double vectors: beyond the float range the infinity of the
// sign (just past it the conversion alone would round to the largest float).
inline __m128 Single4(__m128d lo, __m128d hi)
{
    const __m128d abs = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d max = _mm_set1_pd(double(FLT_MAX));
    const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
    const __m128 over =
        _mm_shuffle_ps(_mm_castpd_ps(_mm_cmpgt_pd(_mm_and_pd(lo, abs), max)),
                       _mm_castpd_ps(_mm_cmpgt_pd(_mm_and_pd(hi, abs), max)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 infinity = _mm_or_ps(_mm_and_ps(f, _mm_set1_ps(-0.0f)), _mm_set1_ps(INFINITY));
    return _mm_or_ps(_mm_andnot_ps(over, f), _mm_and_ps(over, infinity));
}

inline __m128d Wide(__m128 f)
{
    return _mm_cvtps_pd(f);
}

inline __m128d WideHigh(__m128 f)
{
    return _mm_cvtps_pd(_mm_movehl_ps(f, f));
}

// The exponent part of Coefficient() by a variance's upper half >> 7: 2^-(k+1) for 128 + k, 0
// where the variance is below 2.0 or negative (the halves from 0x8000 up).
struct Powers
{
    float values[512];
};

Powers MakePowers()
{
    Powers p{};
    for (int e = 128; e < 256; ++e)
        p.values[e] = kReciprocals.values[e];
    return p;
}

const Powers kPowers = MakePowers();

// Coefficient() of the four lattice stages of two lines: cor holds the values [first a, first b,
// second a, second b].
inline __m128 Coefficients(__m128 cor, const AacPredictorState* a, const AacPredictorState* b)
{
    const float* r = kReciprocals.values;
    const float* powers = kPowers.values;
    const uint32_t v0 = a->var0, v1 = b->var0, v2 = a->var1, v3 = b->var1;
    const __m128 m = _mm_setr_ps(r[v0 & 0x7F], r[v1 & 0x7F], r[v2 & 0x7F], r[v3 & 0x7F]);
    const __m128 p = _mm_setr_ps(powers[v0 >> 7], powers[v1 >> 7], powers[v2 >> 7], powers[v3 >> 7]);
    const __m128 k =
        _mm_mul_ps(Single4(_mm_mul_pd(Wide(cor), Wide(m)), _mm_mul_pd(WideHigh(cor), WideHigh(m))), p);
    // A variance below 2.0 gives 0, whatever the correlation (even an infinite one): the
    // reciprocal powers themselves are never 0.
    return _mm_and_ps(_mm_cmpneq_ps(p, _mm_setzero_ps()), k);
}

void PredictPair(AacPredictorState* s, double* value, int update)
{
    AacPredictorState* a = s;
    AacPredictorState* b = s + 1;
    // The six halves of each state as the floats they stand for, by field across the two lines.
    const __m128i zero = _mm_setzero_si128();
    const __m128i sa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i sb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i aLow = _mm_unpacklo_epi16(zero, sa), bLow = _mm_unpacklo_epi16(zero, sb);
    const __m128i aHigh = _mm_unpackhi_epi16(zero, sa), bHigh = _mm_unpackhi_epi16(zero, sb);
    const __m128 cor = _mm_castsi128_ps(_mm_unpacklo_epi32(aLow, bLow));  // cor0 a b, cor1 a b
    const __m128 var = _mm_castsi128_ps(_mm_unpackhi_epi32(aLow, bLow));  // var0 a b, var1 a b
    const __m128 r = _mm_castsi128_ps(_mm_unpacklo_epi32(aHigh, bHigh));  // r0 a b, r1 a b
    const __m128 k = Coefficients(cor, a, b);                             // k1 a b, k2 a b
    const __m128 kr = _mm_mul_ps(k, r);                                   // d a b, k2 r1 a b
    const __m128 d = kr;
    __m128d e0 = _mm_loadu_pd(value);
    if (update) {
        const __m128i sum = _mm_castps_si128(_mm_add_ps(_mm_movehl_ps(kr, kr), d));
        const __m128i rounded =
            _mm_and_si128(_mm_add_epi32(sum, _mm_set1_epi32(0x8000)), _mm_set1_epi32(int32_t(0xFFFF0000u)));
        e0 = _mm_add_pd(e0, Wide(_mm_castsi128_ps(rounded)));
        if (++a->counter >= 240)
            a->counter = 0;
        if (++b->counter >= 240)
            b->counter = 0;
    }
    const __m128 e0f = Single4(e0, e0);
    const __m128 e1 = _mm_sub_ps(e0f, d);
    const __m128d alpha = _mm_set1_pd(kAlpha), half = _mm_set1_pd(0.5), ka = _mm_set1_pd(kA);
    const __m128d r0 = Wide(r), r1 = WideHigh(r), e0d = Wide(e0f), e1d = Wide(e1);
    const __m128 cors = Single4(_mm_add_pd(_mm_mul_pd(alpha, Wide(cor)), _mm_mul_pd(r0, e0d)),
                                _mm_add_pd(_mm_mul_pd(alpha, WideHigh(cor)), _mm_mul_pd(r1, e1d)));
    const __m128 vars =
        Single4(_mm_add_pd(_mm_mul_pd(alpha, Wide(var)),
                           _mm_mul_pd(half, _mm_add_pd(_mm_mul_pd(r0, r0), _mm_mul_pd(e0d, e0d)))),
                _mm_add_pd(_mm_mul_pd(alpha, WideHigh(var)),
                           _mm_mul_pd(half, _mm_add_pd(_mm_mul_pd(r1, r1), _mm_mul_pd(e1d, e1d)))));
    // r0 from e0, r1 from r0 - k1 e0.
    const __m128 rs = Single4(_mm_mul_pd(ka, e0d), _mm_mul_pd(ka, _mm_sub_pd(r0, _mm_mul_pd(Wide(k), e0d))));
    // Back to upper halves, in the states' order: the arithmetic shift keeps each half within
    // the 16-bit range, so the pack does not saturate.
    const __m128i fields = _mm_packs_epi32(_mm_srai_epi32(_mm_castps_si128(cors), 16),
                                           _mm_srai_epi32(_mm_castps_si128(vars), 16));
    const __m128i lags = _mm_packs_epi32(_mm_srai_epi32(_mm_castps_si128(rs), 16), zero);
    // fields: cor0 a b, cor1 a b, var0 a b, var1 a b; lags: r0 a b, r1 a b. Even halves are a's.
    const __m128i split = _mm_shuffle_epi32(
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(fields, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0)),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i lagSplit = _mm_shufflelo_epi16(lags, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a), split);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b), _mm_unpackhi_epi64(split, split));
    const uint32_t lagBits = static_cast<uint32_t>(_mm_cvtsi128_si32(lagSplit));
    const uint32_t lagBitsB =
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(lagSplit, _MM_SHUFFLE(1, 1, 1, 1))));
    a->r0 = static_cast<uint16_t>(lagBits);
    a->r1 = static_cast<uint16_t>(lagBits >> 16);
    b->r0 = static_cast<uint16_t>(lagBitsB);
    b->r1 = static_cast<uint16_t>(lagBitsB >> 16);
    _mm_storeu_pd(value, e0);
}

#endif

// n neighbouring lines of one band, predicted (`update`) or not.
void PredictRun(AacPredictorState* s, double* x, int n, int update)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2)
        PredictPair(s + i, x + i, update);
#endif
    for (; i < n; ++i)
        PredictOne(s + i, x + i, update);
}

}  // namespace

void AacPredictLine(AacPredictorState* s, double* value, int update)
{
    PredictOne(s, value, update);
}

void AacPredictStream(AacChannelStream* s, const AacKernelSet* /*kernels*/, const AacStreamInfo* info,
                      bool intensity)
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
        const int start = info->longBandOffsets[b];
        const int end = info->longBandOffsets[b + 1] < lines ? info->longBandOffsets[b + 1] : lines;
        if (used[b] == 2) {
            // A noise band: its predictors learn from zeros, its lines are left alone.
            for (int i = start; i < end; ++i) {
                double zero = 0.0;
                PredictOne(&states[i], &zero, 0);
            }
        } else if (end > start) {
            PredictRun(&states[start], &x[start], end - start, used[b]);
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
