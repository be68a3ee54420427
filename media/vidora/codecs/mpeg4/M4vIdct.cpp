#include "media/vidora/codecs/mpeg4/M4vIdct.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// 2048 x sqrt(2) x cos(k pi / 16), rounded.
constexpr uint32_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

// The passes compute in 32-bit two's complement: sums and products wrap (only damaged streams
// reach that), done in unsigned arithmetic so that the wrap is defined; >> is arithmetic.
inline uint32_t U(int32_t v)
{
    return uint32_t(v);
}

inline int32_t Sar(uint32_t v, int shift)
{
    return int32_t(v) >> shift;
}

// The butterflies shared by both passes, from the scaled inputs: a0 and a1 (the DC and row/column
// 4 terms), b4 to b7 (odd terms) and c2, c3 (even terms); writes the eight results before their
// final shift.
struct Butterfly
{
    uint32_t out[8];
    Butterfly(uint32_t a0, uint32_t a1, uint32_t b4, uint32_t b5, uint32_t b6, uint32_t b7, uint32_t c2,
              uint32_t c3)
    {
        const uint32_t c8 = a0 + a1, c0 = a0 - a1;
        const uint32_t d1 = b4 + b6, d4 = b4 - b6, d6 = b5 + b7, d5 = b5 - b7;
        const uint32_t e7 = c8 + c3, e8 = c8 - c3, e3 = c0 + c2, e0 = c0 - c2;
        const uint32_t f2 = U(Sar(181 * (d4 + d5) + 128, 8)), f4 = U(Sar(181 * (d4 - d5) + 128, 8));
        out[0] = e7 + d1;
        out[1] = e3 + f2;
        out[2] = e0 + f4;
        out[3] = e8 + d6;
        out[4] = e8 - d6;
        out[5] = e0 - f4;
        out[6] = e3 - f2;
        out[7] = e7 - d1;
    }
};

// The column pass over rows 0 to N - 1 (the others are zero).
template <int N>
void Column(int16_t* c)
{
    auto x = [c](int k) { return k < N ? U(c[8 * k]) : 0u; };
    const uint32_t a0 = (x(0) << 11) + 128, a1 = x(4) << 11;
    uint32_t p = W7 * (x(1) + x(7));
    const uint32_t b4 = p + (W1 - W7) * x(1), b5 = p - (W1 + W7) * x(7);
    p = W3 * (x(5) + x(3));
    const uint32_t b6 = p - (W3 - W5) * x(5), b7 = p - (W3 + W5) * x(3);
    p = W6 * (x(2) + x(6));
    const uint32_t c2 = p - (W2 + W6) * x(6), c3 = p + (W2 - W6) * x(2);
    const Butterfly f(a0, a1, b4, b5, b6, b7, c2, c3);
    for (int k = 0; k < 8; ++k)
        c[8 * k] = int16_t(Sar(f.out[k], 8));
}

// The row pass of one row over columns 0 to M - 1, which it clears: eight residuals.
template <int M>
void Row(int16_t* z, int32_t* r)
{
    auto x = [z](int k) { return k < M ? U(z[k]) : 0u; };
    const uint32_t a0 = (x(0) << 8) + 8192, a1 = x(4) << 8;
    uint32_t p = W7 * (x(1) + x(7)) + 4;
    const uint32_t b4 = U(Sar(p + (W1 - W7) * x(1), 3)), b5 = U(Sar(p - (W1 + W7) * x(7), 3));
    p = W3 * (x(5) + x(3)) + 4;
    const uint32_t b6 = U(Sar(p - (W3 - W5) * x(5), 3)), b7 = U(Sar(p - (W3 + W5) * x(3), 3));
    p = W6 * (x(2) + x(6)) + 4;
    const uint32_t c2 = U(Sar(p - (W2 + W6) * x(6), 3)), c3 = U(Sar(p + (W2 - W6) * x(2), 3));
    const Butterfly f(a0, a1, b4, b5, b6, b7, c2, c3);
    for (int k = 0; k < 8; ++k)
        r[k] = Sar(f.out[k], 14);
    for (int k = 0; k < M; ++k)
        z[k] = 0;
}

