// Test-side references of the RGB565 enlarging kernels: the dithered ones from the components of
// the 32-bit kernel of the same grid, the dither formula, the phase rules, the turn, placement and
// clearing as written; the undithered spread-word ones from their position tables, per component
// with exact fractions.
#pragma once

#include "media/vidora/imgconvert/ImgKernels.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace imgref565 {

// Computes the complete output buffer, border included, one pixel at a time and without sharing
// arithmetic with the RGB565 kernels. The tables kDithered and Spreads() pair a kernel with its
// grid and layout rules, and DitherReference or SpreadReference turns one entry plus a source
// picture into the expected words. Both work in upright coordinates (X, Y), so phases and weights
// are chosen before any turn, and Placement::At alone maps the result into the output.
// Dither2of1Reference needs no table entry and reads words laid out by Spaced, while the
// spread-word path reads the layout of SpreadOf.
enum Turn { kNone, kCcw, kCw };
// Selects the branch of PhaseOf. In kDithered only the clockwise 4/3 entry uses kRowsSwapped and
// only 5/2 uses kFiveHalves; the rest take the plain parity of column and row.
enum PhaseRule { kPlain, kRowsSwapped, kFiveHalves };

// With `spaced` set the words follow the layout of Spaced and `mask` is ignored; otherwise `mask`
// keeps just the bits that the source format under test uses.
inline std::vector<uint32_t> RandomWords(int w, int h, uint32_t seed, uint32_t mask, bool spaced)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> v(size_t(w) * h);
    for (auto& p : v)
        p = spaced ? ((random() & 0xFF) << 20 | (random() & 0xFF) << 10 | (random() & 0xFF))
                   : random() & mask;
    return v;
}

// Each 8-bit component gets a 10-bit field, so four such words can be added without a carry into
// the neighbour: 4 * 255 = 1020 still fits below 1024.
inline uint32_t Spaced(int r, int g, int b)
{
    return uint32_t(r) << 20 | uint32_t(g) << 10 | uint32_t(b);
}

// Reduces an 8-bit component to 5 or 6 bits after adding an offset chosen by the phase k, which
// must be 0 to 3. For v = 100 and 5 bits, phases 0 to 3 give 107, 103, 101 and 105 before the
// shift, hence 13, 12, 12 and 13.
inline int Quantise(int v, int bits, int k)
{
    const int five[4] = {7, 3, 1, 5}, six[4] = {3, 1, 0, 2};
    const int q = bits == 5 ? (v + five[k]) >> 3 : (v + six[k]) >> 2;
    // The offset can carry past the top value: 255 + 7 = 262 shifts to 32, which would spill into
    // the next field of the packed word, so it is held at 31 (63 for 6 bits).
    return std::min(q, (1 << bits) - 1);
}

// All three components of a pixel share one phase; green differs only in its offsets and its extra
// bit.
inline uint16_t Pack(int r, int g, int b, int k)
{
    return uint16_t(Quantise(r, 5, k) << 11 | Quantise(g, 6, k) << 5 | Quantise(b, 5, k));
}

struct Dithered
{
    const char* name;
    ImgPlaneKernel kernel;
    ImgPlaneKernel components;  // the 32-bit kernel of the same grid
    // A block of n x n source pixels becomes m x m output pixels.
    int n, m;
    Turn turn;
    PhaseRule phases;
    // `clears` tells whether the border around the picture becomes zero or keeps its earlier
    // content; `evenColumn` rounds the picture's left edge down to an even column.
    bool clears, evenColumn;
};

