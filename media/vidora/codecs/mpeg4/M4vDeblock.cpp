#include "media/vidora/codecs/mpeg4/M4vDeblock.h"

#include <emmintrin.h>

#include <cstring>

const uint8_t kM4vChromaQuantiser[32] = {0,  1,  2,  3,  4,  5,  6,  6,  7,  8,  9,  9,  10, 10, 11, 11,
                                         12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15};

namespace {

// STRENGTH of quantiser 1 to 31 (H.263 table J.2).
const uint8_t kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                               7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

int32_t ClipSample(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

constexpr uint8_t kNotCoded = 16;

inline void Edge(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, int32_t s)
{
    const int32_t delta = (*a - 4 * *b + 4 * *c - *d) / 8;
    const int32_t magnitude = delta < 0 ? -delta : delta;
    int32_t d1 = delta;
    if (magnitude > 2 * s)
        d1 = 0;
    else if (magnitude > s)
        d1 = (delta < 0 ? -1 : 1) * (2 * s - magnitude);
    const int32_t limit = (d1 < 0 ? -d1 : d1) / 2;
    int32_t d2 = (*a - *d) / 4;
    d2 = d2 < -limit ? -limit : d2 > limit ? limit : d2;
    *b = uint8_t(ClipSample(*b + d1));
    *c = uint8_t(ClipSample(*c - d1));
    *a = uint8_t(*a - d2);
    *d = uint8_t(*d + d2);
}

// x / 2^k truncated toward zero, in 16-bit lanes.
template <int K>
inline __m128i DivideTruncated(__m128i x)
{
    return _mm_srai_epi16(
        _mm_add_epi16(x, _mm_and_si128(_mm_srai_epi16(x, 15), _mm_set1_epi16((1 << K) - 1))), K);
}

// Edge() on eight neighbouring columns at once, across the rows a, b | c, d: the same arithmetic
// in 16-bit lanes (every intermediate fits). The correction's size is max(0, min(|delta|,
// 2 s - |delta|)), which is |delta| up to s, 2 s - |delta| up to 2 s and 0 beyond.
inline void EdgeColumns8(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, int32_t s)
{
    const __m128i zero = _mm_setzero_si128();
    auto load = [zero](const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    auto store = [](uint8_t* p, __m128i v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
    };
    const __m128i va = load(a), vb = load(b), vc = load(c), vd = load(d);
    const __m128i sum = _mm_sub_epi16(_mm_add_epi16(va, _mm_slli_epi16(_mm_sub_epi16(vc, vb), 2)), vd);
    const __m128i delta = DivideTruncated<3>(sum);
    const __m128i negative = _mm_srai_epi16(delta, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(delta, negative), negative);
    const __m128i twice = _mm_set1_epi16(int16_t(2 * s));
    const __m128i size = _mm_max_epi16(zero, _mm_min_epi16(magnitude, _mm_sub_epi16(twice, magnitude)));
    const __m128i d1 = _mm_sub_epi16(_mm_xor_si128(size, negative), negative);
    const __m128i limit = _mm_srli_epi16(size, 1);
    const __m128i d2 = _mm_max_epi16(_mm_sub_epi16(zero, limit),
                                     _mm_min_epi16(limit, DivideTruncated<2>(_mm_sub_epi16(va, vd))));
    store(b, _mm_add_epi16(vb, d1));
    store(c, _mm_sub_epi16(vc, d1));
    store(a, _mm_sub_epi16(va, d2));
    store(d, _mm_add_epi16(vd, d2));
}

// Edge() across a vertical edge on eight rows at once: the two samples left of column `p` and
// the two right of it, on rows p, p + stride, ... p + 7 stride. The rows' four bytes are
// transposed into four rows of eight, filtered as EdgeColumns8 does, and transposed back.
inline void EdgeRows8(uint8_t* p, int32_t stride, int32_t s)
{
    auto load = [](const uint8_t* q) {
        int32_t v;
        std::memcpy(&v, q, 4);
        return _mm_cvtsi32_si128(v);
    };
    uint8_t* q = p - 2;
    const __m128i t0 = _mm_unpacklo_epi8(load(q), load(q + stride));
    const __m128i t1 = _mm_unpacklo_epi8(load(q + 2 * stride), load(q + 3 * stride));
    const __m128i t2 = _mm_unpacklo_epi8(load(q + 4 * stride), load(q + 5 * stride));
    const __m128i t3 = _mm_unpacklo_epi8(load(q + 6 * stride), load(q + 7 * stride));
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpacklo_epi16(t2, t3);
    // a0..a7 b0..b7 and c0..c7 d0..d7
    alignas(16) uint8_t ab[16], cd[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(ab), _mm_unpacklo_epi32(u0, u1));
    _mm_store_si128(reinterpret_cast<__m128i*>(cd), _mm_unpackhi_epi32(u0, u1));
    EdgeColumns8(ab, ab + 8, cd, cd + 8, s);
    const __m128i vab = _mm_load_si128(reinterpret_cast<const __m128i*>(ab));
    const __m128i vcd = _mm_load_si128(reinterpret_cast<const __m128i*>(cd));
    const __m128i x0 = _mm_unpacklo_epi8(vab, vcd);  // a0 c0 a1 c1 ...
    const __m128i x1 = _mm_unpackhi_epi8(vab, vcd);  // b0 d0 b1 d1 ...
    __m128i rows = _mm_unpacklo_epi8(x0, x1);        // a0 b0 c0 d0 a1 b1 c1 d1 ...
    for (int k = 0; k < 8; ++k) {
        if (k == 4)
            rows = _mm_unpackhi_epi8(x0, x1);
        const int32_t v = _mm_cvtsi128_si32(rows);
        std::memcpy(q + k * stride, &v, 4);
        rows = _mm_srli_si128(rows, 4);
    }
}

}  // namespace

void M4vDeblockEdge(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, int32_t s)
{
    Edge(a, b, c, d, s);
}

void M4vH263Deblock(uint8_t* plane, int32_t width, int32_t height, const int16_t* quantMap,
                    const uint8_t* modeMap, int32_t chroma, int32_t modifiedQuant)
{
    const int32_t size = chroma ? 8 : 16;
    const int32_t columns = width / size, rows = height / size;
    auto strength = [&](int32_t mb) {
        int32_t q = quantMap[mb] & 31;
        if (chroma && modifiedQuant)
            q = kM4vChromaQuantiser[q];
        return int32_t(kStrength[q]);
    };
    // The strength of the edge between macroblocks `first` (above or left) and `second`; 0 when
    // both are not coded.
    auto between = [&](int32_t first, int32_t second) {
        if (modeMap[second] != kNotCoded)
            return strength(second);
        return modeMap[first] != kNotCoded ? strength(first) : 0;
    };
    auto horizontal = [&](int32_t y, int32_t x0, int32_t s) {
        for (int32_t x = x0; x < x0 + size; x += 8) {
            uint8_t* p = plane + y * width + x;
            EdgeColumns8(p - 2 * width, p - width, p, p + width, s);
        }
    };
    auto vertical = [&](int32_t x, int32_t y0, int32_t s) {
        for (int32_t y = y0; y < y0 + size; y += 8)
            EdgeRows8(plane + y * width + x, width, s);
    };
    if (!chroma) {
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                if (modeMap[r * columns + c] != kNotCoded)
                    horizontal(16 * r + 8, 16 * c, strength(r * columns + c));
            }
        }
    }
    for (int32_t r = 1; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            if (const int32_t s = between((r - 1) * columns + c, r * columns + c))
                horizontal(size * r, size * c, s);
        }
    }
    if (!chroma) {
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                if (modeMap[r * columns + c] != kNotCoded)
                    vertical(16 * c + 8, 16 * r, strength(r * columns + c));
            }
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 1; c < columns; ++c) {
            if (const int32_t s = between(r * columns + c - 1, r * columns + c))
                vertical(size * c, size * r, s);
        }
    }
}
