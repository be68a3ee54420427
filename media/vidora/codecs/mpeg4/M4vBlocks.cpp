/*
 * Turns the coefficient events of one 8x8 block into dequantised coefficients in the macroblock
 * work area. An MPEG-4 or advanced intra block first places its prediction, adds the levels it
 * reads, saves its first row and column in the top and left stores for later blocks, and ends in
 * Finish, which records the count and the DC. MPEG-4 prediction works on quantised levels,
 * advanced intra on reconstructed values, so the two save their lines at different stages. Later
 * blocks read what earlier ones stored, so blocks 0 to 5 must be decoded in order.
 */
#include "media/vidora/codecs/mpeg4/M4vBlocks.h"

#include "media/vidora/codecs/mpeg4/M4vIdct.h"
#include "media/vidora/codecs/mpeg4/M4vTcoef.h"
#include "media/vidora/codecs/mpeg4/M4vVlc.h"

#include <cstring>
#include <initializer_list>

// Each entry maps a scan position to a raster index, row times 8 plus column. Position 2 is index
// 8 (row 1, column 0) in scan 0 but index 2 (row 0, column 2) in scan 2, which is used when the
// row is predicted from above.
const uint8_t kM4vScan[3][64] = {
    {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
     41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
     30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63},
    {0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
     4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
     52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63},
    {0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14, 13, 12, 19, 18, 24, 25,
     32, 33, 26, 27, 20, 21, 22, 23, 28, 29, 30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37,
     38, 39, 44, 45, 46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63}};