// Turned entries name the same upright 32-bit kernel as their unturned one, since DitherReference
// does the turning itself.
inline const Dithered kDithered[] = {
    {"9/8", UpscaleRgb565Dither_9of8, UpscaleRgb32_9of8, 8, 9, kNone, kPlain, false, false},
    {"9/8 ccw", UpscaleRgb565Dither_9of8Ccw, UpscaleRgb32_9of8, 8, 9, kCcw, kPlain, false, false},
    {"9/8 cw", UpscaleRgb565Dither_9of8Cw, UpscaleRgb32_9of8, 8, 9, kCw, kPlain, false, false},
    {"5/4", UpscaleRgb565Dither_5of4, UpscaleRgb32_5of4, 4, 5, kNone, kPlain, false, false},
    {"5/4 ccw", UpscaleRgb565Dither_5of4Ccw, UpscaleRgb32_5of4, 4, 5, kCcw, kPlain, false, false},
    {"5/4 cw", UpscaleRgb565Dither_5of4Cw, UpscaleRgb32_5of4, 4, 5, kCw, kPlain, false, false},
    {"4/3", UpscaleRgb565Dither_4of3, UpscaleRgb32_4of3, 3, 4, kNone, kPlain, false, true},
    {"4/3 ccw", UpscaleRgb565Dither_4of3Ccw, UpscaleRgb32_4of3, 3, 4, kCcw, kPlain, false, true},
    {"4/3 cw", UpscaleRgb565Dither_4of3Cw, UpscaleRgb32_4of3, 3, 4, kCw, kRowsSwapped, false, true},
    {"3/2", UpscaleRgb565Dither_3of2, UpscaleRgb32_3of2, 2, 3, kNone, kPlain, true, false},
    {"7/4", UpscaleRgb565Dither_7of4, UpscaleRgb32_7of4, 4, 7, kNone, kPlain, true, false},
    {"5/2", UpscaleRgb565Dither_5of2, UpscaleRgb32_5of2, 2, 5, kNone, kFiveHalves, true, false},
    {"3", UpscaleRgb565Dither_3of1, UpscaleRgb32_3of1, 1, 3, kNone, kPlain, true, false},
};

// Takes upright coordinates and the picture's size in blocks; the result is column parity plus
// twice row parity, except where an entry's rule changes it.
inline int PhaseOf(const Dithered& d, int X, int Y, int bw, int bh)
{
    if (d.phases == kRowsSwapped)
        return (X % 2) + 2 * (1 - Y % 2);
    if (d.phases == kFiveHalves) {
        const int bx = X / 5, by = Y / 5, i = X % 5, j = Y % 5;
        // The last two rows of the bottom blocks use a single phase per block, whatever the
        // column. With bh = 2, rows 8 and 9 give 1 + 2 = 3 in block column 0 and 0 + 2 = 2 in
        // block column 1. This test comes first, so it also decides the bottom right corner.
        if (by == bh - 1 && j >= 3)
            return (bx * 5 + 1) % 2 + 2 * ((by * 5 + 4) % 2);
        // The last two columns of the rightmost blocks share a phase within each row. With bw = 2,
        // columns 8 and 9 get (5 + 4) % 2 = 1 in row 0, and (5 + 3) % 2 + 2 = 2 in row 1.
        if (bx == bw - 1 && i >= 3)
            return (bx * 5 + (j % 2 == 0 ? 4 : 3)) % 2 + 2 * (Y % 2);
    }
    return X % 2 + 2 * (Y % 2);
}

// Where enlarged pixel (X, Y) of an ew x eh picture lands in the output.
struct Placement
{
    int x0, y0, ew, eh;
    Turn turn;
    // Returns an index into a buffer of outW words per row and does no clipping, so the placed
    // picture must fit the output. For a 4 x 2 picture, upright (0, 0) lands at the bottom left
    // (x0, y0 + 3) when turned counterclockwise and at the top right (x0 + 1, y0) when turned
    // clockwise.
    size_t At(int outW, int X, int Y) const
    {
        if (turn == kCcw)  // placed (x, y) shows X = ew - 1 - y, Y = x
            return size_t(y0 + ew - 1 - X) * outW + x0 + Y;
        if (turn == kCw)  // placed (x, y) shows X = y, Y = eh - 1 - x
            return size_t(y0 + X) * outW + x0 + eh - 1 - Y;
        return size_t(y0 + Y) * outW + x0 + X;
    }
};

// Centres the picture; an odd leftover pixel goes to the right or bottom. ew and eh stay upright
// in the result, because At needs them that way, and only the centring uses the swapped size.
inline Placement Place(int ew, int eh, Turn turn, bool evenColumn, int outW, int outH)
{
    const int pw = turn == kNone ? ew : eh, ph = turn == kNone ? eh : ew;
    int x0 = (outW - pw) / 2;
    // A left margin of 3 becomes 2, for example, which makes the right margin one wider.
    if (evenColumn)
        x0 -= x0 % 2;
    return {x0, (outH - ph) / 2, ew, eh, turn};
}

