// The weight grids shared by the enlarging kernels that read spaced words (32-bit and dithered
// RGB565 output): every output position of an n x n source block takes one to four source pixels
// with weights in quarters that add up to 4. A grid is laid out once from the ratio's
// one-dimensional phases, or from its own table where the two-dimensional weights are not their
// product. Phases that reach into the next block read the block's last column or row instead in
// the last block of a row or the last block row. The 3/2 and three-times grids, the ones the
// renderer uses most, also have walks of their own written out case by case.
#pragma once

#include "media/vidora/imgconvert/UpscaleTables.h"

#include <cstdint>
#include <cstring>

namespace imggrid {

constexpr int32_t kMaxM = 9;

struct Term
{
    int8_t dx, dy, weight;  // source pixel relative to the block's top left; dx or dy = n is the next block
};

struct Cell
{
    int8_t count = 0;
    Term terms[4] = {};
    void Add(int dx, int dy, int weight)
    {
        if (weight == 0)
            return;
        for (int k = 0; k < count; ++k) {
            if (terms[k].dx == dx && terms[k].dy == dy) {
                terms[k].weight = static_cast<int8_t>(terms[k].weight + weight);
                return;
            }
        }
        terms[count++] = Term{static_cast<int8_t>(dx), static_cast<int8_t>(dy), static_cast<int8_t>(weight)};
    }
};

// The cells of one kernel for the four kinds of block: inner, last of its row, in the last block
// row, and the last block of all.
struct Grid
{
    int32_t n = 0, m = 0;
    Cell cells[4][kMaxM][kMaxM];
};

enum class Rule { Product, MixedIsFlat, Table };

// A one-dimensional phase as pairs of digits, weight then source index ("1031": 1 x p0 + 3 x p1).
struct Phase
{
    int count = 0;
    int index[2] = {};
    int weight[2] = {};
};

inline Phase ParsePhase(const char* text)
{
    Phase p;
    for (; text[0] && text[1]; text += 2) {
        p.weight[p.count] = text[0] - '0';
        p.index[p.count] = text[1] - '0';
        ++p.count;
    }
    return p;
}

// weight x weight / 4 rounded to the nearest quarter, halves to even.
inline int ProductWeight(int a, int b)
{
    const int p = a * b;
    const int q = p / 4;
    const int rest = p % 4;
    return rest > 2 || (rest == 2 && (q & 1)) ? q + 1 : q;
}

// "3b1 1c1": weight, column letter (a = 0), row digit.
inline Cell ParseCell(const char* text)
{
    Cell cell;
    while (*text) {
        if (*text == ' ') {
            ++text;
            continue;
        }
        cell.Add(text[1] - 'a', text[2] - '0', text[0] - '0');
        text += 3;
    }
    return cell;
}

inline void Finish(Grid* g)
{
    const int n = g->n;
    const int m = g->m;
    bool reachesX[kMaxM] = {}, reachesY[kMaxM] = {};
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < m; ++i) {
            for (int k = 0; k < g->cells[0][j][i].count; ++k) {
                reachesX[i] = reachesX[i] || g->cells[0][j][i].terms[k].dx == n;
                reachesY[j] = reachesY[j] || g->cells[0][j][i].terms[k].dy == n;
            }
        }
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < m; ++i) {
            // Last block of a row: column phase 0 of the same row, moved to the last column.
            Cell lastColumn = g->cells[0][j][i];
            if (reachesX[i]) {
                lastColumn = Cell{};
                for (const Term& t : g->cells[0][j][0].terms)
                    lastColumn.Add(n - 1, t.dy, t.weight);
            }
            // Last block row: row phase 0 of the same column, moved to the last row.
            Cell lastRow = g->cells[0][j][i];
            if (reachesY[j]) {
                lastRow = Cell{};
                for (const Term& t : g->cells[0][0][i].terms)
                    lastRow.Add(t.dx, n - 1, t.weight);
            }
            Cell both = reachesX[i] ? lastColumn : lastRow;
            if (reachesX[i] && reachesY[j]) {
                both = Cell{};
                both.Add(n - 1, n - 1, 4);
            } else if (reachesY[j]) {
                // In the last block of the last row a non-reaching column keeps the row rule.
                both = lastRow;
            }
            g->cells[1][j][i] = lastColumn;
            g->cells[2][j][i] = lastRow;
            g->cells[3][j][i] = both;
        }
    }
}

