#include "media/video/VideoConvert.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MMV_CONVERT_X86 1
#endif

namespace mmv {

namespace {
inline uint8_t clamp255(int v)
{
    return static_cast<uint8_t>(std::min(std::max(v, 0), 255));
}

// The constants of the conversion to BGR. G = (Y * 1788871 - R * 533725 - B * 203424) >> 20 with
// R = Y + dR and B = Y + dB is the same integer as (Y * 1051722 - (dR * 533725 + dB * 203424)) >> 20,
// and, as Y * 1051722 = Y * 2^20 + Y * 3146, as Y + ((Y * 3146 - (dR * 533725 + dB * 203424)) >> 20).
constexpr int kRedFromV = 1477914;
constexpr int kBlueFromU = 1865970;
constexpr int kGreenFromRed = 533725;
constexpr int kGreenFromBlue = 203424;
constexpr int kGreenFromY = 1051722;
constexpr int kGreenFromYBeyondShift = kGreenFromY - (1 << 20);

// One row pair of the conversion to BGR, pixels [from, width) of both rows. A last odd column has
// no chroma pair of its own and takes no colour difference.
void i420RowPairScalar(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                       uint8_t* out0, uint8_t* out1, int width, int from)
{
    const int halfWidth = width / 2;
    for (int x = from; x < width; ++x) {
        const int j = x / 2;
        const int red = j < halfWidth ? ((v[j] - 127) * kRedFromV) >> 20 : 0;
        const int blue = j < halfWidth ? ((u[j] - 127) * kBlueFromU) >> 20 : 0;
        const int green = red * kGreenFromRed + blue * kGreenFromBlue;
        for (int k = 0; k < 2; ++k) {
            const int l = (k == 0 ? y0 : y1)[x];
            uint8_t* out = (k == 0 ? out0 : out1) + 3 * x;
            out[0] = clamp255(l + blue);
            out[1] = clamp255((l * kGreenFromY - green) >> 20);
            out[2] = clamp255(l + red);
        }
    }
}

#ifdef MMV_CONVERT_X86
// pshufb masks that spread 16 blue, green and red bytes into the three 16-byte pieces of 16 BGR
// pixels: kSpread[piece][channel].
struct SpreadMasks
{
    alignas(16) uint8_t bytes[3][3][16];
};
constexpr SpreadMasks MakeSpreadMasks()
{
    SpreadMasks m{};
    for (int piece = 0; piece < 3; ++piece)
        for (int channel = 0; channel < 3; ++channel)
            for (int p = 0; p < 16; ++p) {
                const int o = 16 * piece + p;
                m.bytes[piece][channel][p] = o % 3 == channel ? static_cast<uint8_t>(o / 3) : 0x80;
            }
    return m;
}
constexpr SpreadMasks kSpread = MakeSpreadMasks();

__attribute__((target("sse4.1,ssse3"))) inline void storeBgr16(uint8_t* out, __m128i b, __m128i g, __m128i r)
{
    for (int piece = 0; piece < 3; ++piece) {
        const __m128i* mask = reinterpret_cast<const __m128i*>(kSpread.bytes[piece]);
        const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, _mm_load_si128(mask)),
                                                        _mm_shuffle_epi8(g, _mm_load_si128(mask + 1))),
                                           _mm_shuffle_epi8(r, _mm_load_si128(mask + 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * piece), bytes);
    }
}

