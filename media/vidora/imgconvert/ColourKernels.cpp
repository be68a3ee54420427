// YUV 4:2:0 to RGB: one arithmetic (BT.601 studio range in units of 1/256) for every kernel, the
// chroma terms formed once per 2 x 2 block, saturation of the 8-bit components by comparison and
// of the RGB565 ones by ColourClipTable. The kernels differ in the output word, the luma factor
// and the placement of the converted window.
#include "media/vidora/imgconvert/ImgKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define IMG_AVX2 1
#define IMG_AVX2_FN __attribute__((target("avx2"), always_inline)) inline
#endif

namespace {

inline uint32_t Sat8(int32_t v)
{
    v >>= 8;
    v = v < 0 ? 0 : v;
    v = v > 255 ? 255 : v;
    return static_cast<uint32_t>(v);
}

#if defined(__SSE2__)
// Eight pixels at a time in 16-bit lanes. With a chroma term c = 256 ch + cl (0 <= cl < 256),
// (k Y + c) >> 8 = Y + ch + (((k - 256) Y + cl) >> 8) exactly, and every part fits 16 bits; the
// saturating pack then clamps to 0..255. The components come out as eight bytes each in the low
// halves.
struct Terms
{
    __m128i rHigh, rLow, gHigh, gLow, bHigh, bLow;  // per pixel
};

struct Eight
{
    __m128i r, g, b;
};

template <int32_t K>
inline Eight Components8(const uint8_t* y, const Terms& t)
{
    const __m128i y16 =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), _mm_setzero_si128());
    const __m128i ky = _mm_mullo_epi16(y16, _mm_set1_epi16(static_cast<int16_t>(K - 256)));
    auto component = [&](__m128i high, __m128i low) {
        const __m128i v = _mm_add_epi16(_mm_add_epi16(y16, high), _mm_srai_epi16(_mm_add_epi16(ky, low), 8));
        return _mm_packus_epi16(v, v);
    };
    return {component(t.rHigh, t.rLow), component(t.gHigh, t.gLow), component(t.bHigh, t.bLow)};
}

// The chroma terms of eight blocks (sixteen pixels of a row) from eight U and eight V samples:
// pixels 0-7 in out[0], 8-15 in out[1].
__attribute__((always_inline)) inline void Terms16(const uint8_t* u, const uint8_t* v, Terms out[2])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i u16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero);
    const __m128i v16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero);
    const __m128i vu[2] = {_mm_unpacklo_epi16(v16, u16), _mm_unpackhi_epi16(v16, u16)};  // v0 u0 v1 u1 ...
    const __m128i mask = _mm_set1_epi32(0xFF);
    // One term of the eight blocks as its high and low parts in 16-bit lanes, each block's value
    // twice, once per pixel.
    auto split = [&](__m128i weights, int32_t constant, __m128i* high, __m128i* low) {
        __m128i h[2], l[2];
        for (int k = 0; k < 2; ++k) {
            const __m128i t = _mm_add_epi32(_mm_madd_epi16(vu[k], weights), _mm_set1_epi32(constant));
            h[k] = _mm_srai_epi32(t, 8);
            l[k] = _mm_and_si128(t, mask);
        }
        const __m128i h16 = _mm_packs_epi32(h[0], h[1]), l16 = _mm_packs_epi32(l[0], l[1]);
        high[0] = _mm_unpacklo_epi16(h16, h16), high[1] = _mm_unpackhi_epi16(h16, h16);
        low[0] = _mm_unpacklo_epi16(l16, l16), low[1] = _mm_unpackhi_epi16(l16, l16);
    };
    __m128i rh[2], rl[2], gh[2], gl[2], bh[2], bl[2];
    split(_mm_set1_epi32(408), -56833, rh, rl);
    split(_mm_set1_epi32(static_cast<int32_t>(0xFF9CFF30u)), 34816, gh, gl);  // -208 V, -100 U
    split(_mm_set1_epi32(516 << 16), -70657, bh, bl);
    for (int k = 0; k < 2; ++k)
        out[k] = Terms{rh[k], rl[k], gh[k], gl[k], bh[k], bl[k]};
}
#endif