namespace {

// The store slots of blocks 0 to 5: the top store by block column, the left store by block row.
const int kTopSlot[6] = {0, 1, 0, 1, 2, 3};
// Blocks share slots on purpose of prediction: block 2 finds the row block 0 has just saved in top
// slot 0, then replaces it with its own for the macroblock below.
const int kLeftSlot[6] = {0, 0, 1, 1, 2, 3};

enum Where { kSelf, kLeft, kAboveLeft, kAbove };

// The left (A), above-left (B) and above (C) neighbours of each block: macroblock and block.
const struct
{
    Where where;
    int block;
} kNeighbours[6][3] = {
    {{kLeft, 1}, {kAboveLeft, 3}, {kAbove, 2}}, {{kSelf, 0}, {kAbove, 2}, {kAbove, 3}},
    {{kLeft, 3}, {kLeft, 1}, {kSelf, 0}},       {{kSelf, 2}, {kSelf, 0}, {kSelf, 1}},
    {{kLeft, 4}, {kAboveLeft, 4}, {kAbove, 4}}, {{kLeft, 5}, {kAboveLeft, 5}, {kAbove, 5}}};

// The macroblock and block numbers are meaningful only when `available` is set.
struct Neighbour
{
    bool available = false;
    int32_t mb = 0;
    int32_t block = 0;
};

// Neighbour i (0 A, 1 B, 2 C) of block b; with `intraOnly` only an intra macroblock counts.
// Inline: called three times per intra block, its call and return cost more than its body.
__attribute__((always_inline)) inline Neighbour NeighbourOf(const M4vDecoderState* s, int b, int i,
                                                            bool intraOnly)
{
    const auto& n = kNeighbours[b][i];
    Neighbour r;
    r.block = n.block;
    r.mb = s->mbIndex;
    if (n.where == kSelf) {
        r.available = true;
        return r;
    }
    const bool left = n.where != kAbove, above = n.where != kLeft;
    // Must come before the index arithmetic, which at a picture edge would give a macroblock of
    // another row or a negative index.
    if ((left && s->mbColumn == 0) || (above && s->mbRow == 0))
        return r;
    r.mb = s->mbIndex - (left ? 1 : 0) - (above ? s->mbPerRow : 0);
    // Prediction does not cross packets. Clearing bit 0 before the comparison lets modes 8 and 9
    // both count as intra.
    r.available =
        s->packetMap[r.mb] == s->packetMap[s->mbIndex] && (!intraOnly || (s->modeMap[r.mb] & ~1) == 8);
    return r;
}

int16_t DcOf(const M4vDecoderState* s, const Neighbour& n)
{
    // A missing neighbour predicts as 1024. Stored values are already multiplied by their DC
    // scaler, so blocks of different quantisers can be compared.
    return n.available ? s->dcStore[6 * n.mb + n.block] : int16_t(1024);
}

int16_t* TopSlot(M4vDecoderState* s, int b)
{
    // The top store has 32 values for each macroblock column, four slots of 8, of which the first
    // 7 hold coefficients 1 to 7. The left store has one such group, reused by each macroblock in
    // turn.
    return s->topAcStore + 32 * s->mbColumn + 8 * kTopSlot[b];
}

int16_t* LeftSlot(M4vDecoderState* s, int b)
{
    return s->leftAcStore + 8 * kLeftSlot[b];
}

int32_t Saturate(int32_t v)
{
    return v < -2048 ? -2048 : v > 2047 ? 2047 : v;
}

// A predicted level from a neighbour of quantiser qn for the current quantiser q.
int32_t Rescale(int32_t v, int32_t qn, int32_t q)
{
    if (qn == q || q <= 0)
        return v;
    // Rounds to nearest with halves away from zero: v = 5 from quantiser 8 to 6 gives (40 + 3) / 6
    // = 7, and -5 gives -7.
    const int32_t product = v * qn;
    const int32_t half = product >= 0 ? q / 2 : -(q / 2);
    return Saturate((product + half) / q);
}

// H.263 dequantisation of level v (with its sign): saturated to -2048 ... 2047.
int16_t Dequantise(int32_t v, int32_t qp)
{
    // Level 3 gives 5 * 7 = 35 at quantiser 5 and 4 * 7 - 1 = 27 at quantiser 4. Level 0 would not
    // give 0, so the loops over predicted lines test for nonzero before calling this.
    const int32_t magnitude = qp * (2 * (v < 0 ? -v : v) + 1) - (qp % 2 == 0 ? 1 : 0);
    return int16_t(Saturate(v < 0 ? -magnitude : magnitude));
}

void Flag(M4vMacroblock* work, int b, int k)
{
    // One byte per column, with the top bit for row 0: k = 10 is row 1, column 2, and sets 0x40 in
    // byte 2.
    work->columnMasks[b][k & 7] = uint8_t(work->columnMasks[b][k & 7] | (0x80 >> (k >> 3)));
}

// The block's quantiser: the macroblock's, or for H.263 chroma blocks the chroma quantiser.
int32_t QuantiserOf(const M4vDecoderState* s, int b)
{
    return s->shortHeader && b >= 4 ? s->chromaQuantiser : s->quantMap[s->mbIndex];
}

bool Coded(const M4vDecoderState* s, int b)
{
    // Block 0 is bit 5 of the pattern and block 5 is bit 0.
    return (s->cbpMap[s->mbIndex] >> (5 - b)) & 1;
}

// The row mask when the count is above 10, the count the transform takes, and the DC store entry.
// The count decides, not the last zigzag position: a block read in an alternate scan has count 64
// whatever its last position, and the transform then takes its columns 1 to 3 from the row mask.
void Finish(M4vDecoderState* s, int b, int count)
{
    M4vMacroblock* work = s->macroblock;
    if (count > 10)
        work->rowMask[b] = M4vRowMaskOf(work->columnMasks[b]);
    work->coefficientCount[b] = count;
    // Read after the callers have scaled coefficient 0, so that later DC predictions start from
    // the reconstructed value.
    s->dcStore[6 * s->mbIndex + b] = work->blocks[b][0];
}

void ClearMasks(M4vMacroblock* work, int b)
{
    std::memset(work->columnMasks[b], 0, 8);
    work->rowMask[b] = 0;
}

// The events of block b's coefficients from scan position `start` on: their count, and in
// `result` the position after the last, or kM4vBlockBadCode / kM4vBlockBadRun where reading
// stopped (the events before it are still given).
int ReadBlock(M4vDecoderState* s, M4vCoefReader reader, int start, uint8_t* positions, int16_t* levels,
              int* result)
{
    M4vEventsEnd end;
    // An end without error must come with at least one event, because the result is taken from the
    // last position.
    const int n = M4vReadBlockEvents(reader, s->bits, start, positions, levels, &end);
    *result = end == M4vEventsEnd::kBadCode  ? kM4vBlockBadCode
              : end == M4vEventsEnd::kBadRun ? kM4vBlockBadRun
                                             : positions[n - 1] + 1;
    return n;
}

}  // namespace

