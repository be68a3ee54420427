// The polyphase synthesis filter bank: a 32-point DCT (matrixing) of each time slot's subband
// samples into the slot's V values, kept for 16 slots, and the windowed sums over that history
// that give 32 PCM samples per slot.
#include "media/vidora/codecs/mpegaudio/MpaDct.h"
#include "media/vidora/codecs/mpegaudio/MpaInternal.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// D[i] x 65536: exact integers.
const int32_t kMpaWindow[512] = {
    0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,     -3,
    -4,     -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,    -13,    -14,
    -16,    -17,    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,    -41,    -45,    -49,
    -53,    -58,    -63,    -68,    -73,    -79,    -85,    -91,    -97,    -104,   -111,   -117,   -125,
    -132,   -139,   -147,   -154,   -161,   -169,   -176,   -183,   -190,   -196,   -202,   -208,   213,
    218,    222,    225,    227,    228,    228,    227,    224,    221,    215,    208,    200,    189,
    177,    163,    146,    127,    106,    83,     57,     29,     -2,     -36,    -72,    -111,   -153,
    -197,   -244,   -294,   -347,   -401,   -459,   -519,   -581,   -645,   -711,   -779,   -848,   -919,
    -991,   -1064,  -1137,  -1210,  -1283,  -1356,  -1428,  -1498,  -1567,  -1634,  -1698,  -1759,  -1817,
    -1870,  -1919,  -1962,  -2001,  -2032,  -2057,  -2075,  -2085,  -2087,  -2080,  -2063,  2037,   2000,
    1952,   1893,   1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,    794,    605,    402,
    185,    -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,  -3004,  -3351,
    -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,  -7910,
    -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,  -9966,  -9935,
    -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,  6574,   5959,   5288,
    4561,   3776,   2935,   2037,   1082,   70,     -998,   -2122,  -3300,  -4533,  -5818,  -7154,  -8540,
    -9975,  -11455, -12980, -14548, -16155, -17799, -19478, -21189, -22929, -24694, -26482, -28289, -30112,
    -31947, -33791, -35640, -37489, -39336, -41176, -43006, -44821, -46617, -48390, -50137, -51853, -53534,
    -55178, -56778, -58333, -59838, -61289, -62684, -64019, -65290, -66494, -67629, -68692, -69679, -70590,
    -71420, -72169, -72835, -73415, -73908, -74313, -74630, -74856, -74992, 75038,  74992,  74856,  74630,
    74313,  73908,  73415,  72835,  72169,  71420,  70590,  69679,  68692,  67629,  66494,  65290,  64019,
    62684,  61289,  59838,  58333,  56778,  55178,  53534,  51853,  50137,  48390,  46617,  44821,  43006,
    41176,  39336,  37489,  35640,  33791,  31947,  30112,  28289,  26482,  24694,  22929,  21189,  19478,
    17799,  16155,  14548,  12980,  11455,  9975,   8540,   7154,   5818,   4533,   3300,   2122,   998,
    -70,    -1082,  -2037,  -2935,  -3776,  -4561,  -5288,  -5959,  6574,   7134,   7640,   8092,   8492,
    8840,   9139,   9389,   9592,   9750,   9863,   9935,   9966,   9959,   9916,   9838,   9727,   9585,
    9416,   9219,   8998,   8755,   8491,   8209,   7910,   7597,   7271,   6935,   6589,   6237,   5879,
    5517,   5153,   4788,   4425,   4063,   3705,   3351,   3004,   2663,   2330,   2006,   1692,   1388,
    1095,   814,    545,    288,    45,     -185,   -402,   -605,   -794,   -970,   -1131,  -1280,  -1414,
    -1535,  -1644,  -1739,  -1822,  -1893,  -1952,  -2000,  2037,   2063,   2080,   2087,   2085,   2075,
    2057,   2032,   2001,   1962,   1919,   1870,   1817,   1759,   1698,   1634,   1567,   1498,   1428,
    1356,   1283,   1210,   1137,   1064,   991,    919,    848,    779,    711,    645,    581,    519,
    459,    401,    347,    294,    244,    197,    153,    111,    72,     36,     2,      -29,    -57,
    -83,    -106,   -127,   -146,   -163,   -177,   -189,   -200,   -208,   -215,   -221,   -224,   -227,
    -228,   -228,   -227,   -225,   -222,   -218,   213,    208,    202,    196,    190,    183,    176,
    169,    161,    154,    147,    139,    132,    125,    117,    111,    104,    97,     91,     85,
    79,     73,     68,     63,     58,     53,     49,     45,     41,     38,     35,     31,     29,
    26,     24,     21,     19,     17,     16,     14,     13,     11,     10,     9,      8,      7,
    7,      6,      5,      5,      4,      4,      3,      3,      2,      2,      2,      2,      1,
    1,      1,      1,      1,      1,
};