inline uint8_t Clip(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The row pass of a row whose only coefficient is its first: every result is the same.
inline int32_t FirstOnly(int16_t* z)
{
    const int32_t r = Sar((U(z[0]) << 8) + 8192, 14);
    z[0] = 0;
    return r;
}

template <int M>
void RowAdd(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride)
{
    if (M == 1) {
        for (int row = 0; row < 8; ++row) {
            const int32_t r = FirstOnly(coefficients + 8 * row);
            for (int k = 0; k < 8; ++k)
                destination[k] = Clip(prediction[k] + r);
            prediction += 16;
            destination += stride;
        }
        return;
    }
    for (int row = 0; row < 8; ++row) {
        int32_t r[8];
        Row<M>(coefficients + 8 * row, r);
        for (int k = 0; k < 8; ++k)
            destination[k] = Clip(prediction[k] + r[k]);
        prediction += 16;
        destination += stride;
    }
}

template <int M>
void RowPut(int16_t* coefficients, uint8_t* destination, int32_t stride)
{
    if (M == 1) {
        for (int row = 0; row < 8; ++row, destination += stride)
            std::memset(destination, Clip(FirstOnly(coefficients + 8 * row)), 8);
        return;
    }
    for (int row = 0; row < 8; ++row) {
        int32_t r[8];
        Row<M>(coefficients + 8 * row, r);
        for (int k = 0; k < 8; ++k)
            destination[k] = Clip(r[k]);
        destination += stride;
    }
}

// The whole-block transform in SSE2, computing exactly what Column<8> on every column and then
// Row<8> on every row compute. Each product pair of a butterfly input is one 16 x 16 -> 32 bit
// multiply-add (W1 x1 + W7 x7 equals W7 (x1 + x7) + (W1 - W7) x1 modulo 2^32, and no pair can
// overflow: the weights are below 2^12); sums wrap as the scalar passes' unsigned sums do; the
// product by 181 is made of shifts and adds, so it wraps alike.
namespace wide {

template <bool High>
inline __m128i Interleave(__m128i a, __m128i b)
{
    return High ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
}

template <bool High>
inline __m128i Widen(__m128i a)
{
    return _mm_srai_epi32(Interleave<High>(a, a), 16);
}

inline __m128i Weights(int32_t first, int32_t second)
{
    return _mm_set1_epi32(
        int32_t(uint32_t(uint16_t(int16_t(first))) | uint32_t(uint16_t(int16_t(second))) << 16));
}

inline __m128i Times181(__m128i t)
{
    const __m128i a = _mm_add_epi32(t, _mm_slli_epi32(t, 2));
    const __m128i b = _mm_add_epi32(_mm_slli_epi32(t, 4), _mm_slli_epi32(t, 5));
    return _mm_add_epi32(_mm_add_epi32(a, b), _mm_slli_epi32(t, 7));
}

// One pass over four lanes (the low or high half of eight): x[k] holds input k of every lane,
// out[k] receives result k before its final shift.
template <bool RowPass, bool High>
inline void Pass(const __m128i* x, __m128i* out)
{
    const __m128i x17 = Interleave<High>(x[1], x[7]), x53 = Interleave<High>(x[5], x[3]),
                  x26 = Interleave<High>(x[2], x[6]);
    const int scale = RowPass ? 8 : 11;
    const __m128i a0 =
        _mm_add_epi32(_mm_slli_epi32(Widen<High>(x[0]), scale), _mm_set1_epi32(RowPass ? 8192 : 128));
    const __m128i a1 = _mm_slli_epi32(Widen<High>(x[4]), scale);
    __m128i b4 = _mm_madd_epi16(x17, Weights(W1, W7)), b5 = _mm_madd_epi16(x17, Weights(W7, -int32_t(W1)));
    __m128i b6 = _mm_madd_epi16(x53, Weights(W5, W3)), b7 = _mm_madd_epi16(x53, Weights(W3, -int32_t(W5)));
    __m128i c2 = _mm_madd_epi16(x26, Weights(W6, -int32_t(W2))), c3 = _mm_madd_epi16(x26, Weights(W2, W6));
    if (RowPass) {
        const __m128i four = _mm_set1_epi32(4);
        b4 = _mm_srai_epi32(_mm_add_epi32(b4, four), 3);
        b5 = _mm_srai_epi32(_mm_add_epi32(b5, four), 3);
        b6 = _mm_srai_epi32(_mm_add_epi32(b6, four), 3);
        b7 = _mm_srai_epi32(_mm_add_epi32(b7, four), 3);
        c2 = _mm_srai_epi32(_mm_add_epi32(c2, four), 3);
        c3 = _mm_srai_epi32(_mm_add_epi32(c3, four), 3);
    }
    const __m128i c8 = _mm_add_epi32(a0, a1), c0 = _mm_sub_epi32(a0, a1);
    const __m128i d1 = _mm_add_epi32(b4, b6), d4 = _mm_sub_epi32(b4, b6);
    const __m128i d6 = _mm_add_epi32(b5, b7), d5 = _mm_sub_epi32(b5, b7);
    const __m128i e7 = _mm_add_epi32(c8, c3), e8 = _mm_sub_epi32(c8, c3);
    const __m128i e3 = _mm_add_epi32(c0, c2), e0 = _mm_sub_epi32(c0, c2);
    const __m128i half = _mm_set1_epi32(128);
    const __m128i f2 = _mm_srai_epi32(_mm_add_epi32(Times181(_mm_add_epi32(d4, d5)), half), 8);
    const __m128i f4 = _mm_srai_epi32(_mm_add_epi32(Times181(_mm_sub_epi32(d4, d5)), half), 8);
    out[0] = _mm_add_epi32(e7, d1);
    out[1] = _mm_add_epi32(e3, f2);
    out[2] = _mm_add_epi32(e0, f4);
    out[3] = _mm_add_epi32(e8, d6);
    out[4] = _mm_sub_epi32(e8, d6);
    out[5] = _mm_sub_epi32(e0, f4);
    out[6] = _mm_sub_epi32(e3, f2);
    out[7] = _mm_sub_epi32(e7, d1);
}

// The low 16 bits of each 32-bit lane (the scalar pass's int16_t conversion).
inline __m128i Truncate(__m128i v)
{
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

inline void Transpose(__m128i* r)
{
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Both passes over a block, which is cleared: the residual rows, each saturated to 16 bits (which
// leaves every clipped result as it is).
inline void Residuals(int16_t* coefficients, __m128i* rows)
{
    __m128i x[8], lo[8], hi[8];
    for (int k = 0; k < 8; ++k)
        x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * k));
    std::memset(coefficients, 0, 64 * sizeof(int16_t));
    Pass<false, false>(x, lo);
    Pass<false, true>(x, hi);
    for (int k = 0; k < 8; ++k)
        x[k] = _mm_packs_epi32(Truncate(_mm_srai_epi32(lo[k], 8)), Truncate(_mm_srai_epi32(hi[k], 8)));
    Transpose(x);
    Pass<true, false>(x, lo);
    Pass<true, true>(x, hi);
    for (int k = 0; k < 8; ++k)
        rows[k] = _mm_packs_epi32(_mm_srai_epi32(lo[k], 14), _mm_srai_epi32(hi[k], 14));
    Transpose(rows);
}

void BlockAdd(int16_t* coefficients, const uint8_t* prediction, uint8_t* destination, int32_t stride)
{
    __m128i rows[8];
    Residuals(coefficients, rows);
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) {
        const __m128i p =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(prediction + 16 * k)), zero);
        const __m128i sum = _mm_adds_epi16(rows[k], p);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + k * stride), _mm_packus_epi16(sum, sum));
    }
}

