/*
 * Builds the prediction of an inter macroblock from the reference picture, one 8 x 8 block at a
 * time. M4vMotionCompMB turns the stored vectors into half-sample positions, and PredictBlock
 * picks one of four kernels by the half-sample bits, going through an edge-extended copy when the
 * block leaves the plane. Blocks with coefficients are predicted into the work area, where the
 * residual can still be added; the others go straight into the current picture. The two copy
 * functions move a macroblock from the same position of another picture without any vector.
 */
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// The sample value of each kernel from its a, b (right), c (below) and d (below right), eight
// samples a row in 16-bit lanes. Every load takes exactly the eight samples it names, so no byte
// past the last sample needed is read.
inline __m128i Samples(const uint8_t* p)
{
    // Interleaving with zero widens the bytes to 16 bits, so a sum of four samples, at most 1020,
    // cannot overflow.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

template <int Dx, int Dy>
void Predict(const uint8_t* source, int32_t sourceStride, uint8_t* destination, int32_t destinationStride,
             int32_t r)
{
    // Two samples are averaged as (a + b + r) >> 1, four as (sum + 1 + r) >> 2. For 10 and 13, r =
    // 1 gives 12 and r = 0 gives 11; for 10, 11, 12, 13 the results are again 12 and 11.
    const __m128i rounding = _mm_set1_epi16(int16_t(Dx && Dy ? 1 + r : r));
    for (int y = 0; y < 8; ++y) {
        const uint8_t* a = source + y * sourceStride;
        uint8_t* out = destination + y * destinationStride;
        if (!Dx && !Dy) {
            std::memcpy(out, a, 8);
            continue;
        }
        __m128i sum = Samples(a);
        if (Dx)
            sum = _mm_add_epi16(sum, Samples(a + 1));
        if (Dy)
            sum = _mm_add_epi16(sum, Samples(a + sourceStride));
        if (Dx && Dy)
            sum = _mm_add_epi16(sum, Samples(a + sourceStride + 1));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, rounding), Dx && Dy ? 2 : 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(sum, sum));
    }
}

int32_t Rounding(const M4vDecoderState* s)
{
    // Rounding type 0 gives r = 1, which rounds halves up; type 1 rounds them down.
    return 1 - s->current->roundingType;
}

// One block at half-sample position (hx, hy) of a w x h plane: straight from the plane when every
// sample needed lies inside it.
void PredictBlock(int32_t hx, int32_t hy, const uint8_t* plane, int32_t w, int32_t h, uint8_t* destination,
                  int32_t destinationStride, int32_t r, const M4vKernelTable* kernels)
{
    // At w = 176 the limit is 336, whose block covers samples 168 to 175. The largest odd position
    // allowed, 335, starts at 167 and its ninth sample is again 175, so the extra half-sample
    // column stays inside too.
    if (hx >= 0 && hx <= 2 * w - 16 && hy >= 0 && hy <= 2 * h - 16) {
        kernels->kernel[kM4vSlotPred + (hx & 1) + 2 * (hy & 1)].pred(plane + w * (hy >> 1) + (hx >> 1), w,
                                                                     destination, destinationStride, r);
    } else {
        M4vPredOutside(hx, hy, plane, destination, w, h, r, destinationStride, kernels);
    }
}

}  // namespace

void M4vPredCopy(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t r)
{
    Predict<0, 0>(s, ss, d, ds, r);
}

void M4vPredHalfH(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t r)
{
    Predict<1, 0>(s, ss, d, ds, r);
}

void M4vPredHalfV(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t r)
{
    Predict<0, 1>(s, ss, d, ds, r);
}

void M4vPredHalfHV(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t r)
{
    Predict<1, 1>(s, ss, d, ds, r);
}

void M4vFillKernelTable(M4vKernelTable* table)
{
    // Fills slots 0 to 91; the four lines below complete the table. Their order must match the
    // index (hx & 1) + 2 * (hy & 1) used at the calls.
    M4vFillIdctKernels(table);
    table->kernel[kM4vSlotPred].pred = M4vPredCopy;
    table->kernel[kM4vSlotPred + 1].pred = M4vPredHalfH;
    table->kernel[kM4vSlotPred + 2].pred = M4vPredHalfV;
    table->kernel[kM4vSlotPred + 3].pred = M4vPredHalfHV;
}

// Halves a luma vector for the half-size chroma planes, moving quarter positions to the half
// sample: 5 gives (5 | 2) >> 1 = 3, while 4 gives exactly 2.
int32_t M4vChromaFromLuma(int32_t v)
{
    return (v & 3) ? (v | 2) >> 1 : v >> 1;
}

// Takes the sum of four luma vectors, so one chroma sample is 16 units. A sum of 37 has remainder
// 5, which the table rounds to 1, plus 2 * 2, giving 5 half samples. Working on the magnitude
// makes -37 give -5.
int32_t M4vChromaFromSum(int32_t sum)
{
    static const int32_t kT[16] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
    const int32_t magnitude = sum < 0 ? -sum : sum;
    const int32_t v = kT[magnitude & 15] + 2 * (magnitude >> 4);
    return sum < 0 ? -v : v;
}