namespace {

MpaSplitFactors MakeSplitFactors()
{
    MpaSplitFactors s{};
    int64_t* rows[5] = {s.f32, s.f16, s.f8, s.f4, s.f2};
    for (int level = 0, n = 32; n >= 2; ++level, n /= 2) {
        for (int k = 0; k < n / 2; ++k)
            rows[level][k] =
                std::llround(std::ldexp(1.0, 31) / (2.0 * std::cos((2 * k + 1) * M_PI / (2.0 * n))));
    }
    return s;
}

}  // namespace

const MpaSplitFactors kMpaSplitFactors = MakeSplitFactors();

namespace {

inline int32_t Saturate32(int64_t v)
{
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(v);
}

// The window coefficients in the order the window kernel reads the history, signs folded in: for
// output j, the coefficients of the eight even slot ages (the slot's V[j], or -V[32 - j]) and of
// the eight odd ones (V[32 + j], from the stored -V[33..48], or for j = 0 V[32] = -V[0]), the
// oldest first.
struct WindowRows
{
    int32_t even[32][8];
    int32_t odd[32][8];
};

WindowRows MakeWindowRows()
{
    WindowRows w{};
    for (int k = 0; k < 8; ++k) {
        const int m = 7 - k;  // ages 2m and 2m + 1
        w.even[0][k] = kMpaWindow[64 * m];
        w.odd[0][k] = -kMpaWindow[64 * m + 32];
        for (int j = 1; j < 16; ++j) {
            w.even[j][k] = kMpaWindow[64 * m + j];
            w.odd[j][k] = -kMpaWindow[64 * m + 32 + j];
        }
        w.even[16][k] = 0;  // V[16] is always 0
        w.odd[16][k] = -kMpaWindow[64 * m + 48];
        for (int j = 17; j < 32; ++j) {
            w.even[j][k] = -kMpaWindow[64 * m + j];      // V[j] = -V[32 - j]
            w.odd[j][k] = -kMpaWindow[64 * m + 32 + j];  // V[32 + j] = V[64 - j]
        }
    }
    return w;
}

const WindowRows g_window = MakeWindowRows();

// Where value i of a half (0: V[0..15], 1: -V[33..48]) of the slots of `parity` lies.
inline int HistoryRow(int half, int i, int parity)
{
    return ((half * 16 + i) * 2 + parity) * 16;
}

inline int64_t Dot8(const int32_t* v, const int32_t* c)
{
    int64_t sum = 0;
    for (int k = 0; k < 8; ++k)
        sum += int64_t(v[k]) * c[k];
    return sum;
}

inline int16_t Pcm(int64_t acc)
{
    const int64_t v = (acc + (int64_t(1) << 28)) >> 29;
    return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace

namespace {

// Inlined where it is used, so that the stride is a constant there.
__attribute__((always_inline)) inline void FileValues(const int32_t* x, int stride, int32_t* history,
                                                      int ring)
{
    // V[i] = X[16 + i] for i = 0..15; V[33 + i] = -X[15 - i].
    const int parity = ring & 1;
    const int pair = ring >> 1;
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        int32_t* a = history + HistoryRow(0, i, parity);
        int32_t* b = history + HistoryRow(1, i, parity);
        a[pair] = a[pair + 8] = x[(16 + i) * stride];
        b[pair] = b[pair + 8] = x[(15 - i) * stride];
    }
}

}  // namespace

void MpaFileValues(const int32_t* x, int stride, int32_t* history, int ring)
{
    FileValues(x, stride, history, ring);
}

void MpaMatrix32(const int32_t* subbands, int32_t* history, int ring)
{
    int64_t x[32];
#pragma GCC unroll 32
    for (int k = 0; k < 32; ++k)
        x[k] = subbands[k];
    Dct<32>(x);
    int32_t values[32];
#pragma GCC unroll 32
    for (int k = 0; k < 32; ++k)
        values[k] = Saturate32(x[k]);
    FileValues(values, 1, history, ring);
}

namespace {

// Outputs j and 32 - j from the eight even-age values `e` and the eight odd-age values `o`.
inline void PairPlain(const int32_t* e, const int32_t* o, int j, int64_t* acc, int64_t* mirror)
{
    const WindowRows& w = g_window;
    int64_t a = 0;
    int64_t m = 0;
    for (int k = 0; k < 8; ++k) {
        const int64_t ev = e[k];
        const int64_t ov = o[k];
        a += ev * w.even[j][k] + ov * w.odd[j][k];
        m += ev * w.even[32 - j][k] + ov * w.odd[32 - j][k];
    }
    *acc = a;
    *mirror = m;
}

#if defined(__SSE2__)
// The same sums with SSE2's unsigned 32 x 32 -> 64 products: values and coefficients are biased
// to unsigned (u = v + 2^31, c' = c + 2^17), and the bias terms taken off again:
// sum v c = sum u c' - 2^17 sum u - 2^31 sum c' + 16 x 2^48, exact modulo 2^64.
struct BiasedRows
{
    // Per output, per block of four values (even 0..3, even 4..7, odd 0..3, odd 4..7), the
    // coefficients of values 0 and 2, then of 1 and 3, in the low halves of 64-bit lanes.
    alignas(16) uint32_t c[32][4][2][4];
    uint64_t k[32];  // 16 x 2^48 - 2^31 sum c'
};

BiasedRows MakeBiasedRows()
{
    BiasedRows b{};
    for (int j = 0; j < 32; ++j) {
        uint64_t sum = 0;
        for (int block = 0; block < 4; ++block) {
            const int32_t* row = block < 2 ? g_window.even[j] + 4 * block : g_window.odd[j] + 4 * (block - 2);
            for (int i = 0; i < 4; ++i) {
                const uint32_t biased = static_cast<uint32_t>(row[i] + (1 << 17));
                b.c[j][block][i & 1][(i >> 1) * 2] = biased;
                sum += biased;
            }
        }
        b.k[j] = (uint64_t(16) << 48) - (sum << 31);
    }
    return b;
}

const BiasedRows g_biased = MakeBiasedRows();

inline uint64_t Lanes(__m128i v)
{
    return uint64_t(_mm_cvtsi128_si64(v)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

inline void PairSse2(const int32_t* e, const int32_t* o, int j, int64_t* acc, int64_t* mirror)
{
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    const __m128i d[4] = {_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e)), flip),
                          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 4)), flip),
                          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o)), flip),
                          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o + 4)), flip)};
    const auto* cj = reinterpret_cast<const __m128i*>(g_biased.c[j]);
    const auto* cm = reinterpret_cast<const __m128i*>(g_biased.c[32 - j]);
    __m128i sa = _mm_setzero_si128();
    __m128i sm = _mm_setzero_si128();
    __m128i su = _mm_setzero_si128();
    for (int block = 0; block < 4; ++block) {
        const __m128i low = d[block];
        const __m128i high = _mm_srli_epi64(d[block], 32);
        sa = _mm_add_epi64(
            sa, _mm_add_epi64(_mm_mul_epu32(low, cj[2 * block]), _mm_mul_epu32(high, cj[2 * block + 1])));
        sm = _mm_add_epi64(
            sm, _mm_add_epi64(_mm_mul_epu32(low, cm[2 * block]), _mm_mul_epu32(high, cm[2 * block + 1])));
        su = _mm_add_epi64(su, _mm_add_epi64(_mm_and_si128(low, _mm_set_epi32(0, -1, 0, -1)), high));
    }
    const uint64_t sumU = Lanes(su) << 17;
    *acc = static_cast<int64_t>(Lanes(sa) - sumU + g_biased.k[j]);
    *mirror = static_cast<int64_t>(Lanes(sm) - sumU + g_biased.k[32 - j]);
}
#endif

