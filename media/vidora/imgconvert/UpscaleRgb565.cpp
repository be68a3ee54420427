// RGB565 enlarging by fixed ratios, in two families. The dithered kernels read spaced words
// (10 bits a component) and use the weight grids of the 32-bit kernels of the same ratio; each
// output pixel's components go through the dither tables with the pixel's phase in the enlarged
// picture. The undithered kernels read spread RGB565 words and have finer weight tables of their
// own (in sixteenths), summed on whole words and shifted once. The 9/8, 5/4 and 4/3 kernels of
// both families turn while they scale and write only the placed picture; the coarser ratios clear
// the output around the picture.
#include "media/vidora/imgconvert/ImgKernels.h"
#include "media/vidora/imgconvert/UpscaleGrid.h"

#include <initializer_list>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using namespace imggrid;

enum class Turning { None, Ccw, Cw };

// Where the enlarged picture of ew x eh goes in the output, turned or not.
struct Place
{
    int32_t x0 = 0, y0 = 0, ew = 0, eh = 0;
    bool fits = false;
};

Place PlaceOf(int32_t ew, int32_t eh, Turning turn, int32_t outWidth, int32_t outHeight, bool evenColumn)
{
    Place p;
    p.ew = ew;
    p.eh = eh;
    const int32_t pw = turn == Turning::None ? ew : eh, ph = turn == Turning::None ? eh : ew;
    p.fits = ew > 0 && eh > 0 && pw <= outWidth && ph <= outHeight;
    p.x0 = (outWidth - pw) / 2;
    if (evenColumn)
        p.x0 &= ~1;
    p.y0 = (outHeight - ph) / 2;
    return p;
}

// The output index of enlarged pixel (X, Y).
template <Turning T>
inline int32_t At(const Place& p, int32_t outWidth, int32_t X, int32_t Y)
{
    if (T == Turning::Ccw)
        return (p.y0 + p.ew - 1 - X) * outWidth + p.x0 + Y;
    if (T == Turning::Cw)
        return (p.y0 + X) * outWidth + p.x0 + p.eh - 1 - Y;
    return (p.y0 + Y) * outWidth + p.x0 + X;
}

// A sum of 2^s spaced words to RGB565 with dither phase k.
inline uint16_t Dither(uint32_t sum, int s, int k)
{
    const uint8_t* t5 = DitherTable5.data();
    const uint8_t* t6 = DitherTable6.data();
    return static_cast<uint16_t>(t5[4 * ((sum >> (20 + s)) & 0xFF) + k] << 11 |
                                 t6[4 * ((sum >> (10 + s)) & 0xFF) + k] << 5 |
                                 t5[4 * ((sum >> s) & 0xFF) + k]);
}

// Which phase a dithered kernel gives an output pixel.
enum class Phases {
    Plain,        // (X mod 2) + 2 (Y mod 2)
    RowsSwapped,  // the clockwise 4/3 kernel: even and odd rows exchanged
    FiveHalves,   // 5/2: the repeated last columns and rows take one phase (see below)
};

template <Turning T, Phases P>
void EnlargeDither(const Grid& g, const void* source, void* destination, int32_t width, int32_t height,
                   int32_t outWidth, int32_t outHeight, bool clear, bool evenColumn)
{
    const int32_t n = g.n, m = g.m;
    const int32_t bw = width / n, bh = height / n;
    const Place p = PlaceOf(bw * m, bh * m, T, outWidth, outHeight, evenColumn);
    if (!p.fits)
        return;
    auto* out = static_cast<uint16_t*>(destination);
    if (clear)
        ClearBorders(out, outWidth, outHeight, p.x0, p.y0, T == Turning::None ? p.ew : p.eh,
                     T == Turning::None ? p.eh : p.ew);
    WalkRows(g, static_cast<const uint32_t*>(source), width, height,
             [&](int32_t Y, int32_t X0, int32_t count, const uint32_t* sums) {
                 const int row = P == Phases::RowsSwapped ? 2 * (1 - (Y & 1)) : 2 * (Y & 1);
                 if (T == Turning::None && P != Phases::FiveHalves) {
                     uint16_t* line = out + (p.y0 + Y) * outWidth + p.x0 + X0;
                     for (int32_t k = 0; k < count; ++k)
                         line[k] = Dither(sums[k], 2, row + ((X0 + k) & 1));
                     return;
                 }
                 const int32_t by = Y / m, j = Y % m;
                 for (int32_t k = 0; k < count; ++k) {
                     const int32_t X = X0 + k;
                     int phase = row + (X & 1);
                     if (P == Phases::FiveHalves) {
                         // The last block row's rows 3 and 4 all take the phase of the block's
                         // pixel at column 1, row 4; in the last block of a row, columns 3 and 4
                         // take the column bit of column 4 in the block's even rows and of column
                         // 3 in its odd ones.
                         const int32_t bx = X / m, i = X % m;
                         if (by == bh - 1 && j >= 3)
                             phase = ((bx * 5 + 1) & 1) + 2 * ((by * 5 + 4) & 1);
                         else if (bx == bw - 1 && i >= 3)
                             phase = ((bx * 5 + ((j & 1) ? 3 : 4)) & 1) + row;
                     }
                     out[At<T>(p, outWidth, X, Y)] = Dither(sums[k], 2, phase);
                 }
             });
}