void M4vPredOutside(int32_t hx, int32_t hy, const uint8_t* plane, uint8_t* destination, int32_t w, int32_t h,
                    int32_t r, int32_t destinationStride, const M4vKernelTable* kernels)
{
    // From -16 downwards, and from 2 * w - 2 upwards, all nine columns repeat the edge sample, so
    // clamping a farther vector changes nothing in the result. The same holds for the rows.
    hx = std::min(std::max(hx, -16), 2 * w - 2);
    hy = std::min(std::max(hy, -16), 2 * h - 2);
    // Nine rows and columns because a half-sample kernel reads one past the eight; the rows lie 16
    // apart.
    uint8_t block[9 * 16];
    const int32_t x0 = hx >> 1, y0 = hy >> 1;
    for (int y = 0; y < 9; ++y) {
        const uint8_t* line = plane + std::min(std::max(y0 + y, 0), h - 1) * w;
        for (int x = 0; x < 9; ++x)
            block[16 * y + x] = line[std::min(std::max(x0 + x, 0), w - 1)];
    }
    kernels->kernel[kM4vSlotPred + (hx & 1) + 2 * (hy & 1)].pred(block, 16, destination, destinationStride,
                                                                 r);
}

void M4vMotionCompMB(M4vDecoderState* s, int32_t coded, const M4vKernelTable* kernels)
{
    const int32_t row = s->mbRow, column = s->mbColumn, w = s->width, h = s->height;
    // The vector maps hold two entries per macroblock across and down, so one map row is 2 *
    // mbPerRow long.
    const int32_t first = 2 * row * 2 * s->mbPerRow + 2 * column;
    const int32_t index[4] = {first, first + 1, first + 2 * s->mbPerRow, first + 2 * s->mbPerRow + 1};
    // Modes 20 and 21 carry four vectors; otherwise the first entry serves all four blocks.
    const bool four = (s->modeMap[s->mbIndex] & ~1) == 20;
    const int32_t r = Rounding(s);
    M4vMacroblock* work = s->macroblock;
    M4vPicture* current = s->current;
    const M4vPicture* reference = s->reference;
    int32_t sumX = 0, sumY = 0;
    for (int b = 0; b < 4; ++b) {
        const int32_t vx = s->mvHorizontal[index[four ? b : 0]], vy = s->mvVertical[index[four ? b : 0]];
        sumX += vx;
        sumY += vy;
        const int32_t x0 = 16 * column + 8 * (b & 1), y0 = 16 * row + 8 * (b >> 1);
        // Bits 5 to 2 of `coded` stand for luma blocks 0 to 3, bit 1 for u and bit 0 for v.
        const bool toWork = (coded >> (5 - b)) & 1;
        uint8_t* destination =
            toWork ? work->lumaPrediction + 8 * (b & 1) + 128 * (b >> 1) : current->y + y0 * w + x0;
        // Positions count half samples, so the block's origin is doubled before the vector is
        // added.
        PredictBlock(2 * x0 + vx, 2 * y0 + vy, reference->y, w, h, destination, toWork ? 16 : w, r, kernels);
    }
    const int32_t cx = four ? M4vChromaFromSum(sumX) : M4vChromaFromLuma(s->mvHorizontal[first]);
    const int32_t cy = four ? M4vChromaFromSum(sumY) : M4vChromaFromLuma(s->mvVertical[first]);
    const int32_t cw = w / 2, ch = h / 2;
    const uint8_t* planes[2] = {reference->u, reference->v};
    uint8_t* targets[2] = {current->u, current->v};
    for (int c = 0; c < 2; ++c) {
        const bool toWork = (coded >> (1 - c)) & 1;
        uint8_t* destination =
            toWork ? &work->chromaPrediction[0][0] + 8 * c : targets[c] + 8 * row * cw + 8 * column;
        // The chroma origin, 8 * column, doubles to 16 * column. In the work area u and v lie side
        // by side, 8 bytes apart, in rows of 16.
        PredictBlock(16 * column + cx, 16 * row + cy, planes[c], cw, ch, destination, toWork ? 16 : cw, r,
                     kernels);
    }
}

void M4vCopyMB(M4vDecoderState* s)
{
    const int32_t w = s->width, cw = w / 2;
    const int32_t luma = 16 * s->mbRow * w + 16 * s->mbColumn, chroma = 8 * s->mbRow * cw + 8 * s->mbColumn;
    for (int y = 0; y < 16; ++y)
        std::memcpy(s->current->y + luma + y * w, s->reference->y + luma + y * w, 16);
    for (int y = 0; y < 8; ++y) {
        std::memcpy(s->current->u + chroma + y * cw, s->reference->u + chroma + y * cw, 8);
        std::memcpy(s->current->v + chroma + y * cw, s->reference->v + chroma + y * cw, 8);
    }
}

// Both pointers are whole pictures with the planes packed one after another. At 176 x 144,
// macroblock 25 is row 2, column 3: luma offset 5680, chroma offset 1432, with u starting at 25344
// and v at 31680.
void M4vCopyConcealMB(uint8_t* current, const uint8_t* concealment, int32_t mb, int32_t width, int32_t height)
{
    const int32_t perRow = (width + 15) / 16, row = mb / perRow, column = mb % perRow;
    const int32_t cw = width / 2;
    const int32_t luma = 16 * row * width + 16 * column, chroma = 8 * row * cw + 8 * column;
    const int32_t u = width * height, v = width * height * 5 / 4;
    for (int y = 0; y < 16; ++y)
        std::memcpy(current + luma + y * width, concealment + luma + y * width, 16);
    for (int y = 0; y < 8; ++y) {
        std::memcpy(current + u + chroma + y * cw, concealment + u + chroma + y * cw, 8);
        std::memcpy(current + v + chroma + y * cw, concealment + v + chroma + y * cw, 8);
    }
}