#if defined(__x86_64__)
// The window coefficients for AVX2's signed 32 x 32 -> 64 products, which read the low half of
// each 64-bit lane: eight history values loaded as four lanes give values 0, 2, 4, 6 there, and
// 1, 3, 5, 7 after a shift by 32. Per output, the even-age and odd-age coefficients in that order.
struct Avx2Rows
{
    alignas(32) int64_t even[33][2][4];
    alignas(32) int64_t odd[33][2][4];
};

Avx2Rows MakeAvx2Rows()
{
    Avx2Rows r{};
    for (int j = 0; j <= 32; ++j) {
        for (int l = 0; l < 4; ++l) {
            for (int half = 0; half < 2; ++half) {
                const int k = 2 * l + half;
                r.even[j][half][l] = j < 32 ? g_window.even[j][k] : 0;
                r.odd[j][half][l] = j < 32 ? g_window.odd[j][k] : 0;
            }
        }
    }
    return r;
}

const Avx2Rows g_avx2 = MakeAvx2Rows();

// The four 64-bit partial sums of eight values times the coefficients `c` (two blocks of four).
__attribute__((target("avx2"))) inline __m256i Dot8Avx2(const int32_t* v, const int64_t (*c)[4])
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    const __m256i c0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(c[0]));
    const __m256i c1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(c[1]));
    return _mm256_add_epi64(_mm256_mul_epi32(x, c0), _mm256_mul_epi32(_mm256_srli_epi64(x, 32), c1));
}