#if defined(IMG_AVX2)
// The same arithmetic 32 pixels at a time on processors that have 256-bit integer vectors. The
// 256-bit unpacks work within each 128-bit half, so a 16-bit vector of chroma terms holds pixels
// 0-7 and 16-23 ([0]) or 8-15 and 24-31 ([1]); the luma unpacks and the saturating pack use the
// same split, and the pack restores the pixel order.
struct Terms32
{
    __m256i rHigh[2], rLow[2], gHigh[2], gLow[2], bHigh[2], bLow[2];
};

IMG_AVX2_FN void SplitTerm32(const __m256i vu[2], __m256i weights, int32_t constant, __m256i high[2],
                             __m256i low[2])
{
    const __m256i mask = _mm256_set1_epi32(0xFF);
    __m256i h[2], l[2];
    for (int k = 0; k < 2; ++k) {
        const __m256i t = _mm256_add_epi32(_mm256_madd_epi16(vu[k], weights), _mm256_set1_epi32(constant));
        h[k] = _mm256_srai_epi32(t, 8);
        l[k] = _mm256_and_si256(t, mask);
    }
    const __m256i h16 = _mm256_packs_epi32(h[0], h[1]), l16 = _mm256_packs_epi32(l[0], l[1]);
    high[0] = _mm256_unpacklo_epi16(h16, h16), high[1] = _mm256_unpackhi_epi16(h16, h16);
    low[0] = _mm256_unpacklo_epi16(l16, l16), low[1] = _mm256_unpackhi_epi16(l16, l16);
}

// The terms of sixteen blocks (32 pixels of a row) from sixteen U and sixteen V samples.
IMG_AVX2_FN Terms32 MakeTerms32(const uint8_t* u, const uint8_t* v)
{
    const __m256i u16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)));
    const __m256i v16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
    const __m256i vu[2] = {_mm256_unpacklo_epi16(v16, u16), _mm256_unpackhi_epi16(v16, u16)};
    Terms32 t;
    SplitTerm32(vu, _mm256_set1_epi32(408), -56833, t.rHigh, t.rLow);
    SplitTerm32(vu, _mm256_set1_epi32(static_cast<int32_t>(0xFF9CFF30u)), 34816, t.gHigh, t.gLow);
    SplitTerm32(vu, _mm256_set1_epi32(516 << 16), -70657, t.bHigh, t.bLow);
    return t;
}

IMG_AVX2_FN __m256i Component32(const __m256i y16[2], const __m256i ky[2], const __m256i high[2],
                                const __m256i low[2])
{
    __m256i c[2];
    for (int k = 0; k < 2; ++k)
        c[k] = _mm256_add_epi16(_mm256_add_epi16(y16[k], high[k]),
                                _mm256_srai_epi16(_mm256_add_epi16(ky[k], low[k]), 8));
    return _mm256_packus_epi16(c[0], c[1]);
}

// 32 pixels of one row: r, g and b as 32 bytes each, in pixel order.
template <int32_t K>
IMG_AVX2_FN void Components32(const uint8_t* y, const Terms32& t, __m256i* r, __m256i* g, __m256i* b)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i yb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i y16[2] = {_mm256_unpacklo_epi8(yb, zero), _mm256_unpackhi_epi8(yb, zero)};
    const __m256i factor = _mm256_set1_epi16(static_cast<int16_t>(K - 256));
    const __m256i ky[2] = {_mm256_mullo_epi16(y16[0], factor), _mm256_mullo_epi16(y16[1], factor)};
    *r = Component32(y16, ky, t.rHigh, t.rLow);
    *g = Component32(y16, ky, t.gHigh, t.gLow);
    *b = Component32(y16, ky, t.bHigh, t.bLow);
}