void BlockPut(int16_t* coefficients, uint8_t* destination, int32_t stride)
{
    __m128i rows[8];
    Residuals(coefficients, rows);
    for (int k = 0; k < 8; ++k)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + k * stride),
                         _mm_packus_epi16(rows[k], rows[k]));
}

}  // namespace wide

void NoColumn(int16_t*) {}

const M4vColumnKernel kColumnByRows[5] = {NoColumn, M4vIdctColDC, M4vIdctCol2, M4vIdctCol3, M4vIdctCol4};
const M4vRowAddKernel kRowAddByColumns[5] = {nullptr, M4vIdctRowAdd1, M4vIdctRowAdd2, M4vIdctRowAdd3,
                                             M4vIdctRowAdd4};
const M4vRowPutKernel kRowPutByColumns[5] = {nullptr, M4vIdctRowPut1, M4vIdctRowPut2, M4vIdctRowPut3,
                                             M4vIdctRowPut4};

// Zigzag positions 0 to 9 as (row, column).
const int kZigzagRow[10] = {0, 0, 1, 2, 1, 0, 0, 1, 2, 3};
const int kZigzagColumn[10] = {0, 1, 0, 0, 1, 2, 3, 2, 1, 0};

// 4 - (the position of the lowest set bit of a mask of `width` bits); `empty` for 0.
int WidthFromMask(int mask, int empty)
{
    if (mask == 0)
        return empty;
    int bit = 0;
    while (!(mask & (1 << bit)))
        ++bit;
    return 4 - bit;
}