inline std::vector<uint16_t> DitherReference(const Dithered& d, const std::vector<uint32_t>& src, int w,
                                             int h, int outW, int outH, uint16_t before)
{
    // Whole blocks only: source columns and rows beyond the last full block add nothing to the
    // enlarged size.
    const int bw = w / d.n, bh = h / d.n, ew = bw * d.m, eh = bh * d.m;
    std::vector<uint32_t> rgb(size_t(ew) * eh);
    // The target is exactly ew x eh, so the 32-bit kernel has no border to place and rgb can be
    // indexed directly by upright coordinates.
    d.components(src.data(), rgb.data(), w, h, ew, eh);
    // `before` is the value the caller's output buffer held ahead of the kernel run; kernels that
    // do not clear must leave it in the border.
    std::vector<uint16_t> out(size_t(outW) * outH, d.clears ? 0 : before);
    const Placement p = Place(ew, eh, d.turn, d.evenColumn, outW, outH);
    for (int Y = 0; Y < eh; ++Y) {
        for (int X = 0; X < ew; ++X) {
            const uint32_t c = rgb[size_t(Y) * ew + X];
            out[p.At(outW, X, Y)] = Pack(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, PhaseOf(d, X, Y, bw, bh));
        }
    }
    return out;
}

// The dithered 2x kernel: truncated means, the last two columns and rows repeated with their own
// phases.
inline std::vector<uint16_t> Dither2of1Reference(const std::vector<uint32_t>& src, int w, int h, int outW,
                                                 int outH)
{
    std::vector<uint16_t> out(size_t(outW) * outH, 0);
    // Dividing by 2 twice and doubling again rounds the left margin down to an even column; the
    // top margin is only halved.
    const int x0 = (outW - 2 * w) / 2 / 2 * 2, y0 = (outH - 2 * h) / 2;
    auto component = [&](int x, int y, int shift) { return int(src[size_t(y) * w + x] >> shift & 0x3FF); };
    for (int Y = 0; Y < 2 * h; ++Y) {
        for (int X = 0; X < 2 * w; ++X) {
            // Clamping makes the last source column and row their own neighbour, so the mean there
            // returns the sample itself: (a + a) / 2 = a.
            const int x = X / 2, y = Y / 2, x1 = std::min(x + 1, w - 1), y1 = std::min(y + 1, h - 1);
            int c[3];
            for (int i = 0; i < 3; ++i) {
                const int s = 20 - 10 * i;
                // An even X and Y copies one sample, one odd coordinate averages two and both odd
                // average four. The division comes once, after the whole sum, so 10 and 11 give
                // 10.
                int sum = component(x, y, s), count = 1;
                if (X % 2) {
                    sum += component(x1, y, s);
                    ++count;
                }
                if (Y % 2) {
                    sum += component(x, y1, s);
                    ++count;
                    if (X % 2) {
                        sum += component(x1, y1, s);
                        ++count;
                    }
                }
                c[i] = sum / count;
            }
            int k = X % 2 + 2 * (Y % 2);
            // The last two columns use phase 0 in every row, bottom corner included; the last two
            // rows elsewhere ignore the row's parity.
            if (X >= 2 * w - 2)
                k = 0;
            else if (Y >= 2 * h - 2)
                k = X % 2;
            out[size_t(y0 + Y) * outW + x0 + X] = Pack(c[0], c[1], c[2], k);
        }
    }
    return out;
}

// Undithered spread-word tables: per position, the normal samples and weights in sixteenths, the
// changed ones and the other direction's positions that change them; and the edge copies.
struct Weights
{
    // Weights of a list add up to 16. A sample index equal to the block size d means the first
    // sample of the next block.
    std::vector<std::pair<int, int>> normal, changed;  // (sample, weight in 16ths)
    // When this is empty, `changed` is empty too and Samples never picks it.
    std::vector<int> when;
};

struct Spread
{
    const char* name;
    ImgPlaneKernel kernel;
    // A block of d x d source pixels becomes l x l output pixels.
    int d, l;
    Turn turn;
    bool clears, evenColumn, crossesBlocks;
    std::vector<Weights> positions;
    // Positions that would read sample d. In the last block there is no next block, so they copy
    // sample d - 1 instead.
    std::vector<int> edge;
};