inline Grid FromPhases(int n, int m, const char* const* phases, Rule rule)
{
    Grid g;
    g.n = n;
    g.m = m;
    for (int j = 0; j < m; ++j) {
        const Phase row = ParsePhase(phases[j]);
        for (int i = 0; i < m; ++i) {
            const Phase column = ParsePhase(phases[i]);
            Cell& cell = g.cells[0][j][i];
            const bool flat = rule == Rule::MixedIsFlat && row.count == 2 && column.count == 2;
            for (int a = 0; a < row.count; ++a)
                for (int b = 0; b < column.count; ++b)
                    cell.Add(column.index[b], row.index[a],
                             flat ? 1 : ProductWeight(row.weight[a], column.weight[b]));
        }
    }
    Finish(&g);
    return g;
}

// Rows of cells separated by '|'.
inline Grid FromTable(int n, int m, const char* const* rows)
{
    Grid g;
    g.n = n;
    g.m = m;
    for (int j = 0; j < m; ++j) {
        const char* at = rows[j];
        for (int i = 0; i < m; ++i) {
            char cell[32] = {};
            int k = 0;
            while (*at && *at != '|' && k < 31)
                cell[k++] = *at++;
            if (*at == '|')
                ++at;
            g.cells[0][j][i] = ParseCell(cell);
        }
    }
    Finish(&g);
    return g;
}

inline constexpr const char* k9of8[] = {"40", "1031", "1132", "2223", "2324", "2425", "3516", "3617", "47"};
inline constexpr const char* k5of4[] = {"40", "1031", "2122", "3213", "43"};
inline constexpr const char* k4of3[] = {"40", "1031", "3112", "42"};
inline constexpr const char* k5of2[] = {"40", "2021", "1031", "3112", "2122"};

inline const Grid& Grid9of8()
{
    static const Grid g = FromPhases(8, 9, k9of8, Rule::Product);
    return g;
}
inline const Grid& Grid5of4()
{
    static const Grid g = FromPhases(4, 5, k5of4, Rule::Product);
    return g;
}
inline const Grid& Grid4of3()
{
    static const Grid g = FromPhases(3, 4, k4of3, Rule::MixedIsFlat);
    return g;
}
inline const Grid& Grid7of4()
{
    static const Grid g = FromTable(4, 7, kUpscale7of4Rows);
    return g;
}
inline const Grid& Grid9of4()
{
    static const Grid g = FromTable(4, 9, kUpscale9of4Rows);
    return g;
}
inline const Grid& Grid5of2()
{
    static const Grid g = FromPhases(2, 5, k5of2, Rule::Product);
    return g;
}
template <typename Pixel>
void ClearBorders(Pixel* out, int32_t outWidth, int32_t outHeight, int32_t x0, int32_t y0, int32_t pw,
                  int32_t ph)
{
    std::memset(out, 0, sizeof(Pixel) * outWidth * y0);
    for (int32_t row = y0; row < y0 + ph; ++row) {
        std::memset(out + row * outWidth, 0, sizeof(Pixel) * x0);
        std::memset(out + row * outWidth + x0 + pw, 0, sizeof(Pixel) * (outWidth - x0 - pw));
    }
    std::memset(out + (y0 + ph) * outWidth, 0, sizeof(Pixel) * outWidth * (outHeight - y0 - ph));
}

// A grid's cells with their source offsets in words for one source pitch, always four terms (the
// unused ones with weight 0), so that every output position costs the same straight-line sum.
struct Resolved
{
    int32_t offset[4];
    uint32_t weight[4];
};

constexpr int32_t kChunkBlocks = 16;