template <int32_t K>
IMG_AVX2_FN void StoreRgb32x32(uint32_t* dst, const uint8_t* y, const Terms32& t)
{
    __m256i r, g, b;
    Components32<K>(y, t, &r, &g, &b);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bg[2] = {_mm256_unpacklo_epi8(b, g), _mm256_unpackhi_epi8(b, g)};
    const __m256i r0[2] = {_mm256_unpacklo_epi8(r, zero), _mm256_unpackhi_epi8(r, zero)};
    // w[0]: pixels 0-3 | 16-19, w[1]: 4-7 | 20-23, w[2]: 8-11 | 24-27, w[3]: 12-15 | 28-31.
    const __m256i w[4] = {_mm256_unpacklo_epi16(bg[0], r0[0]), _mm256_unpackhi_epi16(bg[0], r0[0]),
                          _mm256_unpacklo_epi16(bg[1], r0[1]), _mm256_unpackhi_epi16(bg[1], r0[1])};
    __m256i* out = reinterpret_cast<__m256i*>(dst);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(w[0], w[1], 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(w[2], w[3], 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(w[0], w[1], 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(w[2], w[3], 0x31));
}

template <int32_t K>
IMG_AVX2_FN void StoreSpaced32(uint32_t* dst, const uint8_t* y, const Terms32& t)
{
    __m256i r, g, b;
    Components32<K>(y, t, &r, &g, &b);
    const __m128i parts[3][2] = {{_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1)},
                                 {_mm256_castsi256_si128(g), _mm256_extracti128_si256(g, 1)},
                                 {_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1)}};
    __m256i* out = reinterpret_cast<__m256i*>(dst);
    for (int q = 0; q < 4; ++q) {
        const int half = q >> 1;
        const bool upper = q & 1;
        __m128i c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = upper ? _mm_srli_si128(parts[i][half], 8) : parts[i][half];
        const __m256i word =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_cvtepu8_epi32(c[0]), 20),
                                            _mm256_slli_epi32(_mm256_cvtepu8_epi32(c[1]), 10)),
                            _mm256_cvtepu8_epi32(c[2]));
        _mm256_storeu_si256(out + q, word);
    }
}

// Both rows of a row pair, 32 pixels a step, as far as whole steps go; returns the pixels done.
template <int32_t K, bool Spaced>
__attribute__((target("avx2"))) int32_t PairRowsAvx2(uint32_t* d0, uint32_t* d1, const uint8_t* y0,
                                                     const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                                     int32_t w)
{
    int32_t x = 0;
    for (; x + 32 <= w; x += 32) {
        const Terms32 t = MakeTerms32(u + (x >> 1), v + (x >> 1));
        if (Spaced) {
            StoreSpaced32<K>(d0 + x, y0 + x, t);
            StoreSpaced32<K>(d1 + x, y1 + x, t);
        } else {
            StoreRgb32x32<K>(d0 + x, y0 + x, t);
            StoreRgb32x32<K>(d1 + x, y1 + x, t);
        }
    }
    return x;
}

const bool g_avx2 = __builtin_cpu_supports("avx2");
#endif

struct Rgb32Word
{
    using Pixel = uint32_t;
    static constexpr bool kVector = true;
    static constexpr int kWide = 1;  // PairRowsAvx2, 0x00RRGGBB
    static Pixel Make(int32_t r, int32_t g, int32_t b) { return Sat8(r) << 16 | Sat8(g) << 8 | Sat8(b); }
#if defined(__SSE2__)
    template <int32_t K>
    static void Store8(Pixel* dst, const uint8_t* y, const Terms& t)
    {
        const Eight c = Components8<K>(y, t);
        const __m128i bg = _mm_unpacklo_epi8(c.b, c.g);
        const __m128i r0 = _mm_unpacklo_epi8(c.r, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(bg, r0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(bg, r0));
    }
#endif
};

struct SpacedWord
{
    using Pixel = uint32_t;
    static constexpr bool kVector = true;
    static constexpr int kWide = 2;  // PairRowsAvx2, spaced words
    static Pixel Make(int32_t r, int32_t g, int32_t b) { return Sat8(r) << 20 | Sat8(g) << 10 | Sat8(b); }
#if defined(__SSE2__)
    template <int32_t K>
    static void Store8(Pixel* dst, const uint8_t* y, const Terms& t)
    {
        const __m128i zero = _mm_setzero_si128();
        const Eight c = Components8<K>(y, t);
        const __m128i r16 = _mm_unpacklo_epi8(c.r, zero), g16 = _mm_unpacklo_epi8(c.g, zero),
                      b16 = _mm_unpacklo_epi8(c.b, zero);
        auto word = [](__m128i r, __m128i g, __m128i b) {
            return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 20), _mm_slli_epi32(g, 10)), b);
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         word(_mm_unpacklo_epi16(r16, zero), _mm_unpacklo_epi16(g16, zero),
                              _mm_unpacklo_epi16(b16, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4),
                         word(_mm_unpackhi_epi16(r16, zero), _mm_unpackhi_epi16(g16, zero),
                              _mm_unpackhi_epi16(b16, zero)));
    }