// Column and row kernels by count (<= 10) or by masks, then runs them.
// runRow(slot) runs the row kernel of a slot, or for slot -1 the whole-block transform (both
// passes).
template <typename RunRow>
void Transform(int16_t* coefficients, int32_t count, const uint8_t* columnMasks, uint8_t rowMask,
               const M4vKernelTable* kernels, int rowByCount, int rowByMask, RunRow runRow)
{
    if (count <= 10) {
        const int k = count < 1 ? 1 : count;
        for (int c = 0; c < 4; ++c)
            kernels->kernel[4 * (k - 1) + c].column(coefficients + c);
        runRow(rowByCount + k - 1);
        return;
    }
    // Coefficients to the right of column 3: the whole-block transform.
    if (columnMasks[4] | columnMasks[5] | columnMasks[6] | columnMasks[7]) {
        runRow(-1);
        return;
    }
    for (int c = 3; c >= 0; --c) {
        const int mask = columnMasks[c];
        if (mask == 0)
            continue;
        if (mask & 15)
            M4vIdctCol8(coefficients + c);
        else
            kernels->kernel[kM4vSlotColumnByMask + (mask >> 4)].column(coefficients + c);
    }
    runRow(rowByMask + (rowMask >> 4));
}

}  // namespace

void M4vIdctColDC(int16_t* column)
{
    Column<1>(column);
}

void M4vIdctCol2(int16_t* column)
{
    Column<2>(column);
}

void M4vIdctCol3(int16_t* column)
{
    Column<3>(column);
}

void M4vIdctCol4(int16_t* column)
{
    Column<4>(column);
}

void M4vIdctCol8(int16_t* column)
{
    Column<8>(column);
}

void M4vIdctRowAdd1(int16_t* c, const uint8_t* p, uint8_t* d, int32_t s)
{
    RowAdd<1>(c, p, d, s);
}

void M4vIdctRowAdd2(int16_t* c, const uint8_t* p, uint8_t* d, int32_t s)
{
    RowAdd<2>(c, p, d, s);
}

void M4vIdctRowAdd3(int16_t* c, const uint8_t* p, uint8_t* d, int32_t s)
{
    RowAdd<3>(c, p, d, s);
}

void M4vIdctRowAdd4(int16_t* c, const uint8_t* p, uint8_t* d, int32_t s)
{
    RowAdd<4>(c, p, d, s);
}

void M4vIdctRowAdd8(int16_t* c, const uint8_t* p, uint8_t* d, int32_t s)
{
    RowAdd<8>(c, p, d, s);
}

void M4vIdctRowPut1(int16_t* c, uint8_t* d, int32_t s)
{
    RowPut<1>(c, d, s);
}

void M4vIdctRowPut2(int16_t* c, uint8_t* d, int32_t s)
{
    RowPut<2>(c, d, s);
}