// The same table serves both directions. In 4/3, position 1 mixes samples 0 and 1 as 4 : 12 while
// the other direction is at 0 or 3, but as 8 : 8 when it is at 1 or 2, so the inner pixel (1, 1)
// is an even mean of four samples.
inline const std::vector<Spread>& Spreads()
{
    using P = std::vector<std::pair<int, int>>;
    const std::vector<int> not048 = {1, 2, 3, 5, 6, 7};
    const std::vector<Weights> t9of8 = {
        {P{{0, 16}}, {}, {}},         {P{{0, 2}, {1, 14}}, P{{0, 4}, {1, 12}}, not048},
        {P{{1, 4}, {2, 12}}, {}, {}}, {P{{2, 8}, {3, 8}}, {}, {}},
        {P{{3, 8}, {4, 8}}, {}, {}},  {P{{4, 8}, {5, 8}}, {}, {}},
        {P{{5, 12}, {6, 4}}, {}, {}}, {P{{6, 14}, {7, 2}}, P{{6, 12}, {7, 4}}, not048},
        {P{{7, 16}}, {}, {}}};
    const std::vector<Weights> t5of4 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 4}, {1, 12}}, {}, {}},
                                        {P{{1, 8}, {2, 8}}, {}, {}},
                                        {P{{2, 12}, {3, 4}}, {}, {}},
                                        {P{{3, 16}}, {}, {}}};
    const std::vector<Weights> t4of3 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 4}, {1, 12}}, P{{0, 8}, {1, 8}}, {1, 2}},
                                        {P{{1, 12}, {2, 4}}, P{{1, 8}, {2, 8}}, {1, 2}},
                                        {P{{2, 16}}, {}, {}}};
    const std::vector<Weights> t3of2 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 4}, {1, 12}}, P{{0, 8}, {1, 8}}, {1, 2}},
                                        {P{{1, 12}, {2, 4}}, P{{1, 8}, {2, 8}}, {1, 2}}};
    const std::vector<Weights> t7of4 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 8}, {1, 8}}, {}, {}},
                                        {P{{1, 14}, {2, 2}}, P{{1, 12}, {2, 4}}, {1, 2, 3, 4, 5, 6}},
                                        {P{{1, 4}, {2, 12}}, P{{1, 8}, {2, 8}}, {2, 5}},
                                        {P{{2, 12}, {3, 4}}, P{{2, 8}, {3, 8}}, {2, 5}},
                                        {P{{2, 2}, {3, 14}}, P{{2, 4}, {3, 12}}, {1, 2, 3, 4, 5, 6}},
                                        {P{{3, 8}, {4, 8}}, {}, {}}};
    const std::vector<int> many = {1, 2, 4, 5, 7, 8};
    const std::vector<Weights> t9of4 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 8}, {1, 8}}, P{{0, 12}, {1, 4}}, {2, 7}},
                                        {P{{1, 16}}, P{{0, 4}, {1, 12}}, many},
                                        {P{{1, 12}, {2, 4}}, {}, {}},
                                        {P{{1, 4}, {2, 12}}, {}, {}},
                                        {P{{2, 12}, {3, 4}}, {}, {}},
                                        {P{{2, 4}, {3, 12}}, {}, {}},
                                        {P{{3, 16}}, P{{3, 12}, {4, 4}}, many},
                                        {P{{3, 8}, {4, 8}}, P{{3, 4}, {4, 12}}, {2, 7}}};
    const std::vector<Weights> t5of2 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 8}, {1, 8}}, {}, {}},
                                        {P{{0, 4}, {1, 12}}, {}, {}},
                                        {P{{1, 12}, {2, 4}}, {}, {}},
                                        {P{{1, 8}, {2, 8}}, {}, {}}};
    const std::vector<Weights> t3of1 = {{P{{0, 16}}, {}, {}},
                                        {P{{0, 12}, {1, 4}}, P{{0, 8}, {1, 8}}, {1, 2}},
                                        {P{{0, 4}, {1, 12}}, P{{0, 8}, {1, 8}}, {1, 2}}};
    // Built on the first call and kept for the whole run, so the returned reference and pointers
    // to its entries stay valid.
    static const std::vector<Spread> spreads = {
        {"9/8", UpscaleRgb565_9of8, 8, 9, kNone, false, false, false, t9of8, {}},
        {"9/8 ccw", UpscaleRgb565_9of8Ccw, 8, 9, kCcw, false, false, false, t9of8, {}},
        {"9/8 cw", UpscaleRgb565_9of8Cw, 8, 9, kCw, false, false, false, t9of8, {}},
        {"5/4", UpscaleRgb565_5of4, 4, 5, kNone, false, false, false, t5of4, {}},
        {"5/4 ccw", UpscaleRgb565_5of4Ccw, 4, 5, kCcw, false, false, false, t5of4, {}},
        {"5/4 cw", UpscaleRgb565_5of4Cw, 4, 5, kCw, false, false, false, t5of4, {}},
        {"4/3", UpscaleRgb565_4of3, 3, 4, kNone, false, true, false, t4of3, {}},
        {"4/3 ccw", UpscaleRgb565_4of3Ccw, 3, 4, kCcw, false, true, false, t4of3, {}},
        {"4/3 cw", UpscaleRgb565_4of3Cw, 3, 4, kCw, false, true, false, t4of3, {}},
        {"3/2", UpscaleRgb565_3of2, 2, 3, kNone, true, false, true, t3of2, {2}},
        {"7/4", UpscaleRgb565_7of4, 4, 7, kNone, true, false, true, t7of4, {6}},
        {"9/4", UpscaleRgb565_9of4, 4, 9, kNone, true, false, true, t9of4, {7, 8}},
        {"5/2", UpscaleRgb565_5of2, 2, 5, kNone, true, false, true, t5of2, {3, 4}},
        {"3", UpscaleRgb565_3of1, 1, 3, kNone, true, false, true, t3of1, {1, 2}},
    };
    return spreads;
}