// Spread RGB565 weight tables. Along one direction, output position p of a block takes one or two
// samples (counted from the block's first; d is the next block's first) with weights in eighths;
// `changed` replaces `normal` when the position in the other direction is in the `when` set. In
// the last block of a row or column the positions in `edge` copy the block's last sample.
struct Entry
{
    int count;
    int index[2];
    int weight[2];
};

struct Position
{
    Entry normal;
    Entry changed;
    uint32_t when;  // bit q: the other position q
};

struct SpreadRatio
{
    int d, l;
    Position positions[9];
    uint32_t edge;
};

constexpr Entry One(int a)
{
    return {1, {a, 0}, {8, 0}};
}
constexpr Entry Two(int a, int wa, int b, int wb)
{
    return {2, {a, b}, {wa, wb}};
}
constexpr Entry kNone = {0, {0, 0}, {0, 0}};

constexpr uint32_t Bits(std::initializer_list<int> q)
{
    uint32_t b = 0;
    for (int v : q)
        b |= 1u << v;
    return b;
}

// clang-format off
constexpr SpreadRatio kSpread9of8 = {8, 9, {
    {One(0), kNone, 0},
    {Two(0, 1, 1, 7), Two(0, 2, 1, 6), Bits({1, 2, 3, 5, 6, 7})},
    {Two(1, 2, 2, 6), kNone, 0},
    {Two(2, 4, 3, 4), kNone, 0},
    {Two(3, 4, 4, 4), kNone, 0},
    {Two(4, 4, 5, 4), kNone, 0},
    {Two(5, 6, 6, 2), kNone, 0},
    {Two(6, 7, 7, 1), Two(6, 6, 7, 2), Bits({1, 2, 3, 5, 6, 7})},
    {One(7), kNone, 0}}, 0};
constexpr SpreadRatio kSpread5of4 = {4, 5, {
    {One(0), kNone, 0},
    {Two(0, 2, 1, 6), kNone, 0},
    {Two(1, 4, 2, 4), kNone, 0},
    {Two(2, 6, 3, 2), kNone, 0},
    {One(3), kNone, 0}}, 0};
constexpr SpreadRatio kSpread4of3 = {3, 4, {
    {One(0), kNone, 0},
    {Two(0, 2, 1, 6), Two(0, 4, 1, 4), Bits({1, 2})},
    {Two(1, 6, 2, 2), Two(1, 4, 2, 4), Bits({1, 2})},
    {One(2), kNone, 0}}, 0};
constexpr SpreadRatio kSpread3of2 = {2, 3, {
    {One(0), kNone, 0},
    {Two(0, 2, 1, 6), Two(0, 4, 1, 4), Bits({1, 2})},
    {Two(1, 6, 2, 2), Two(1, 4, 2, 4), Bits({1, 2})}}, Bits({2})};
constexpr SpreadRatio kSpread7of4 = {4, 7, {
    {One(0), kNone, 0},
    {Two(0, 4, 1, 4), kNone, 0},
    {Two(1, 7, 2, 1), Two(1, 6, 2, 2), Bits({1, 2, 3, 4, 5, 6})},
    {Two(1, 2, 2, 6), Two(1, 4, 2, 4), Bits({2, 5})},
    {Two(2, 6, 3, 2), Two(2, 4, 3, 4), Bits({2, 5})},
    {Two(2, 1, 3, 7), Two(2, 2, 3, 6), Bits({1, 2, 3, 4, 5, 6})},
    {Two(3, 4, 4, 4), kNone, 0}}, Bits({6})};