#endif
};

struct Rgb565Word
{
    using Pixel = uint16_t;
    static constexpr bool kVector = false;
    static constexpr int kWide = 0;
#if defined(__SSE2__)
    template <int32_t K>
    static void Store8(Pixel*, const uint8_t*, const Terms&)
    {
    }
#endif
    static Pixel Make(int32_t r, int32_t g, int32_t b)
    {
        const uint8_t* t = ColourClipTable.data();
        return static_cast<Pixel>(t[kClip5 + (r >> 11)] << 11 | t[kClip6 + (g >> 10)] << 5 |
                                  t[kClip5 + (b >> 11)]);
    }
};

// RGB565 with its green field moved up by 16 bits, leaving room above each component.
struct Spread565Word
{
    using Pixel = uint32_t;
    static constexpr bool kVector = false;
    static constexpr int kWide = 0;
#if defined(__SSE2__)
    template <int32_t K>
    static void Store8(Pixel*, const uint8_t*, const Terms&)
    {
    }
#endif
    static Pixel Make(int32_t r, int32_t g, int32_t b)
    {
        const uint32_t p = Rgb565Word::Make(r, g, b);
        return (p & 0xF81F) | (p & 0x07E0) << 16;
    }
};

// Converts the w x h window at luma (sx, sy) of planes whose luma pitch is `pitch` into `dst`,
// `dstPitch` pixels a row. sx, sy, w and h are even. The chroma terms of each 2 x 2 block are
// formed once and serve its four pixels; blocks go 32 or sixteen pixels at a time where the processor
// has vector instructions for it, the rest one block at a time.
template <int32_t K, typename Word>
void ConvertWindow(typename Word::Pixel* dst, int32_t dstPitch, const uint8_t* y, const uint8_t* u,
                   const uint8_t* v, int32_t pitch, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0)
        return;
    const int32_t chromaPitch = pitch >> 1;
    const uint8_t* yRow = y + sy * pitch + sx;
    const uint8_t* uRow = u + (sy >> 1) * chromaPitch + (sx >> 1);
    const uint8_t* vRow = v + (sy >> 1) * chromaPitch + (sx >> 1);
    for (int32_t pair = 0; pair < (h >> 1); ++pair) {
        const uint8_t* y0 = yRow;
        const uint8_t* y1 = yRow + pitch;
        typename Word::Pixel* d0 = dst;
        typename Word::Pixel* d1 = dst + dstPitch;
        int32_t x = 0;
#if defined(IMG_AVX2)
        if constexpr (Word::kWide != 0) {
            if (g_avx2)
                x = PairRowsAvx2<K, Word::kWide == 2>(d0, d1, y0, y1, uRow, vRow, w);
        }
#endif
#if defined(__SSE2__)
        if (Word::kVector) {
            for (; x + 16 <= w; x += 16) {
                Terms t[2];
                Terms16(uRow + (x >> 1), vRow + (x >> 1), t);
                for (int k = 0; k < 2; ++k) {
                    Word::template Store8<K>(d0 + x + 8 * k, y0 + x + 8 * k, t[k]);
                    Word::template Store8<K>(d1 + x + 8 * k, y1 + x + 8 * k, t[k]);
                }
            }
        }
#endif
        for (; x < w; x += 2) {
            const int32_t cu = uRow[x >> 1];
            const int32_t cv = vRow[x >> 1];
            const int32_t cr = 408 * cv - 56833;
            const int32_t cg = 34816 - 208 * cv - 100 * cu;
            const int32_t cb = 516 * cu - 70657;
            int32_t l = K * y0[x];
            d0[x] = Word::Make(l + cr, l + cg, l + cb);
            l = K * y0[x + 1];
            d0[x + 1] = Word::Make(l + cr, l + cg, l + cb);
            l = K * y1[x];
            d1[x] = Word::Make(l + cr, l + cg, l + cb);
            l = K * y1[x + 1];
            d1[x + 1] = Word::Make(l + cr, l + cg, l + cb);
        }
        yRow += 2 * pitch;
        uRow += chromaPitch;
        vRow += chromaPitch;
        dst += 2 * dstPitch;
    }
}

}  // namespace