template <int M, typename EmitRow>
void WalkRowsOf(const Grid& g, const uint32_t* src, int32_t width, int32_t height, EmitRow& emit)
{
    const int32_t n = g.n;
    const int32_t bw = width / n, bh = height / n;
    Resolved cells[4][M][M];
    for (int kind = 0; kind < 4; ++kind) {
        for (int j = 0; j < M; ++j) {
            for (int i = 0; i < M; ++i) {
                const Cell& c = g.cells[kind][j][i];
                Resolved& r = cells[kind][j][i];
                for (int k = 0; k < 4; ++k) {
                    r.offset[k] = k < c.count ? c.terms[k].dy * width + c.terms[k].dx : 0;
                    r.weight[k] = k < c.count ? static_cast<uint32_t>(c.terms[k].weight) : 0;
                }
            }
        }
    }
    uint32_t sums[kChunkBlocks * M];
    for (int32_t by = 0; by < bh; ++by) {
        const int lastRow = by == bh - 1 ? 2 : 0;
        const uint32_t* blockRow = src + by * n * width;
        for (int32_t j = 0; j < M; ++j) {
            for (int32_t bx0 = 0; bx0 < bw; bx0 += kChunkBlocks) {
                const int32_t count = bw - bx0 < kChunkBlocks ? bw - bx0 : kChunkBlocks;
                for (int32_t b = 0; b < count; ++b) {
                    const int32_t bx = bx0 + b;
                    const Resolved* row = cells[lastRow | (bx == bw - 1 ? 1 : 0)][j];
                    const uint32_t* block = blockRow + bx * n;
                    for (int i = 0; i < M; ++i) {
                        const Resolved& r = row[i];
                        sums[b * M + i] = r.weight[0] * block[r.offset[0]] +
                                          r.weight[1] * block[r.offset[1]] +
                                          r.weight[2] * block[r.offset[2]] + r.weight[3] * block[r.offset[3]];
                    }
                }
                emit(by * M + j, bx0 * M, count * M, static_cast<const uint32_t*>(sums));
            }
        }
    }
}

// Walks the blocks of a width x height source of words (pitch width), block rows from the top and
// output rows of a block row from the top, and hands the weighted sums of each output row to
// emit(Y, X0, count, sums) in runs of whole blocks: sums[k] is for enlarged pixel (X0 + k, Y).
// The caller has checked that there is at least one block each way.
template <typename EmitRow>
void WalkRows(const Grid& g, const uint32_t* src, int32_t width, int32_t height, EmitRow&& emit)
{
    switch (g.m) {
        case 3:
            return WalkRowsOf<3>(g, src, width, height, emit);
        case 4:
            return WalkRowsOf<4>(g, src, width, height, emit);
        case 5:
            return WalkRowsOf<5>(g, src, width, height, emit);
        case 7:
            return WalkRowsOf<7>(g, src, width, height, emit);
        case 9:
            return WalkRowsOf<9>(g, src, width, height, emit);
        default:
            return;
    }
}

// Three times: each source pixel p owns the 3 x 3 output pixels from (3x, 3y); with r to its
// right, d below and e diagonally, the sums (weights adding up to 4) are 4p, 3p + r, p + 3r along
// the first row, 3p + d and p + 3d down the first column, and p + r + d + e elsewhere. In the last
// source column the three output columns take the first column's weights, in the last source row
// the three output rows the first row's. `first` is the output pixel of enlarged (0, 0);
// put(line, X, rowPhase, sum) writes enlarged pixel X of an output row whose dither phase row
// part (0 or 2) is rowPhase.
template <typename Pixel, typename Put>
void Triple(const uint32_t* src, int32_t width, int32_t height, Pixel* first, int32_t pitch, Put&& put)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = src + y * width;
        const bool lastRow = y == height - 1;
        const uint32_t* below = lastRow ? row : row + width;
        Pixel* o0 = first + 3 * y * pitch;
        Pixel* o1 = o0 + pitch;
        Pixel* o2 = o1 + pitch;
        const int ph0 = 0, ph1 = 2, ph2 = 0;  // rows 3y, 3y + 1 and 3y + 2 when 3y is even
        const int flip = (3 * y) & 1 ? 2 : 0;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = row[x], d = below[x];
            const int32_t X = 3 * x;
            if (x == width - 1) {
                const uint32_t top = 4 * p, mid = lastRow ? top : 3 * p + d, low = lastRow ? top : p + 3 * d;
                for (int k = 0; k < 3; ++k) {
                    put(o0, X + k, ph0 ^ flip, top);
                    put(o1, X + k, ph1 ^ flip, mid);
                    put(o2, X + k, ph2 ^ flip, low);
                }
                continue;
            }
            const uint32_t r = row[x + 1], e = below[x + 1];
            const uint32_t top0 = 4 * p, top1 = 3 * p + r, top2 = p + 3 * r;
            put(o0, X, ph0 ^ flip, top0);
            put(o0, X + 1, ph0 ^ flip, top1);
            put(o0, X + 2, ph0 ^ flip, top2);
            if (lastRow) {
                put(o1, X, ph1 ^ flip, top0);
                put(o1, X + 1, ph1 ^ flip, top1);
                put(o1, X + 2, ph1 ^ flip, top2);
                put(o2, X, ph2 ^ flip, top0);
                put(o2, X + 1, ph2 ^ flip, top1);
                put(o2, X + 2, ph2 ^ flip, top2);
                continue;
            }
            const uint32_t mean = p + r + d + e;
            put(o1, X, ph1 ^ flip, 3 * p + d);
            put(o1, X + 1, ph1 ^ flip, mean);
            put(o1, X + 2, ph1 ^ flip, mean);
            put(o2, X, ph2 ^ flip, p + 3 * d);
            put(o2, X + 1, ph2 ^ flip, mean);
            put(o2, X + 2, ph2 ^ flip, mean);
        }
    }
}