#endif

template <void (*Pair)(const int32_t*, const int32_t*, int, int64_t*, int64_t*)>
inline void Window(const int32_t* history, int ring, int16_t* out, int channelShift)
{
    // The eight slots of the ring's parity (even ages) are the run after `pair` in their rows;
    // those of the other parity (odd ages) start one later when that parity is the older one.
    const int parity = ring & 1;
    const int pair = ring >> 1;
    const int evenAt = pair + 1;
    const int oddAt = pair + parity;
    const WindowRows& w = g_window;
    out[0] = Pcm(Dot8(history + HistoryRow(0, 0, parity) + evenAt, w.even[0]) +
                 Dot8(history + HistoryRow(0, 0, parity ^ 1) + oddAt, w.odd[0]));
    for (int j = 1; j < 16; ++j) {
        // Output 32 - j reads the same two values: V[32 - j] = -V[j] and V[64 - j] = V[32 + j].
        int64_t acc;
        int64_t mirror;
        Pair(history + HistoryRow(0, j, parity) + evenAt, history + HistoryRow(1, j - 1, parity ^ 1) + oddAt,
             j, &acc, &mirror);
        out[j << channelShift] = Pcm(acc);
        out[(32 - j) << channelShift] = Pcm(mirror);
    }
    out[16 << channelShift] = Pcm(Dot8(history + HistoryRow(1, 15, parity ^ 1) + oddAt, w.odd[16]));
}

}  // namespace

void MpaWindow32Plain(const int32_t* history, int ring, int16_t* out, int channelShift)
{
    Window<&PairPlain>(history, ring, out, channelShift);
}

void MpaWindow32(const int32_t* history, int ring, int16_t* out, int channelShift)
{
#if defined(__SSE2__)
    Window<&PairSse2>(history, ring, out, channelShift);
#else
    Window<&PairPlain>(history, ring, out, channelShift);
#endif
}