constexpr SpreadRatio kSpread9of4 = {4, 9, {
    {One(0), kNone, 0},
    {Two(0, 4, 1, 4), Two(0, 6, 1, 2), Bits({2, 7})},
    {One(1), Two(0, 2, 1, 6), Bits({1, 2, 4, 5, 7, 8})},
    {Two(1, 6, 2, 2), kNone, 0},
    {Two(1, 2, 2, 6), kNone, 0},
    {Two(2, 6, 3, 2), kNone, 0},
    {Two(2, 2, 3, 6), kNone, 0},
    {One(3), Two(3, 6, 4, 2), Bits({1, 2, 4, 5, 7, 8})},
    {Two(3, 4, 4, 4), Two(3, 2, 4, 6), Bits({2, 7})}}, Bits({7, 8})};
constexpr SpreadRatio kSpread5of2 = {2, 5, {
    {One(0), kNone, 0},
    {Two(0, 4, 1, 4), kNone, 0},
    {Two(0, 2, 1, 6), kNone, 0},
    {Two(1, 6, 2, 2), kNone, 0},
    {Two(1, 4, 2, 4), kNone, 0}}, Bits({3, 4})};
constexpr SpreadRatio kSpread3of1 = {1, 3, {
    {One(0), kNone, 0},
    {Two(0, 6, 1, 2), Two(0, 4, 1, 4), Bits({1, 2})},
    {Two(0, 2, 1, 6), Two(0, 4, 1, 4), Bits({1, 2})}}, Bits({1, 2})};
// clang-format on

// One direction's entry for position p: the edge copy in a last block, else normal or changed by
// the other direction's position (an edge copy there counts as no position).
Entry EntryOf(const SpreadRatio& r, int p, bool last, int other, bool otherIsCopy)
{
    if (last && (r.edge >> p & 1))
        return One(r.d - 1);
    const Position& at = r.positions[p];
    if (!otherIsCopy && (at.when >> other & 1))
        return at.changed;
    return at.normal;
}

// The grid in sixteenths (row weight x column weight, both in eighths, over 4).
Grid SpreadGrid(const SpreadRatio& r)
{
    Grid g;
    g.n = r.d;
    g.m = r.l;
    for (int kind = 0; kind < 4; ++kind) {
        const bool lastColumn = kind & 1, lastRow = kind & 2;
        for (int j = 0; j < r.l; ++j) {
            for (int i = 0; i < r.l; ++i) {
                const bool columnCopy = lastColumn && (r.edge >> i & 1);
                const bool rowCopy = lastRow && (r.edge >> j & 1);
                const Entry row = EntryOf(r, j, lastRow, i, columnCopy);
                const Entry column = EntryOf(r, i, lastColumn, j, rowCopy);
                Cell& cell = g.cells[kind][j][i];
                for (int a = 0; a < row.count; ++a)
                    for (int b = 0; b < column.count; ++b)
                        cell.Add(column.index[b], row.index[a], row.weight[a] * column.weight[b] / 4);
            }
        }
    }
    return g;
}

// A sum of spread words in sixteenths to RGB565.
inline uint16_t FromSpread(uint32_t sum)
{
    const uint32_t r = sum >> 4;
    return static_cast<uint16_t>((r & 0xF81F) | ((r >> 16) & 0x07E0));
}

template <Turning T>
void EnlargeSpread(const Grid& g, const void* source, void* destination, int32_t width, int32_t height,
                   int32_t outWidth, int32_t outHeight, bool clear, bool evenColumn)
{
    const int32_t n = g.n, m = g.m;
    const int32_t bw = width / n, bh = height / n;
    const Place p = PlaceOf(bw * m, bh * m, T, outWidth, outHeight, evenColumn);
    if (!p.fits)
        return;
    auto* out = static_cast<uint16_t*>(destination);
    if (clear)
        ClearBorders(out, outWidth, outHeight, p.x0, p.y0, T == Turning::None ? p.ew : p.eh,
                     T == Turning::None ? p.eh : p.ew);
    WalkRows(g, static_cast<const uint32_t*>(source), width, height,
             [&](int32_t Y, int32_t X0, int32_t count, const uint32_t* sums) {
                 for (int32_t k = 0; k < count; ++k)
                     out[At<T>(p, outWidth, X0 + k, Y)] = FromSpread(sums[k]);
             });
}