void Yuv420ToRgb565(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                    int32_t height, int32_t, int32_t)
{
    ConvertWindow<296, Rgb565Word>(static_cast<uint16_t*>(dst), width, y, u, v, width, 0, 0, width, height);
}

void Yuv420ToRgb32(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                   int32_t height, int32_t, int32_t)
{
    ConvertWindow<296, Rgb32Word>(static_cast<uint32_t*>(dst), width, y, u, v, width, 0, 0, width, height);
}

void Yuv420ToSpacedRgb(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                       int32_t height, int32_t, int32_t)
{
    ConvertWindow<296, SpacedWord>(static_cast<uint32_t*>(dst), width, y, u, v, width, 0, 0, width, height);
}

void Yuv420ToSpreadRgb565(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                          int32_t height, int32_t, int32_t)
{
    ConvertWindow<296, Spread565Word>(static_cast<uint32_t*>(dst), width, y, u, v, width, 0, 0, width,
                                      height);
}

void Yuv420ToSpreadRgb565Crop(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                              int32_t height, int32_t cropX, int32_t cropY)
{
    const int32_t w = width - 2 * cropX;
    ConvertWindow<298, Spread565Word>(static_cast<uint32_t*>(dst), w, y, u, v, width, cropX, cropY, w,
                                      height - 2 * cropY);
}

void Yuv420ToRgb32Crop(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                       int32_t height, int32_t cropX, int32_t cropY)
{
    const int32_t w = width - 2 * cropX;
    ConvertWindow<298, Rgb32Word>(static_cast<uint32_t*>(dst), w, y, u, v, width, cropX, cropY, w,
                                  height - 2 * cropY);
}

void Yuv420ToSpacedRgbCrop(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                           int32_t height, int32_t cropX, int32_t cropY)
{
    const int32_t w = width - 2 * cropX;
    ConvertWindow<298, SpacedWord>(static_cast<uint32_t*>(dst), w, y, u, v, width, cropX, cropY, w,
                                   height - 2 * cropY);
}

void Yuv420ToRgb32Pad(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                      int32_t height, int32_t outWidth, int32_t outHeight)
{
    uint32_t* at =
        static_cast<uint32_t*>(dst) + ((outHeight - height) / 2) * outWidth + (outWidth - width) / 2;
    ConvertWindow<298, Rgb32Word>(at, outWidth, y, u, v, width, 0, 0, width, height);
}

void Yuv420ToRgb32CropPad(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                          int32_t height, int32_t outWidth, int32_t outHeight)
{
    // Per direction: the source start, the output start and the count of pixels converted.
    const int32_t dx = ImgHalfEven(outWidth >= width ? outWidth - width : width - outWidth);
    const int32_t dy = ImgHalfEven(outHeight >= height ? outHeight - height : height - outHeight);
    const int32_t sx = outWidth >= width ? 0 : dx;
    const int32_t ox = outWidth >= width ? dx : 0;
    const int32_t w = outWidth >= width ? width : outWidth;
    const int32_t sy = outHeight >= height ? 0 : dy;
    const int32_t oy = outHeight >= height ? dy : 0;
    const int32_t h = outHeight >= height ? height : outHeight;
    ConvertWindow<298, Rgb32Word>(static_cast<uint32_t*>(dst) + oy * outWidth + ox, outWidth, y, u, v, width,
                                  sx, sy, w, h);
}