#if defined(__x86_64__)
namespace {

// The sums of the lanes of a, b, c and d, in that order.
__attribute__((target("avx2"))) inline __m256i Sum4Avx2(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i ab = _mm256_add_epi64(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    const __m256i cd = _mm256_add_epi64(_mm256_unpacklo_epi64(c, d), _mm256_unpackhi_epi64(c, d));
    return _mm256_add_epi64(_mm256_permute2x128_si256(ab, cd, 0x20), _mm256_permute2x128_si256(ab, cd, 0x31));
}

// Pcm() of four sums as four 32-bit values: (v + 2^28) >> 29 as a logical shift of the
// sign-flipped value (the sums stay below 2^52, so the results fit in 32 bits); the clamp to 16
// bits comes with the packing.
__attribute__((target("avx2"))) inline __m128i Pcm4Avx2(__m256i v)
{
    const __m256i biased = _mm256_add_epi64(v, _mm256_set1_epi64x((int64_t(1) << 28) + INT64_MIN));
    const __m256i shifted =
        _mm256_sub_epi64(_mm256_srli_epi64(biased, 29), _mm256_set1_epi64x(int64_t(1) << 34));
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(shifted, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

}  // namespace

__attribute__((target("avx2"))) void MpaWindow32Avx2(const int32_t* history, int ring, int16_t* out,
                                                     int channelShift)
{
    const int parity = ring & 1;
    const int pair = ring >> 1;
    const int evenAt = pair + 1;
    const int oddAt = pair + parity;
    const Avx2Rows& w = g_avx2;
    // The four partial sums of every output, then the outputs eight at a time.
    __m256i part[32];
    part[0] = _mm256_add_epi64(Dot8Avx2(history + HistoryRow(0, 0, parity) + evenAt, w.even[0]),
                               Dot8Avx2(history + HistoryRow(0, 0, parity ^ 1) + oddAt, w.odd[0]));
    part[16] = Dot8Avx2(history + HistoryRow(1, 15, parity ^ 1) + oddAt, w.odd[16]);
    for (int j = 1; j < 16; ++j) {
        // Output 32 - j reads the same two runs as output j.
        const int32_t* e = history + HistoryRow(0, j, parity) + evenAt;
        const int32_t* o = history + HistoryRow(1, j - 1, parity ^ 1) + oddAt;
        part[j] = _mm256_add_epi64(Dot8Avx2(e, w.even[j]), Dot8Avx2(o, w.odd[j]));
        part[32 - j] = _mm256_add_epi64(Dot8Avx2(e, w.even[32 - j]), Dot8Avx2(o, w.odd[32 - j]));
    }
    for (int j = 0; j < 32; j += 8) {
        const __m128i low = Pcm4Avx2(Sum4Avx2(part[j], part[j + 1], part[j + 2], part[j + 3]));
        const __m128i high = Pcm4Avx2(Sum4Avx2(part[j + 4], part[j + 5], part[j + 6], part[j + 7]));
        const __m128i pcm = _mm_packs_epi32(low, high);
        if (channelShift == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), pcm);
        } else {
            // Every second sample, the other channel's samples between them kept. The slot's last
            // four go one by one: a whole block there would reach one sample past the second
            // channel's last.
            auto* at = reinterpret_cast<__m128i*>(out + 2 * j);
            _mm_storeu_si128(at, _mm_blend_epi16(_mm_loadu_si128(at), _mm_unpacklo_epi16(pcm, pcm), 0x55));
            if (j < 24) {
                _mm_storeu_si128(
                    at + 1, _mm_blend_epi16(_mm_loadu_si128(at + 1), _mm_unpackhi_epi16(pcm, pcm), 0x55));
            } else {
                out[2 * j + 8] = static_cast<int16_t>(_mm_extract_epi16(pcm, 4));
                out[2 * j + 10] = static_cast<int16_t>(_mm_extract_epi16(pcm, 5));
                out[2 * j + 12] = static_cast<int16_t>(_mm_extract_epi16(pcm, 6));
                out[2 * j + 14] = static_cast<int16_t>(_mm_extract_epi16(pcm, 7));
            }
        }
    }
}

bool MpaHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#else
void MpaWindow32Avx2(const int32_t* history, int ring, int16_t* out, int channelShift)
{
    Window<&PairPlain>(history, ring, out, channelShift);
}

bool MpaHasAvx2()
{
    return false;
}
#endif

void MpaSynthesize(MpaCodec* codec, MpaDecoder* decoder, int slots, int channels, int16_t* out)
{
    const int shift = channels == 2 ? 1 : 0;
    for (int ch = 0; ch < channels; ++ch) {
        int32_t* history = decoder->synthesis[ch];
        int16_t* at = out + ch;
        for (int t = 0; t < slots;) {
            if (codec->matrix4 && slots - t >= 4) {
                // Four slots matrixed together; each is filed just before its window, which
                // still reads the slot fifteen before it where the next one goes.
                int32_t values[32][4];
                codec->matrix4(decoder->subband[ch] + t, values);
                for (int s = 0; s < 4; ++s, ++t) {
                    const int ring = (2 * decoder->phase + t) & 15;
                    FileValues(&values[0][s], 4, history, ring);
                    codec->window(history, ring, at, shift);
                    at += 32 * channels;
                }
                continue;
            }
            const int ring = (2 * decoder->phase + t) & 15;
            codec->matrix(decoder->subband[ch][t], history, ring);
            codec->window(history, ring, at, shift);
            at += 32 * channels;
            ++t;
        }
    }
    decoder->phase = (decoder->phase + slots / 2) & 7;
}