inline bool Has(const std::vector<int>& set, int v)
{
    return std::find(set.begin(), set.end(), v) != set.end();
}

// One direction's samples for position p (the edge copy in a last block; the changed weights
// when the other position is in the set and is not an edge copy itself).
inline std::vector<std::pair<int, int>> Samples(const Spread& s, int p, bool last, int other,
                                                bool otherCopies)
{
    if (last && Has(s.edge, p))
        return {{s.d - 1, 16}};
    const Weights& w = s.positions[p];
    // An edge copy in the other direction suppresses the change. For 3/2 in the last block column,
    // i = 2 copies sample 1, so row position 1 keeps 4 : 12 although 2 is in its set.
    return !otherCopies && Has(w.when, other) ? w.changed : w.normal;
}

inline std::vector<uint16_t> SpreadReference(const Spread& s, const std::vector<uint32_t>& src, int w, int h,
                                             int outW, int outH, uint16_t before)
{
    const int bw = w / s.d, bh = h / s.d, ew = bw * s.l, eh = bh * s.l;
    std::vector<uint16_t> out(size_t(outW) * outH, s.clears ? 0 : before);
    const Placement p = Place(ew, eh, s.turn, s.evenColumn, outW, outH);
    for (int Y = 0; Y < eh; ++Y) {
        for (int X = 0; X < ew; ++X) {
            const int bx = X / s.l, i = X % s.l, by = Y / s.l, j = Y % s.l;
            const bool lastX = bx == bw - 1, lastY = by == bh - 1;
            // Each direction is asked with the other's position and whether that one is an edge
            // copy; passing the two the wrong way round would pick the wrong weights near the
            // right and bottom edges.
            const auto rows = Samples(s, j, lastY, i, lastX && Has(s.edge, i));
            const auto columns = Samples(s, i, lastX, j, lastY && Has(s.edge, j));
            int c[3] = {};
            // Order is red, green, blue, matching the fields of SpreadOf, with green above red.
            const int shifts[3] = {11, 21, 0}, masks[3] = {31, 63, 31};
            for (int k = 0; k < 3; ++k) {
                int sum = 0;  // in 256ths
                for (const auto& [ry, rw] : rows)
                    for (const auto& [cx, cw] : columns)
                        sum += rw * cw *
                               int(src[size_t(by * s.d + ry) * w + bx * s.d + cx] >> shifts[k] & masks[k]);
                // Truncates once, after both directions are combined. In 4/3 at i = 1, j = 0, blue
                // samples 10 and 13 give (10 * 4 + 13 * 12) * 16 = 3136, and 3136 / 256 is 12.
                c[k] = sum / 256;
            }
            out[p.At(outW, X, Y)] = uint16_t(c[0] << 11 | c[1] << 5 | c[2]);
        }
    }
    return out;
}

// Expects components already at 5, 6 and 5 bits. The gaps leave room for weights adding up to 16:
// blue reaches 31 * 16 = 496, below bit 11, and green 63 * 16 = 1008, which from bit 21 still fits
// in 32 bits.
inline uint32_t SpreadOf(int r, int g, int b)
{
    return uint32_t(r) << 11 | uint32_t(g) << 21 | uint32_t(b);
}

}  // namespace imgref565