#define SPREAD_GRID(name, table)                 \
    const Grid& name()                           \
    {                                            \
        static const Grid g = SpreadGrid(table); \
        return g;                                \
    }
SPREAD_GRID(Spread9of8, kSpread9of8)
SPREAD_GRID(Spread5of4, kSpread5of4)
SPREAD_GRID(Spread4of3, kSpread4of3)
SPREAD_GRID(Spread3of2, kSpread3of2)
SPREAD_GRID(Spread7of4, kSpread7of4)
SPREAD_GRID(Spread9of4, kSpread9of4)
SPREAD_GRID(Spread5of2, kSpread5of2)
SPREAD_GRID(Spread3of1, kSpread3of1)
#undef SPREAD_GRID

// The per-component mean of two RGB565 pixels, rounded up.
inline uint32_t Mean565(uint32_t a, uint32_t b)
{
    return (a | b) - (((a ^ b) >> 1) & 0x7BEF);
}

}  // namespace

#define DITHER_KERNEL(name, grid, turn, phases, clear, even)                                            \
    void name(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,              \
              int32_t outHeight)                                                                        \
    {                                                                                                   \
        EnlargeDither<turn, phases>(grid(), src, dst, width, height, outWidth, outHeight, clear, even); \
    }
DITHER_KERNEL(UpscaleRgb565Dither_9of8, Grid9of8, Turning::None, Phases::Plain, false, false)
DITHER_KERNEL(UpscaleRgb565Dither_9of8Ccw, Grid9of8, Turning::Ccw, Phases::Plain, false, false)
DITHER_KERNEL(UpscaleRgb565Dither_9of8Cw, Grid9of8, Turning::Cw, Phases::Plain, false, false)
DITHER_KERNEL(UpscaleRgb565Dither_5of4, Grid5of4, Turning::None, Phases::Plain, false, false)
DITHER_KERNEL(UpscaleRgb565Dither_5of4Ccw, Grid5of4, Turning::Ccw, Phases::Plain, false, false)
DITHER_KERNEL(UpscaleRgb565Dither_5of4Cw, Grid5of4, Turning::Cw, Phases::Plain, false, false)
DITHER_KERNEL(UpscaleRgb565Dither_4of3, Grid4of3, Turning::None, Phases::Plain, false, true)
DITHER_KERNEL(UpscaleRgb565Dither_4of3Ccw, Grid4of3, Turning::Ccw, Phases::Plain, false, true)
DITHER_KERNEL(UpscaleRgb565Dither_4of3Cw, Grid4of3, Turning::Cw, Phases::RowsSwapped, false, true)
DITHER_KERNEL(UpscaleRgb565Dither_7of4, Grid7of4, Turning::None, Phases::Plain, true, false)
DITHER_KERNEL(UpscaleRgb565Dither_5of2, Grid5of2, Turning::None, Phases::FiveHalves, true, false)
#undef DITHER_KERNEL

#define SPREAD_KERNEL(name, grid, turn, clear, even)                                            \
    void name(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,      \
              int32_t outHeight)                                                                \
    {                                                                                           \
        EnlargeSpread<turn>(grid(), src, dst, width, height, outWidth, outHeight, clear, even); \
    }
SPREAD_KERNEL(UpscaleRgb565_9of8, Spread9of8, Turning::None, false, false)
SPREAD_KERNEL(UpscaleRgb565_9of8Ccw, Spread9of8, Turning::Ccw, false, false)
SPREAD_KERNEL(UpscaleRgb565_9of8Cw, Spread9of8, Turning::Cw, false, false)
SPREAD_KERNEL(UpscaleRgb565_5of4, Spread5of4, Turning::None, false, false)
SPREAD_KERNEL(UpscaleRgb565_5of4Ccw, Spread5of4, Turning::Ccw, false, false)
SPREAD_KERNEL(UpscaleRgb565_5of4Cw, Spread5of4, Turning::Cw, false, false)
SPREAD_KERNEL(UpscaleRgb565_4of3, Spread4of3, Turning::None, false, true)
SPREAD_KERNEL(UpscaleRgb565_4of3Ccw, Spread4of3, Turning::Ccw, false, true)
SPREAD_KERNEL(UpscaleRgb565_4of3Cw, Spread4of3, Turning::Cw, false, true)
SPREAD_KERNEL(UpscaleRgb565_3of2, Spread3of2, Turning::None, true, false)
SPREAD_KERNEL(UpscaleRgb565_7of4, Spread7of4, Turning::None, true, false)
SPREAD_KERNEL(UpscaleRgb565_9of4, Spread9of4, Turning::None, true, false)
SPREAD_KERNEL(UpscaleRgb565_5of2, Spread5of2, Turning::None, true, false)
SPREAD_KERNEL(UpscaleRgb565_3of1, Spread3of1, Turning::None, true, false)
#undef SPREAD_KERNEL