// Three halves: each 2 x 2 block (a b / c d) owns 3 x 3 output pixels; e and f are the first
// column of the next block, g and h the first row of the next block row, k the pixel diagonally
// past it. Along a row the phases are 4s0, s0 + 3s1, 3s1 + s2, down a column likewise, and where
// both directions are between pixels the four pixels count once each. In the last block of a row
// the third column takes the first column's weights on the block's last column, in the last block
// row the third row the first row's on its last row, and where both meet the last pixel itself.
// One block row `by`: its three output rows o0, o1 and o2 (enlarged rows 3 by to 3 by + 2), put()
// as for Triple.
template <typename Pixel, typename Put>
void ThreeHalvesRow(const uint32_t* src, int32_t width, int32_t height, int32_t by, Pixel* o0, Pixel* o1,
                    Pixel* o2, Put&& put)
{
    const int32_t bw = width / 2, bh = height / 2;
    const uint32_t* r0 = src + 2 * by * width;
    const uint32_t* r1 = r0 + width;
    const bool lastRow = by == bh - 1;
    const uint32_t* r2 = lastRow ? r1 : r1 + width;
    const int ph0 = (3 * by) & 1 ? 2 : 0, ph1 = 2 - ph0;
    for (int32_t bx = 0; bx < bw; ++bx) {
        const int32_t x = 2 * bx, X = 3 * bx;
        const uint32_t a = r0[x], b = r0[x + 1], c = r1[x], d = r1[x + 1];
        put(o0, X, ph0, 4 * a);
        put(o0, X + 1, ph0, a + 3 * b);
        put(o1, X, ph1, a + 3 * c);
        put(o1, X + 1, ph1, a + b + c + d);
        const uint32_t g = r2[x], h = r2[x + 1];
        put(o2, X, ph0, lastRow ? 4 * c : 3 * c + g);
        put(o2, X + 1, ph0, lastRow ? c + 3 * d : c + d + g + h);
        if (bx == bw - 1) {
            put(o0, X + 2, ph0, 4 * b);
            put(o1, X + 2, ph1, b + 3 * d);
            put(o2, X + 2, ph0, lastRow ? 4 * d : 3 * d + h);
        } else {
            const uint32_t e = r0[x + 2], f = r1[x + 2], k = r2[x + 2];
            put(o0, X + 2, ph0, 3 * b + e);
            put(o1, X + 2, ph1, b + e + d + f);
            put(o2, X + 2, ph0, lastRow ? 3 * d + f : d + f + h + k);
        }
    }
}

// The whole picture, block row after block row; `first` is the output pixel of enlarged (0, 0).
template <typename Pixel, typename Put>
void ThreeHalves(const uint32_t* src, int32_t width, int32_t height, Pixel* first, int32_t pitch, Put&& put)
{
    const int32_t bh = height / 2;
    for (int32_t by = 0; by < bh; ++by) {
        Pixel* o0 = first + 3 * by * pitch;
        ThreeHalvesRow(src, width, height, by, o0, o0 + pitch, o0 + 2 * pitch, put);
    }
}

}  // namespace imggrid