int32_t M4vDCScaler(int32_t q, int32_t type)
{
    if (q >= 1 && q <= 4)
        return 8;
    // Quantiser 10, for example, gives 18 for luma and 23 / 2 = 11 for chroma.
    if (type == 1)
        return q >= 5 && q <= 8 ? 2 * q : q >= 9 && q <= 24 ? q + 8 : 2 * q - 16;
    return q >= 5 && q <= 24 ? (q + 13) / 2 : q - 6;
}

int M4vPredictIntraDCAC(M4vDecoderState* s, int32_t b, int16_t* coefficients)
{
    const int32_t mb = s->mbIndex;
    // Done at block 0 only: from then on the slots receive this macroblock's own lines, which its
    // later blocks predict from.
    if (b == 0) {
        // Stores left by a non-intra macroblock hold nothing to predict from.
        if (s->mbColumn > 0 && !(s->modeMap[mb - 1] & 8))
            std::memset(s->leftAcStore, 0, 32 * sizeof(int16_t));
        if (s->mbRow > 0 && !(s->modeMap[mb - s->mbPerRow] & 8))
            std::memset(s->topAcStore + 32 * s->mbColumn, 0, 32 * sizeof(int16_t));
    }
    const Neighbour a = NeighbourOf(s, b, 0, false), bl = NeighbourOf(s, b, 1, false),
                    c = NeighbourOf(s, b, 2, false);
    const int32_t fa = DcOf(s, a), fb = DcOf(s, bl), fc = DcOf(s, c);
    // The smaller DC step shows the direction. With A = 1000, B = 1010 and C = 1200, the step 10
    // is below 190, so C above is used; a tie goes to the left.
    const int vertical = (fa > fb ? fa - fb : fb - fa) < (fb > fc ? fb - fc : fc - fb) ? 1 : 0;
    const int32_t q = s->quantMap[mb];
    if (s->acPredictionMap[mb]) {
        // The neighbour's levels are converted from its quantiser to this one. A missing neighbour
        // leaves the line as it was, yet the direction is still returned and still selects the
        // scan.
        if (vertical && c.available) {
            const int16_t* top = TopSlot(s, b);
            for (int i = 1; i < 8; ++i)
                coefficients[i] = int16_t(Rescale(top[i - 1], s->quantMap[c.mb], q));
        } else if (!vertical && a.available) {
            const int16_t* left = LeftSlot(s, b);
            for (int i = 1; i < 8; ++i)
                coefficients[8 * i] = int16_t(Rescale(left[i - 1], s->quantMap[a.mb], q));
        }
    }
    // (P + s / 2) / s through a reciprocal: R[n] = round(2^18 / n) + 1.
    const int32_t scaler = b < 4 ? s->macroblock->lumaDcScaler : s->macroblock->chromaDcScaler;
    const int32_t p = vertical ? fc : fa;
    if (scaler >= 1 && scaler <= 62) {
        // For p = 1024 and scaler 18 the reciprocal is 14565, and 1033 * 14565 >> 18 gives 57, the
        // same as 1033 / 18. A scaler outside 1 to 62 adds no DC prediction.
        const int32_t reciprocal = (262144 + scaler / 2) / scaler + 1;
        coefficients[0] = int16_t(coefficients[0] + ((p + scaler / 2) * reciprocal >> 18));
    }
    return vertical;
}

void M4vPredictAdvancedIntra(M4vDecoderState* s, int32_t b, int16_t* coefficients)
{
    // Works on reconstructed values, so neighbours need no rescaling for their quantiser.
    // Coefficient 0 is overwritten here, while M4vPredictIntraDCAC adds to it.
    const Neighbour a = NeighbourOf(s, b, 0, true), c = NeighbourOf(s, b, 2, true);
    const int32_t fa = DcOf(s, a), fc = DcOf(s, c);
    if (!s->acPredictionMap[s->mbIndex]) {
        coefficients[0] = int16_t(a.available && c.available ? (fa + fc) >> 1
                                  : c.available              ? fc
                                  : a.available              ? fa
                                                             : 1024);
    } else if (s->macroblock->aicPredictionMode == 1) {
        coefficients[0] = int16_t(c.available ? fc : 1024);
        if (c.available)
            std::memcpy(coefficients + 1, TopSlot(s, b), 7 * sizeof(int16_t));
    } else {
        coefficients[0] = int16_t(a.available ? fa : 1024);
        if (a.available) {
            const int16_t* left = LeftSlot(s, b);
            for (int i = 1; i < 8; ++i)
                coefficients[8 * i] = left[i - 1];
        }
    }
}

