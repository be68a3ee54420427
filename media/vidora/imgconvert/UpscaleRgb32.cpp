// 32-bit enlarging by fixed ratios. Each kernel maps blocks of n x n source pixels to m x m output
// pixels; every output position of a block takes one to four source pixels with weights in
// quarters that add up to 4. The weights of a kernel are laid out once as a grid of m x m cells
// (from its one-dimensional phases, or from its own table where the two-dimensional weights are
// not their product); one engine walks the blocks with it. Phases that reach into the next block
// read the block's last column or row instead in the last block of a row or the last block row.
#include "media/vidora/imgconvert/ImgKernels.h"
#include "media/vidora/imgconvert/UpscaleTables.h"

#include <algorithm>
#include <cstring>

namespace {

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

Phase ParsePhase(const char* text)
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
int ProductWeight(int a, int b)
{
    const int p = a * b;
    const int q = p / 4;
    const int rest = p % 4;
    return rest > 2 || (rest == 2 && (q & 1)) ? q + 1 : q;
}

// "3b1 1c1": weight, column letter (a = 0), row digit.
Cell ParseCell(const char* text)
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

void Finish(Grid* g)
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

Grid FromPhases(int n, int m, const char* const* phases, Rule rule)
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
Grid FromTable(int n, int m, const char* const* rows)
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

const char* const k9of8[] = {"40", "1031", "1132", "2223", "2324", "2425", "3516", "3617", "47"};
const char* const k5of4[] = {"40", "1031", "2122", "3213", "43"};
const char* const k4of3[] = {"40", "1031", "3112", "42"};
const char* const k3of2[] = {"40", "1031", "3112"};
const char* const k5of2[] = {"40", "2021", "1031", "3112", "2122"};

const Grid& Grid9of8()
{
    static const Grid g = FromPhases(8, 9, k9of8, Rule::Product);
    return g;
}
const Grid& Grid5of4()
{
    static const Grid g = FromPhases(4, 5, k5of4, Rule::Product);
    return g;
}
const Grid& Grid4of3()
{
    static const Grid g = FromPhases(3, 4, k4of3, Rule::MixedIsFlat);
    return g;
}
const Grid& Grid3of2()
{
    static const Grid g = FromPhases(2, 3, k3of2, Rule::MixedIsFlat);
    return g;
}
const Grid& Grid7of4()
{
    static const Grid g = FromTable(4, 7, kUpscale7of4Rows);
    return g;
}
const Grid& Grid9of4()
{
    static const Grid g = FromTable(4, 9, kUpscale9of4Rows);
    return g;
}
const Grid& Grid5of2()
{
    static const Grid g = FromPhases(2, 5, k5of2, Rule::Product);
    return g;
}

// Zeroes the output outside the picture of pw x ph at (x0, y0).
void ClearBorders(uint32_t* out, int32_t outWidth, int32_t outHeight, int32_t x0, int32_t y0, int32_t pw,
                  int32_t ph)
{
    std::memset(out, 0, sizeof(uint32_t) * outWidth * y0);
    for (int32_t row = y0; row < y0 + ph; ++row) {
        std::memset(out + row * outWidth, 0, sizeof(uint32_t) * x0);
        std::memset(out + row * outWidth + x0 + pw, 0, sizeof(uint32_t) * (outWidth - x0 - pw));
    }
    std::memset(out + (y0 + ph) * outWidth, 0, sizeof(uint32_t) * outWidth * (outHeight - y0 - ph));
}

// Spaced sum of weights 4 to 0x00RRGGBB.
inline uint32_t Repack(uint32_t sum)
{
    return ((sum >> 22) & 0xFF) << 16 | ((sum >> 12) & 0xFF) << 8 | ((sum >> 2) & 0xFF);
}

void Enlarge(const Grid& g, const void* source, void* destination, int32_t width, int32_t height,
             int32_t outWidth, int32_t outHeight)
{
    const int32_t n = g.n, m = g.m;
    const int32_t bw = width / n, bh = height / n;
    if (bw <= 0 || bh <= 0 || bw * m > outWidth || bh * m > outHeight)
        return;
    const auto* src = static_cast<const uint32_t*>(source);
    auto* out = static_cast<uint32_t*>(destination);
    const int32_t x0 = (outWidth - bw * m) / 2, y0 = (outHeight - bh * m) / 2;
    ClearBorders(out, outWidth, outHeight, x0, y0, bw * m, bh * m);

    // The cells' source offsets in words for this pitch.
    struct Resolved
    {
        int32_t count;
        int32_t offset[4];
        uint32_t weight[4];
    };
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
            uint32_t* line = out + (y0 + by * m + j) * outWidth + x0;
            for (int32_t bx = 0; bx < bw; ++bx) {
                const Resolved* row = cells[lastRow | (bx == bw - 1 ? 1 : 0)][j];
                const uint32_t* block = src + by * n * width + bx * n;
                for (int32_t i = 0; i < m; ++i) {
                    const Resolved& r = row[i];
                    uint32_t sum = 0;
                    for (int32_t k = 0; k < r.count; ++k)
                        sum += r.weight[k] * block[r.offset[k]];
                    line[bx * m + i] = Repack(sum);
                }
            }
        }
    }
}

// The mean of each byte, rounded up.
inline uint32_t Average(uint32_t a, uint32_t b)
{
    return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7F);
}

}  // namespace

void UpscaleRgb32_9of8(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid9of8(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_5of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid5of4(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_4of3(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid4of3(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_3of2(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid3of2(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_7of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid7of4(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_9of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid9of4(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_5of2(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid5of2(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_2of1(const void* source, void* destination, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    if (width <= 0 || height <= 0 || 2 * width > outWidth || 2 * height > outHeight)
        return;
    const auto* src = static_cast<const uint32_t*>(source);
    auto* out = static_cast<uint32_t*>(destination);
    const int32_t x0 = (outWidth - 2 * width) / 2, y0 = (outHeight - 2 * height) / 2;
    ClearBorders(out, outWidth, outHeight, x0, y0, 2 * width, 2 * height);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* p = src + y * width;
        const uint32_t* below = y + 1 < height ? p + width : p;
        uint32_t* upper = out + (y0 + 2 * y) * outWidth + x0;
        uint32_t* lower = upper + outWidth;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t next = x + 1 < width ? x + 1 : x;
            const uint32_t down = Average(p[x], below[x]);
            upper[2 * x] = p[x];
            upper[2 * x + 1] = Average(p[x], p[next]);
            lower[2 * x] = down;
            lower[2 * x + 1] = Average(down, Average(p[next], below[next]));
        }
    }
}

bool UpscaleFits(ImgPlaneKernel kernel, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight)
{
    struct Known
    {
        ImgPlaneKernel kernel;
        int32_t n, m;
    };
    const Known known[] = {{UpscaleRgb32_9of8, 8, 9}, {UpscaleRgb32_5of4, 4, 5}, {UpscaleRgb32_4of3, 3, 4},
                           {UpscaleRgb32_3of2, 2, 3}, {UpscaleRgb32_7of4, 4, 7}, {UpscaleRgb32_2of1, 1, 2},
                           {UpscaleRgb32_9of4, 4, 9}, {UpscaleRgb32_5of2, 2, 5}};
    for (const Known& k : known) {
        if (k.kernel == kernel)
            return width >= k.n && height >= k.n && int64_t(width / k.n) * k.m <= outWidth &&
                   int64_t(height / k.n) * k.m <= outHeight;
    }
    return false;
}