// The same integers as i420RowPairScalar, 16 pixels of both rows at a time: the colour differences
// of 8 chroma pairs in 32-bit lanes, R and B as Y plus the difference in 16-bit lanes, the green
// step (Y * 3146 + T) >> 20 in 32-bit lanes; packing with unsigned saturation is the clamp.
// Returns the number of pixels done: all of the chroma pairs, or none when there are fewer than 16.
__attribute__((target("sse4.1,ssse3"))) int i420RowPairSse41(const uint8_t* y0, const uint8_t* y1,
                                                             const uint8_t* u, const uint8_t* v,
                                                             uint8_t* out0, uint8_t* out1, int width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi32(127);
    const __m128i redFromV = _mm_set1_epi32(kRedFromV);
    const __m128i blueFromU = _mm_set1_epi32(kBlueFromU);
    const __m128i greenFromRed = _mm_set1_epi32(kGreenFromRed);
    const __m128i greenFromBlue = _mm_set1_epi32(kGreenFromBlue);
    const __m128i greenFromY = _mm_set1_epi32(kGreenFromYBeyondShift);  // high halves 0: madd gives Y * 3146
    const int pixels = (width / 2) * 2;
    if (pixels < 16)
        return 0;
    for (int x = 0; x < pixels; x += 16) {
        // The last block overlaps the one before it, which so gets the same bytes again.
        if (x + 16 > pixels)
            x = pixels - 16;
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
        __m128i red32[2], blue32[2], term[4];
        for (int h = 0; h < 2; ++h) {
            const __m128i du = _mm_sub_epi32(_mm_cvtepu8_epi32(h ? _mm_srli_si128(u8, 4) : u8), offset);
            const __m128i dv = _mm_sub_epi32(_mm_cvtepu8_epi32(h ? _mm_srli_si128(v8, 4) : v8), offset);
            red32[h] = _mm_srai_epi32(_mm_mullo_epi32(dv, redFromV), 20);
            blue32[h] = _mm_srai_epi32(_mm_mullo_epi32(du, blueFromU), 20);
            const __m128i t = _mm_sub_epi32(zero, _mm_add_epi32(_mm_mullo_epi32(red32[h], greenFromRed),
                                                                _mm_mullo_epi32(blue32[h], greenFromBlue)));
            term[2 * h] = _mm_unpacklo_epi32(t, t);
            term[2 * h + 1] = _mm_unpackhi_epi32(t, t);
        }
        const __m128i red16 = _mm_packs_epi32(red32[0], red32[1]);
        const __m128i blue16 = _mm_packs_epi32(blue32[0], blue32[1]);
        const __m128i redLo = _mm_unpacklo_epi16(red16, red16), redHi = _mm_unpackhi_epi16(red16, red16);
        const __m128i blueLo = _mm_unpacklo_epi16(blue16, blue16),
                      blueHi = _mm_unpackhi_epi16(blue16, blue16);
        for (int k = 0; k < 2; ++k) {
            const __m128i yb = _mm_loadu_si128(reinterpret_cast<const __m128i*>((k ? y1 : y0) + x));
            const __m128i yLo = _mm_unpacklo_epi8(yb, zero), yHi = _mm_unpackhi_epi8(yb, zero);
            const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, redLo), _mm_add_epi16(yHi, redHi));
            const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, blueLo), _mm_add_epi16(yHi, blueHi));
            __m128i step[4];
            for (int q = 0; q < 4; ++q) {
                const __m128i y16 = q < 2 ? yLo : yHi;
                const __m128i y32 = q % 2 ? _mm_unpackhi_epi16(y16, zero) : _mm_unpacklo_epi16(y16, zero);
                step[q] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(y32, greenFromY), term[q]), 20);
            }
            const __m128i gLo = _mm_add_epi16(_mm_packs_epi32(step[0], step[1]), yLo);
            const __m128i gHi = _mm_add_epi16(_mm_packs_epi32(step[2], step[3]), yHi);
            storeBgr16((k ? out1 : out0) + 3 * x, b, _mm_packus_epi16(gLo, gHi), r);
        }
    }
    return pixels;
}