int M4vDecodeIntraDC(int32_t b, M4vBitReader* bits, int16_t* differential)
{
    int size = 0;
    if (M4vReadDcSize(bits, b, &size) != 0)
        return 1;
    *differential = 0;
    // Without this return, the shift by size - 1 below would be negative.
    if (size == 0)
        return 0;
    // A leading 1 means a positive value and a leading 0 the negative of the inverted bits: for
    // size 3, 101 is 5 and 010 is -5. Sizes above 8 are followed by one more bit, which is
    // consumed unchecked.
    const uint32_t v = M4vBitsRead(bits, size);
    *differential = int16_t((v >> (size - 1)) ? int32_t(v) : -int32_t(v ^ ((1u << size) - 1)));
    if (size > 8)
        M4vBitsRead1(bits);
    return 0;
}

int M4vDecodeIntraBlock(M4vDecoderState* s, int32_t b, int32_t dcAmongCoefficients)
{
    M4vMacroblock* work = s->macroblock;
    int16_t* coef = work->blocks[b];
    ClearMasks(work, b);
    const int32_t scaler = b < 4 ? work->lumaDcScaler : work->chromaDcScaler;
    const int32_t qp = s->quantMap[s->mbIndex];
    const int acPrediction = s->acPredictionMap[s->mbIndex] ? 1 : 0;
    // On entry coefficient 0 holds the DC differential, to which the prediction is added. Without
    // AC prediction the direction is masked to 0, so scanIndex is 0; otherwise it is 1 for left
    // and 2 for above.
    const int direction = M4vPredictIntraDCAC(s, b, coef) & acPrediction;
    const int scanIndex = acPrediction + direction;
    const uint8_t* scan = kM4vScan[scanIndex];
    int16_t* top = TopSlot(s, b);
    int16_t* left = LeftSlot(s, b);
    int result = 1;
    bool lines = true;  // the first row and column still to store and dequantise
    if (Coded(s, b)) {
        uint8_t positions[64];
        int16_t levels[64];
        const int n = ReadBlock(s, s->intraReader, dcAmongCoefficients ? 0 : 1, positions, levels, &result);
        const int32_t even = qp % 2 == 0 ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            const int k = scan[positions[i]];
            const int32_t level = levels[i];
            coef[k] = int16_t(Saturate(coef[k] + level));
            // Coefficients outside the first row and column are never predicted from, so they are
            // dequantised at once: level -3 at quantiser 4 gives 4 * -7 + 1 = -27. The first row
            // and column stay levels until they are stored.
            if (k >= 8 && (k & 7)) {
                const int32_t sign = level < 0 ? -1 : 1;
                coef[k] = int16_t(Saturate(qp * (2 * coef[k] + sign) - even * sign));
                Flag(work, b, k);
            }
        }
    } else if (acPrediction) {
        // Nothing coded: the predicted line alone, stored and dequantised.
        for (int i = 1; i < 8; ++i) {
            top[i - 1] = coef[i];
            left[i - 1] = coef[8 * i];
        }
        const int step = direction ? 1 : 8;
        for (int i = 1; i < 8; ++i) {
            if (coef[i * step]) {
                coef[i * step] = Dequantise(coef[i * step], qp);
                Flag(work, b, i * step);
            }
        }
        result = 64;
        lines = false;
    }
    if (lines) {
        // Both lines are saved before dequantising, because later blocks predict in levels and may
        // choose either direction.
        for (int i = 1; i < 8; ++i) {
            top[i - 1] = coef[i];
            left[i - 1] = coef[8 * i];
        }
        for (int i = 1; i < 8; ++i) {
            for (int k : {i, 8 * i}) {
                if (coef[k]) {
                    coef[k] = Dequantise(coef[k], qp);
                    Flag(work, b, k);
                }
            }
        }
    }
    if (coef[0]) {
        Flag(work, b, 0);
        coef[0] = int16_t(Saturate(coef[0] * scaler));
    }
    // An alternate scan reports 64 to the transform, while the caller still gets the true position
    // or the error.
    Finish(s, b, scanIndex ? 64 : result);
    return result;
}