namespace {

// One output row of sums of four spaced words (enlarged pixels 0 .. count - 1) to RGB565 through
// the dither tables, the row's phase part `rowPhase` (0 or 2) and each pixel's column bit. The
// vector loop forms the tables' entries from their rule, min((v + offset) >> bits, top), eight
// pixels at a time in 16-bit lanes; the tail reads the tables.
void DitherRow(uint16_t* out, const uint32_t* sums, int32_t count, int rowPhase)
{
    int32_t x = 0;
#if defined(__SSE2__)
    static constexpr int16_t kOffsets5[4] = {7, 3, 1, 5}, kOffsets6[4] = {3, 1, 0, 2};
    const __m128i offset5 = _mm_set_epi16(
        kOffsets5[rowPhase + 1], kOffsets5[rowPhase], kOffsets5[rowPhase + 1], kOffsets5[rowPhase],
        kOffsets5[rowPhase + 1], kOffsets5[rowPhase], kOffsets5[rowPhase + 1], kOffsets5[rowPhase]);
    const __m128i offset6 = _mm_set_epi16(
        kOffsets6[rowPhase + 1], kOffsets6[rowPhase], kOffsets6[rowPhase + 1], kOffsets6[rowPhase],
        kOffsets6[rowPhase + 1], kOffsets6[rowPhase], kOffsets6[rowPhase + 1], kOffsets6[rowPhase]);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i top5 = _mm_set1_epi16(31), top6 = _mm_set1_epi16(63);
    for (; x + 8 <= count; x += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x + 4));
        auto component = [&](int shift) {
            return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), byte),
                                   _mm_and_si128(_mm_srli_epi32(hi, shift), byte));
        };
        const __m128i r = _mm_min_epi16(_mm_srli_epi16(_mm_add_epi16(component(22), offset5), 3), top5);
        const __m128i g = _mm_min_epi16(_mm_srli_epi16(_mm_add_epi16(component(12), offset6), 2), top6);
        const __m128i b = _mm_min_epi16(_mm_srli_epi16(_mm_add_epi16(component(2), offset5), 3), top5);
        const __m128i pixels = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    }
#endif
    for (; x < count; ++x)
        out[x] = Dither(sums[x], 2, rowPhase + (x & 1));
}

}  // namespace

// The sums of a block row's three output rows go to a row buffer each, then through the dither
// a row at a time.
void UpscaleRgb565Dither_3of2(const void* source, void* destination, int32_t width, int32_t height,
                              int32_t outWidth, int32_t outHeight)
{
    const Place p = PlaceOf(width / 2 * 3, height / 2 * 3, Turning::None, outWidth, outHeight, false);
    if (!p.fits)
        return;
    auto* out = static_cast<uint16_t*>(destination);
    ClearBorders(out, outWidth, outHeight, p.x0, p.y0, p.ew, p.eh);
    std::vector<uint32_t> rows(3 * static_cast<size_t>(p.ew));
    uint32_t* s0 = rows.data();
    uint32_t* s1 = s0 + p.ew;
    uint32_t* s2 = s1 + p.ew;
    const auto* src = static_cast<const uint32_t*>(source);
    for (int32_t by = 0; by < height / 2; ++by) {
        ThreeHalvesRow(src, width, height, by, s0, s1, s2,
                       [](uint32_t* line, int32_t X, int, uint32_t sum) { line[X] = sum; });
        uint16_t* o0 = out + (p.y0 + 3 * by) * outWidth + p.x0;
        const int ph0 = (3 * by) & 1 ? 2 : 0;
        DitherRow(o0, s0, p.ew, ph0);
        DitherRow(o0 + outWidth, s1, p.ew, 2 - ph0);
        DitherRow(o0 + 2 * outWidth, s2, p.ew, ph0);
    }
}