// As i420RowPairSse41 with 32 pixels at a time. AVX2 works within two 128-bit lanes, so the
// pixels are taken in the order the lanes give: unpacking 32 Y bytes gives the 16-bit pixels
// A = 0..7 | 16..23 and B = 8..15 | 24..31, the colour differences of the chroma pairs 0..15 in
// order, doubled the same way, match them, and packing A with B gives pixels 0..15 | 16..31 again.
__attribute__((target("avx2"))) int i420RowPairAvx2(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                                                    const uint8_t* v, uint8_t* out0, uint8_t* out1, int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i offset = _mm256_set1_epi32(127);
    const __m256i redFromV = _mm256_set1_epi32(kRedFromV);
    const __m256i blueFromU = _mm256_set1_epi32(kBlueFromU);
    const __m256i greenFromRed = _mm256_set1_epi32(kGreenFromRed);
    const __m256i greenFromBlue = _mm256_set1_epi32(kGreenFromBlue);
    const __m256i greenFromY = _mm256_set1_epi32(kGreenFromYBeyondShift);
    __m256i spread[3][3];
    for (int piece = 0; piece < 3; ++piece)
        for (int channel = 0; channel < 3; ++channel)
            spread[piece][channel] = _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread.bytes[piece][channel])));
    const int pixels = (width / 2) * 2;
    if (pixels < 32)
        return i420RowPairSse41(y0, y1, u, v, out0, out1, width);
    for (int x = 0; x < pixels; x += 32) {
        // The last block overlaps the one before it, which so gets the same bytes again.
        if (x + 32 > pixels)
            x = pixels - 32;
        const __m128i u16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2));
        const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2));
        __m256i red32[2], blue32[2], t32[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i du =
                _mm256_sub_epi32(_mm256_cvtepu8_epi32(h ? _mm_srli_si128(u16, 8) : u16), offset);
            const __m256i dv =
                _mm256_sub_epi32(_mm256_cvtepu8_epi32(h ? _mm_srli_si128(v16, 8) : v16), offset);
            red32[h] = _mm256_srai_epi32(_mm256_mullo_epi32(dv, redFromV), 20);
            blue32[h] = _mm256_srai_epi32(_mm256_mullo_epi32(du, blueFromU), 20);
            t32[h] = _mm256_sub_epi32(zero, _mm256_add_epi32(_mm256_mullo_epi32(red32[h], greenFromRed),
                                                             _mm256_mullo_epi32(blue32[h], greenFromBlue)));
        }
        // Chroma 0..15 in order, then doubled: A takes 0..3 | 8..11, B takes 4..7 | 12..15.
        const __m256i red16 = _mm256_permute4x64_epi64(_mm256_packs_epi32(red32[0], red32[1]), 0xD8);
        const __m256i blue16 = _mm256_permute4x64_epi64(_mm256_packs_epi32(blue32[0], blue32[1]), 0xD8);
        const __m256i redA = _mm256_unpacklo_epi16(red16, red16), redB = _mm256_unpackhi_epi16(red16, red16);
        const __m256i blueA = _mm256_unpacklo_epi16(blue16, blue16),
                      blueB = _mm256_unpackhi_epi16(blue16, blue16);
        // The green terms of the 32-bit quarters of A and B: chroma 0..3 | 8..11 and 4..7 | 12..15.
        const __m256i tA = _mm256_permute2x128_si256(t32[0], t32[1], 0x20);
        const __m256i tB = _mm256_permute2x128_si256(t32[0], t32[1], 0x31);
        const __m256i term[4] = {_mm256_unpacklo_epi32(tA, tA), _mm256_unpackhi_epi32(tA, tA),
                                 _mm256_unpacklo_epi32(tB, tB), _mm256_unpackhi_epi32(tB, tB)};
        for (int k = 0; k < 2; ++k) {
            const __m256i yv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>((k ? y1 : y0) + x));
            const __m256i yA = _mm256_unpacklo_epi8(yv, zero), yB = _mm256_unpackhi_epi8(yv, zero);
            const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(yA, redA), _mm256_add_epi16(yB, redB));
            const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(yA, blueA), _mm256_add_epi16(yB, blueB));
            __m256i step[4];
            for (int q = 0; q < 4; ++q) {
                const __m256i y16 = q < 2 ? yA : yB;
                const __m256i y32 =
                    q % 2 ? _mm256_unpackhi_epi16(y16, zero) : _mm256_unpacklo_epi16(y16, zero);
                step[q] =
                    _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(y32, greenFromY), term[q]), 20);
            }
            const __m256i gA = _mm256_add_epi16(_mm256_packs_epi32(step[0], step[1]), yA);
            const __m256i gB = _mm256_add_epi16(_mm256_packs_epi32(step[2], step[3]), yB);
            const __m256i g = _mm256_packus_epi16(gA, gB);
            uint8_t* out = (k ? out1 : out0) + 3 * x;
            for (int piece = 0; piece < 3; ++piece) {
                const __m256i bytes =
                    _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, spread[piece][0]),
                                                    _mm256_shuffle_epi8(g, spread[piece][1])),
                                    _mm256_shuffle_epi8(r, spread[piece][2]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * piece), _mm256_castsi256_si128(bytes));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48 + 16 * piece),
                                 _mm256_extracti128_si256(bytes, 1));
            }
        }
    }
    return pixels;
}

using RowPairKernel = int (*)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*,
                              uint8_t*, int);

RowPairKernel kernelFor(ConvertPath path)
{
    switch (path) {
        case ConvertPath::Sse41:
            return i420RowPairSse41;
        case ConvertPath::Avx2:
            return i420RowPairAvx2;
        default:
            return nullptr;
    }
}
#else
using RowPairKernel = int (*)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*,
                              uint8_t*, int);
RowPairKernel kernelFor(ConvertPath)
{
    return nullptr;
}
#endif

void i420ToBgrWithKernel(RowPairKernel kernel, const uint8_t* i420, int width, int height, uint8_t* bgr,
                         int stride)
{
    const uint8_t* yPlane = i420;
    const uint8_t* uPlane = i420 + static_cast<size_t>(width) * height;
    const uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int halfWidth = width / 2;
    for (int i = 0; i + 1 < height; i += 2) {
        const uint8_t* y0 = yPlane + static_cast<size_t>(i) * width;
        const uint8_t* u = uPlane + static_cast<size_t>(i / 2) * halfWidth;
        const uint8_t* v = vPlane + static_cast<size_t>(i / 2) * halfWidth;
        uint8_t* out0 = bgr + static_cast<std::ptrdiff_t>(i) * stride;
        const int done = kernel ? kernel(y0, y0 + width, u, v, out0, out0 + stride, width) : 0;
        i420RowPairScalar(y0, y0 + width, u, v, out0, out0 + stride, width, done);
    }
}

}  // namespace