int M4vDecodeH263IntraBlock(M4vDecoderState* s, int32_t b)
{
    M4vMacroblock* work = s->macroblock;
    int16_t* coef = work->blocks[b];
    ClearMasks(work, b);
    const int32_t qp = QuantiserOf(s, b);
    uint8_t positions[64];
    int16_t levels[64];
    int result = 1;
    if (s->advancedIntra) {
        M4vPredictAdvancedIntra(s, b, coef);
        const bool predicted = s->acPredictionMap[s->mbIndex] != 0;
        const uint8_t* scan = kM4vScan[!predicted ? 0 : work->aicPredictionMode == 1 ? 2 : 1];
        int p = 0;
        if (Coded(s, b)) {
            const int n = ReadBlock(s, s->intraReader, 0, positions, levels, &p);
            for (int i = 0; i < n; ++i) {
                const int k = scan[positions[i]];
                // Levels are added to a prediction that is already reconstructed, so only 2 * qp *
                // level is needed: level -2 at quantiser 6 adds -24.
                coef[k] = int16_t(Saturate(coef[k] + 2 * qp * levels[i]));
                Flag(work, b, k);
            }
        }
        result = p < 0 ? p : p > 1 ? p : 1;
        // Predicted coefficients that no event touched have no mask bit yet, and the transform
        // would not know of them.
        if (p >= 0 && predicted) {
            for (int i = 1; i < 8; ++i) {
                for (int k : {i, 8 * i}) {
                    if (coef[k])
                        Flag(work, b, k);
                }
            }
            result = 64;
        }
        std::memcpy(TopSlot(s, b), coef + 1, 7 * sizeof(int16_t));
        int16_t* left = LeftSlot(s, b);
        for (int i = 1; i < 8; ++i)
            left[i - 1] = coef[8 * i];
        if (coef[0]) {
            Flag(work, b, 0);
            // A negative DC becomes 0 and a positive one is made odd, so 40 becomes 41. Finish
            // then stores this value for later predictions.
            coef[0] = int16_t(coef[0] < 0 ? 0 : coef[0] | 1);
        }
        Finish(s, b, predicted ? 64 : result);
        return result;
    }
    if (!Coded(s, b)) {
        Flag(work, b, 0);
        coef[0] = int16_t(coef[0] * 8);
        work->coefficientCount[b] = 1;
        return 1;
    }
    int p = 1;
    // Reading starts at position 1, because coefficient 0 already holds the separately coded
    // INTRADC, which is scaled by 8 below.
    const int n = ReadBlock(s, s->intraReader, 1, positions, levels, &p);
    for (int i = 0; i < n; ++i) {
        const int k = kM4vScan[0][positions[i]];
        coef[k] = Dequantise(levels[i], qp);
        Flag(work, b, k);
    }
    if (coef[0]) {
        Flag(work, b, 0);
        coef[0] = int16_t(coef[0] * 8);
    }
    Finish(s, b, p);
    return p;
}

int M4vDecodeInterBlock(M4vDecoderState* s, int32_t b)
{
    M4vMacroblock* work = s->macroblock;
    int16_t* coef = work->blocks[b];
    ClearMasks(work, b);
    const int32_t qp = QuantiserOf(s, b);
    uint8_t positions[64];
    int16_t levels[64];
    // On failure the masks are already cleared, but coefficients and count are left as they were.
    // On success at least one event is needed, since the count comes from the last position.
    const int n = M4vReadInterBlockEvents(s->interReader, s->bits, positions, levels);
    if (n < 0)
        return kM4vBlockBadCode;
    // The column masks gathered in one word (byte c for column c), stored once.
    const int32_t even = qp % 2 == 0 ? 1 : 0;
    uint64_t masks = 0;
    for (int i = 0; i < n; ++i) {
        const int k = kM4vScan[0][positions[i]];
        const int32_t v = levels[i];
        const int32_t magnitude = qp * (2 * (v < 0 ? -v : v) + 1) - even;
        coef[k] = int16_t(Saturate(v < 0 ? -magnitude : magnitude));
        // For k = 10 this puts 0x40 in byte 2, the same bit that Flag would set.
        masks |= uint64_t(0x80u >> (k >> 3)) << (8 * (k & 7));
    }
    for (int c = 0; c < 8; ++c)
        work->columnMasks[b][c] = uint8_t(masks >> (8 * c));
    const int p = positions[n - 1] + 1;
    if (p > 10)
        work->rowMask[b] = M4vRowMaskOf(work->columnMasks[b]);
    work->coefficientCount[b] = p;
    return p;
}