void M4vIdctRowPut3(int16_t* c, uint8_t* d, int32_t s)
{
    RowPut<3>(c, d, s);
}

void M4vIdctRowPut4(int16_t* c, uint8_t* d, int32_t s)
{
    RowPut<4>(c, d, s);
}

void M4vIdctRowPut8(int16_t* c, uint8_t* d, int32_t s)
{
    RowPut<8>(c, d, s);
}

void M4vFillIdctKernels(M4vKernelTable* table)
{
    for (int k = 1; k <= 10; ++k) {
        int columns = 0;
        for (int c = 0; c < 4; ++c) {
            int rows = 0;
            for (int i = 0; i < k; ++i) {
                if (kZigzagColumn[i] == c && kZigzagRow[i] + 1 > rows)
                    rows = kZigzagRow[i] + 1;
            }
            table->kernel[4 * (k - 1) + c].column = kColumnByRows[rows];
            if (rows)
                columns = c + 1;
        }
        table->kernel[kM4vSlotRowAddByCount + k - 1].rowAdd = kRowAddByColumns[columns];
        table->kernel[kM4vSlotRowPutByCount + k - 1].rowPut = kRowPutByColumns[columns];
    }
    for (int i = 0; i < 16; ++i)
        table->kernel[kM4vSlotColumnByMask + i].column = kColumnByRows[WidthFromMask(i, 0)];
    for (int j = 0; j < 8; ++j) {
        table->kernel[kM4vSlotRowAddByMask + j].rowAdd = kRowAddByColumns[WidthFromMask(j, 1)];
        table->kernel[kM4vSlotRowPutByMask + j].rowPut = kRowPutByColumns[WidthFromMask(j, 1)];
    }
}

uint8_t M4vRowMaskOf(const uint8_t* columnMasks)
{
    return uint8_t((columnMasks[1] ? 0x40 : 0) | (columnMasks[2] ? 0x20 : 0) | (columnMasks[3] ? 0x10 : 0));
}

void M4vIdctBlockAdd(uint8_t* destination, const uint8_t* prediction, int16_t* coefficients, int32_t stride,
                     int32_t count, const uint8_t* columnMasks, uint8_t rowMask,
                     const M4vKernelTable* kernels)
{
    auto run = [&](int slot) {
        if (slot < 0)
            wide::BlockAdd(coefficients, prediction, destination, stride);
        else
            kernels->kernel[slot].rowAdd(coefficients, prediction, destination, stride);
    };
    Transform(coefficients, count, columnMasks, rowMask, kernels, kM4vSlotRowAddByCount, kM4vSlotRowAddByMask,
              run);
}

void M4vIdctBlockPut(M4vMacroblock* work, uint8_t* destination, int32_t block, int32_t stride,
                     const M4vKernelTable* kernels)
{
    int16_t* coefficients = work->blocks[block];
    auto run = [&](int slot) {
        if (slot < 0)
            wide::BlockPut(coefficients, destination, stride);
        else
            kernels->kernel[slot].rowPut(coefficients, destination, stride);
    };
    Transform(coefficients, work->coefficientCount[block], work->columnMasks[block], work->rowMask[block],
              kernels, kM4vSlotRowPutByCount, kM4vSlotRowPutByMask, run);
}

void M4vIdctIntraMB(M4vDecoderState* s, const M4vKernelTable* kernels)
{
    M4vPicture* picture = s->current;
    const int32_t width = s->width;
    for (int b = 0; b < 4; ++b) {
        uint8_t* y = picture->y + (16 * s->mbRow + 8 * (b >> 1)) * width + 16 * s->mbColumn + 8 * (b & 1);
        M4vIdctBlockPut(s->macroblock, y, b, width, kernels);
    }
    const int32_t offset = 8 * s->mbRow * (width / 2) + 8 * s->mbColumn;
    M4vIdctBlockPut(s->macroblock, picture->u + offset, 4, width / 2, kernels);
    M4vIdctBlockPut(s->macroblock, picture->v + offset, 5, width / 2, kernels);
}