bool convertPathSupported(ConvertPath path)
{
#ifdef MMV_CONVERT_X86
    // The feature flags are filled by a constructor of the runtime; a call from another
    // constructor may come first.
    __builtin_cpu_init();
#endif
    switch (path) {
        case ConvertPath::Scalar:
            return true;
#ifdef MMV_CONVERT_X86
        case ConvertPath::Sse41:
            return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
        case ConvertPath::Avx2:
            return __builtin_cpu_supports("avx2");
#endif
        default:
            return false;
    }
}

bool i420ToBgrWith(ConvertPath path, const uint8_t* i420, int width, int height, uint8_t* bgr, int stride)
{
    if (!convertPathSupported(path))
        return false;
    i420ToBgrWithKernel(kernelFor(path), i420, width, height, bgr, stride);
    return true;
}

void i420ToBgr(const uint8_t* i420, int width, int height, uint8_t* bgr, int stride)
{
    // The fastest kernel this processor runs, chosen once.
    static const RowPairKernel kernel = [] {
        for (ConvertPath path : {ConvertPath::Avx2, ConvertPath::Sse41})
            if (convertPathSupported(path) && kernelFor(path))
                return kernelFor(path);
        return RowPairKernel(nullptr);
    }();
    i420ToBgrWithKernel(kernel, i420, width, height, bgr, stride);
}

namespace {
// One row of the conversion to I420: the luma of each pixel and its two chroma terms.
inline __attribute__((always_inline)) void bgrRow(const uint8_t* __restrict in, uint8_t* __restrict y,
                                                  int* __restrict cb, int* __restrict cr, int width)
{
    for (int x = 0; x < width; ++x) {
        const int b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
        const int l = (r * 313524 + g * 615514 + b * 119538) >> 20;
        y[x] = static_cast<uint8_t>(l);
        cb[x] = ((b - l) * 589244) >> 20;
        cr[x] = ((r - l) * 743962) >> 20;
    }
}

// Per row pair: both rows' luma and chroma terms, then the 2 x 2 sums. Compiled twice, for AVX2
// and for the base instruction set, and chosen by the processor when the program loads: the
// vectorised loops give the same integers either way.
// Not under ThreadSanitizer: the load-time chooser would run instrumented before its runtime is
// up, and the program would end before main.
#if defined(MMV_CONVERT_X86) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void bgrToI420Rows(const uint8_t* bgr, int stride, int width, int height, uint8_t* i420, int* terms)
{
    uint8_t* yPlane = i420;
    uint8_t* uPlane = i420 + static_cast<size_t>(width) * height;
    uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int halfWidth = width / 2;
    int* __restrict cb0 = terms;
    int* __restrict cr0 = cb0 + width;
    int* __restrict cb1 = cr0 + width;
    int* __restrict cr1 = cb1 + width;
    for (int i = 0; i + 1 < height; i += 2) {
        const uint8_t* in0 = bgr + static_cast<std::ptrdiff_t>(i) * stride;
        bgrRow(in0, yPlane + static_cast<size_t>(i) * width, cb0, cr0, width);
        bgrRow(in0 + stride, yPlane + static_cast<size_t>(i + 1) * width, cb1, cr1, width);
        uint8_t* __restrict u = uPlane + static_cast<size_t>(i / 2) * halfWidth;
        uint8_t* __restrict v = vPlane + static_cast<size_t>(i / 2) * halfWidth;
        for (int j = 0; j < halfWidth; ++j) {
            const int sb = cb0[2 * j] + cb0[2 * j + 1] + cb1[2 * j] + cb1[2 * j + 1];
            const int sr = cr0[2 * j] + cr0[2 * j + 1] + cr1[2 * j] + cr1[2 * j + 1];
            u[j] = clamp255((sb >> 2) + 127);
            v[j] = clamp255((sr >> 2) + 127);
        }
    }
}
}  // namespace

void bgrToI420(const uint8_t* bgr, int stride, int width, int height, uint8_t* i420)
{
    std::vector<int> terms(static_cast<size_t>(width) * 4);
    bgrToI420Rows(bgr, stride, width, height, i420, terms.data());
}

void swapRows(uint8_t* pixels, int stride, int height, uint8_t* rowBuffer, int rowBytes)
{
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = pixels + static_cast<std::ptrdiff_t>(i) * stride;
        uint8_t* b = pixels + static_cast<std::ptrdiff_t>(height - 1 - i) * stride;
        std::memcpy(rowBuffer, a, static_cast<size_t>(rowBytes));
        std::memcpy(a, b, static_cast<size_t>(rowBytes));
        std::memcpy(b, rowBuffer, static_cast<size_t>(rowBytes));
    }
}

}  // namespace mmv