void UpscaleRgb565Dither_3of1(const void* source, void* destination, int32_t width, int32_t height,
                              int32_t outWidth, int32_t outHeight)
{
    const Place p = PlaceOf(3 * width, 3 * height, Turning::None, outWidth, outHeight, false);
    if (!p.fits)
        return;
    auto* out = static_cast<uint16_t*>(destination);
    ClearBorders(out, outWidth, outHeight, p.x0, p.y0, p.ew, p.eh);
    Triple(static_cast<const uint32_t*>(source), width, height, out + p.y0 * outWidth + p.x0, outWidth,
           [](uint16_t* line, int32_t X, int rowPhase, uint32_t sum) {
               line[X] = Dither(sum, 2, rowPhase + (X & 1));
           });
}

// The truncated means go to two row buffers as sums in quarters (a mean of two words counted
// twice, a word four times: the same components), then through the dither a row at a time. The
// repeated last column takes phase 0, the repeated last rows the phases of an even row.
void UpscaleRgb565Dither_2of1(const void* source, void* destination, int32_t width, int32_t height,
                              int32_t outWidth, int32_t outHeight)
{
    const Place p = PlaceOf(2 * width, 2 * height, Turning::None, outWidth, outHeight, true);
    if (!p.fits)
        return;
    const auto* src = static_cast<const uint32_t*>(source);
    auto* out = static_cast<uint16_t*>(destination);
    ClearBorders(out, outWidth, outHeight, p.x0, p.y0, p.ew, p.eh);
    std::vector<uint32_t> rows(4 * static_cast<size_t>(width));
    uint32_t* upperSums = rows.data();
    uint32_t* lowerSums = upperSums + 2 * width;
    const int32_t body = 2 * (width - 1);
    for (int32_t y = 0; y < height; ++y) {
        const bool lastRow = y == height - 1;
        const uint32_t* row = src + y * width;
        const uint32_t* below = lastRow ? row : row + width;
        uint16_t* upper = out + (p.y0 + 2 * y) * outWidth + p.x0;
        uint16_t* lower = upper + outWidth;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t next = x == width - 1 ? x : x + 1;
            const uint32_t a = row[x], b = row[next], c = below[x], d = below[next];
            upperSums[2 * x] = 4 * a;
            upperSums[2 * x + 1] = 2 * (a + b);
            lowerSums[2 * x] = 2 * (a + c);
            lowerSums[2 * x + 1] = a + b + c + d;
        }
        DitherRow(upper, upperSums, body, 0);
        DitherRow(lower, lowerSums, body, lastRow ? 0 : 2);
        for (int32_t k = body; k < body + 2; ++k) {
            upper[k] = Dither(upperSums[k], 2, 0);
            lower[k] = Dither(lowerSums[k], 2, 0);
        }
    }
}

void UpscaleRgb565_2of1(const void* source, void* destination, int32_t width, int32_t height,
                        int32_t outWidth, int32_t outHeight)
{
    const Place p = PlaceOf(2 * width, 2 * height, Turning::None, outWidth, outHeight, true);
    if (!p.fits)
        return;
    const auto* src = static_cast<const uint16_t*>(source);
    auto* out = static_cast<uint16_t*>(destination);
    ClearBorders(out, outWidth, outHeight, p.x0, p.y0, p.ew, p.eh);
    for (int32_t i = 0; i < height; ++i) {
        const uint16_t* row = src + i * width;
        const uint16_t* below = i + 1 < height ? row + width : row;
        uint16_t* upper = out + (p.y0 + 2 * i) * outWidth + p.x0;
        uint16_t* lower = upper + outWidth;
        uint32_t down = Mean565(row[0], below[0]);
        for (int32_t j = 0; j < width; ++j) {
            const int32_t next = j + 1 < width ? j + 1 : j;
            const uint32_t downNext = Mean565(row[next], below[next]);
            upper[2 * j] = row[j];
            upper[2 * j + 1] = static_cast<uint16_t>(Mean565(row[j], row[next]));
            lower[2 * j] = static_cast<uint16_t>(down);
            lower[2 * j + 1] = static_cast<uint16_t>(Mean565(down, downNext));
            down = downNext;
        }
    }
}

