// The weight grids shared by the enlarging kernels that read spaced words (32-bit and dithered
// RGB565 output): every output position of an n x n source block takes one to four source pixels
// with weights in quarters that add up to 4. A grid is laid out once from the ratio's
// one-dimensional phases, or from its own table where the two-dimensional weights are not their
// product. Phases that reach into the next block read the block's last column or row instead in
// the last block of a row or the last block row.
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
inline constexpr const char* k3of2[] = {"40", "1031", "3112"};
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
inline const Grid& Grid3of2()
{
    static const Grid g = FromPhases(2, 3, k3of2, Rule::MixedIsFlat);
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
// Three times: one source pixel a block, the phases reaching into the next one.
inline constexpr const char* k3of1[] = {"40", "3011", "1031"};
inline const Grid& Grid3of1()
{
    static const Grid g = FromPhases(1, 3, k3of1, Rule::MixedIsFlat);
    return g;
}

// Zeroes the output outside the picture of pw x ph at (x0, y0).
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


// A grid's cells with their source offsets in words for one source pitch.
struct Resolved
{
    int32_t count;
    int32_t offset[4];
    uint32_t weight[4];
};

// Walks the bw x bh blocks of a width x height source of words (pitch width) and calls
// emit(bx, by, i, j, sum) for each output position (i, j) of each block, block rows from the top,
// output rows of a block row from the top, blocks from the left; sum is the weighted sum of the
// cell's words. The caller has checked that there is at least one block each way.
template <typename Emit>
void WalkBlocks(const Grid& g, const uint32_t* src, int32_t width, int32_t height, Emit&& emit)
{
    const int32_t n = g.n, m = g.m;
    const int32_t bw = width / n, bh = height / n;
    Resolved cells[4][kMaxM][kMaxM];
    for (int kind = 0; kind < 4; ++kind) {
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < m; ++i) {
                const Cell& c = g.cells[kind][j][i];
                Resolved& r = cells[kind][j][i];
                r.count = c.count;
                for (int k = 0; k < c.count; ++k) {
                    r.offset[k] = c.terms[k].dy * width + c.terms[k].dx;
                    r.weight[k] = static_cast<uint32_t>(c.terms[k].weight);
                }
            }
        }
    }
    for (int32_t by = 0; by < bh; ++by) {
        const int lastRow = by == bh - 1 ? 2 : 0;
        for (int32_t j = 0; j < m; ++j) {
            for (int32_t bx = 0; bx < bw; ++bx) {
                const Resolved* row = cells[lastRow | (bx == bw - 1 ? 1 : 0)][j];
                const uint32_t* block = src + by * n * width + bx * n;
                for (int32_t i = 0; i < m; ++i) {
                    const Resolved& r = row[i];
                    uint32_t sum = 0;
                    for (int32_t k = 0; k < r.count; ++k)
                        sum += r.weight[k] * block[r.offset[k]];
                    emit(bx, by, i, j, sum);
                }
            }
        }
    }
}

}  // namespace imggrid
