// The synthesis' matrixing of four time slots at once with AVX2: the same 32-point DCT as the
// single-slot kernel, each slot in its own 64-bit lane, so that the sums and the Q31 products
// are those of the single-slot kernel exactly. This file is compiled apart from the others: all
// it defines is for AVX2, and the DCT's shared template takes that target here alone.
#include "media/vidora/codecs/mpegaudio/MpaInternal.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "media/vidora/codecs/mpegaudio/MpaDct.h"

namespace {

// One value of each of four slots.
struct Lanes
{
    __m256i v;
};

inline Lanes operator+(Lanes a, Lanes b)
{
    return {_mm256_add_epi64(a.v, b.v)};
}

inline Lanes operator-(Lanes a, Lanes b)
{
    return {_mm256_sub_epi64(a.v, b.v)};
}

// (a x f) >> 31 as the 128-bit product gives it, for |a| < 2^59 and 0 <= f < 2^36, from 32 x 32
// -> 64 products: with a = ah 2^31 + al and f = fh 2^31 + fl (al, fl in [0, 2^31)),
// (a f) >> 31 = ah fh 2^31 + ah fl + al fh + ((al fl) >> 31) exactly. The low half of a's lane
// shifted right by 31 is ah, as ah fits in 32 bits.
inline Lanes Mul31(Lanes a, int64_t f)
{
    const __m256i low = _mm256_set1_epi64x(0x7FFFFFFF);
    const __m256i ah = _mm256_srli_epi64(a.v, 31);
    const __m256i al = _mm256_and_si256(a.v, low);
    const __m256i fh = _mm256_set1_epi64x(f >> 31);
    const __m256i fl = _mm256_set1_epi64x(f & 0x7FFFFFFF);
    const __m256i high = _mm256_slli_epi64(_mm256_mul_epi32(ah, fh), 31);
    const __m256i middle = _mm256_add_epi64(_mm256_mul_epi32(ah, fl), _mm256_mul_epi32(al, fh));
    const __m256i rest = _mm256_srli_epi64(_mm256_mul_epu32(al, fl), 31);
    return {_mm256_add_epi64(_mm256_add_epi64(high, middle), rest)};
}

// Lanes clamped to +-0x7FFFFFFF, their low halves packed into four 32-bit values.
inline __m128i Saturate(Lanes x)
{
    const __m256i high = _mm256_set1_epi64x(0x7FFFFFFF);
    const __m256i low = _mm256_set1_epi64x(-0x7FFFFFFF);
    __m256i v = _mm256_blendv_epi8(x.v, high, _mm256_cmpgt_epi64(x.v, high));
    v = _mm256_blendv_epi8(v, low, _mm256_cmpgt_epi64(low, v));
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

}  // namespace

void MpaMatrix32x4Avx2(const int32_t (*subbands)[32], int32_t (*x)[4])
{
    Lanes v[32];
    // Four values of each slot at a time, turned so that each value index has its four slots.
    for (int k = 0; k < 32; k += 4) {
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subbands[0] + k));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subbands[1] + k));
        const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subbands[2] + k));
        const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subbands[3] + k));
        const __m128i t0 = _mm_unpacklo_epi32(r0, r1);  // 0 of slots 0, 1; 1 of slots 0, 1
        const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
        const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
        const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
        v[k].v = _mm256_cvtepi32_epi64(_mm_unpacklo_epi64(t0, t1));
        v[k + 1].v = _mm256_cvtepi32_epi64(_mm_unpackhi_epi64(t0, t1));
        v[k + 2].v = _mm256_cvtepi32_epi64(_mm_unpacklo_epi64(t2, t3));
        v[k + 3].v = _mm256_cvtepi32_epi64(_mm_unpackhi_epi64(t2, t3));
    }
    Dct<32>(v);
    for (int n = 0; n < 32; ++n)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x[n]), Saturate(v[n]));
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

void MpaMatrix32x4Avx2(const int32_t (*subbands)[32], int32_t (*x)[4])
{
    // Not reached: the codec installs it only where the processor has AVX2.
    for (int s = 0; s < 4; ++s) {
        int32_t history[MPA_HISTORY_WORDS] = {};
        MpaMatrix32(subbands[s], history, 0);
        for (int i = 0; i < 16; ++i) {
            x[16 + i][s] = history[i * 2 * 16];
            x[15 - i][s] = history[(16 + i) * 2 * 16];
        }
    }
}

#endif