bool UpscaleFits(ImgPlaneKernel kernel, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight)
{
    struct Known
    {
        ImgPlaneKernel kernel;
        int32_t n, m;
        bool turns;
        int32_t minBlocks, minWidth, minHeight;
        bool evenWidth;
    };
    // clang-format off
    static const Known known[] = {
        {UpscaleRgb32_9of8, 8, 9, false, 1, 0, 0, false}, {UpscaleRgb32_5of4, 4, 5, false, 1, 0, 0, false},
        {UpscaleRgb32_4of3, 3, 4, false, 1, 0, 0, false}, {UpscaleRgb32_3of2, 2, 3, false, 1, 0, 0, false},
        {UpscaleRgb32_7of4, 4, 7, false, 1, 0, 0, false}, {UpscaleRgb32_2of1, 1, 2, false, 1, 0, 0, false},
        {UpscaleRgb32_9of4, 4, 9, false, 1, 0, 0, false}, {UpscaleRgb32_5of2, 2, 5, false, 1, 0, 0, false},
        {UpscaleRgb32_3of1, 1, 3, false, 1, 4, 2, true},
        {UpscaleRgb565Dither_9of8, 8, 9, false, 1, 0, 0, false},
        {UpscaleRgb565Dither_9of8Ccw, 8, 9, true, 1, 0, 0, false},
        {UpscaleRgb565Dither_9of8Cw, 8, 9, true, 1, 0, 0, false},
        {UpscaleRgb565Dither_5of4, 4, 5, false, 1, 0, 0, false},
        {UpscaleRgb565Dither_5of4Ccw, 4, 5, true, 1, 0, 0, false},
        {UpscaleRgb565Dither_5of4Cw, 4, 5, true, 1, 0, 0, false},
        {UpscaleRgb565Dither_4of3, 3, 4, false, 1, 0, 0, false},
        {UpscaleRgb565Dither_4of3Ccw, 3, 4, true, 1, 0, 0, false},
        {UpscaleRgb565Dither_4of3Cw, 3, 4, true, 1, 0, 0, false},
        {UpscaleRgb565Dither_3of2, 2, 3, false, 2, 0, 0, false},
        {UpscaleRgb565Dither_7of4, 4, 7, false, 2, 0, 0, false},
        {UpscaleRgb565Dither_2of1, 1, 2, false, 1, 8, 2, false},
        {UpscaleRgb565Dither_5of2, 2, 5, false, 2, 0, 0, false},
        {UpscaleRgb565Dither_3of1, 1, 3, false, 1, 4, 2, true},
        {UpscaleRgb565_9of8, 8, 9, false, 1, 0, 0, false}, {UpscaleRgb565_9of8Ccw, 8, 9, true, 1, 0, 0, false},
        {UpscaleRgb565_9of8Cw, 8, 9, true, 1, 0, 0, false}, {UpscaleRgb565_5of4, 4, 5, false, 1, 0, 0, false},
        {UpscaleRgb565_5of4Ccw, 4, 5, true, 1, 0, 0, false}, {UpscaleRgb565_5of4Cw, 4, 5, true, 1, 0, 0, false},
        {UpscaleRgb565_4of3, 3, 4, false, 1, 0, 0, false}, {UpscaleRgb565_4of3Ccw, 3, 4, true, 1, 0, 0, false},
        {UpscaleRgb565_4of3Cw, 3, 4, true, 1, 0, 0, false}, {UpscaleRgb565_3of2, 2, 3, false, 2, 0, 0, true},
        {UpscaleRgb565_7of4, 4, 7, false, 2, 0, 0, false}, {UpscaleRgb565_2of1, 1, 2, false, 1, 8, 2, false},
        {UpscaleRgb565_9of4, 4, 9, false, 2, 0, 0, false}, {UpscaleRgb565_5of2, 2, 5, false, 2, 0, 0, true},
        {UpscaleRgb565_3of1, 1, 3, false, 2, 0, 0, true},
    };
    // clang-format on
    for (const Known& k : known) {
        if (k.kernel != kernel)
            continue;
        if (width / k.n < k.minBlocks || height / k.n < k.minBlocks || width < k.minWidth ||
            height < k.minHeight || (k.evenWidth && (width & 1)))
            return false;
        const int64_t ew = int64_t(width / k.n) * k.m, eh = int64_t(height / k.n) * k.m;
        return (k.turns ? eh : ew) <= outWidth && (k.turns ? ew : eh) <= outHeight;
    }
    return false;
}
