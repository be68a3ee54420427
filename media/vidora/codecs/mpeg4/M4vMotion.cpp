/*
 * Rebuilds the motion vectors of one macroblock from coded differences. M4vDecodeMotionVectors
 * drives the work: for each vector it asks for a prediction from neighbours already in the maps,
 * reads the difference, adds it with wrap-around and stores the result. Later blocks and
 * macroblocks predict from these entries, so decoding has to follow bitstream order.
 */
#include "media/vidora/codecs/mpeg4/M4vMotion.h"

#include "media/vidora/codecs/mpeg4/M4vVlc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// For 1, 5, 3 this is max(1, min(5, 3)) = 3; the order of the arguments does not matter.
int16_t Median(int16_t a, int16_t b, int16_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// A signed 6-bit value: -32 ... 31.
int16_t Wrap6(int32_t v)
{
    // 34 becomes (66 & 63) - 32 = -30.
    return int16_t(((v + 32) & 63) - 32);
}

}  // namespace

void M4vAddMvDifference(int32_t fcode, int32_t residual, int32_t code, int16_t* component)
{
    const int32_t scale = 1 << (fcode - 1);
    int32_t difference = 0;
    if (code != 0) {
        // With fcode 2, code 3 and residual 1 this gives 2 * 2 + 1 + 1 = 6.
        difference = (std::abs(code) - 1) * scale + residual + 1;
        if (code < 0)
            difference = -difference;
    }
    const int32_t range = 32 * scale;
    // The remainder keeps the sign of its dividend, hence the correction below. With range 64, 60
    // + 6 gives 130 % 128 = 2, stored as -62.
    int32_t v = (*component + difference + range) % (2 * range);
    if (v < 0)
        v += 2 * range;
    *component = int16_t(v - range);
}

int M4vReadMotionVector(M4vBitReader* b, int16_t* horizontal, int16_t* vertical, int32_t fcode)
{
    int codeH = 0, codeV = 0;
    int failed = M4vReadMvdCode(b, &codeH);
    // A zero code carries no residual bits, so reading them regardless would lose the bitstream
    // position.
    const int32_t residualH = codeH != 0 && fcode > 1 ? int32_t(M4vBitsRead(b, fcode - 1)) : 0;
    failed |= M4vReadMvdCode(b, &codeV);
    const int32_t residualV = codeV != 0 && fcode > 1 ? int32_t(M4vBitsRead(b, fcode - 1)) : 0;
    M4vAddMvDifference(fcode, residualH, codeH, horizontal);
    M4vAddMvDifference(fcode, residualV, codeV, vertical);
    return failed ? 1 : 0;
}

void M4vPredictMotionVector(const M4vDecoderState* s, int32_t block, int16_t* horizontal, int16_t* vertical)
{
    const int32_t row = s->mbRow, column = s->mbColumn, mb = s->mbIndex, perRow = s->mbPerRow;
    const uint8_t packet = s->packetMap[mb];
    struct Candidate
    {
        bool available = false;
        int32_t index = 0;
    } c[3];
    // Left.
    if (block & 1)
        c[0] = {true, M4vMvIndex(s, row, column, block - 1)};
    else if (column > 0 && s->packetMap[mb - 1] == packet)
        c[0] = {true, M4vMvIndex(s, row, column - 1, block + 1)};
    if (block >= 2) {
        // Above and the third candidate lie inside the macroblock.
        c[1] = {true, M4vMvIndex(s, row, column, 0)};
        // For block 3 this is the block directly above and block 0 the diagonal one.
        c[2] = {true, M4vMvIndex(s, row, column, 1)};
    } else if (row > 0) {
        if (s->packetMap[mb - perRow] == packet)
            c[1] = {true, M4vMvIndex(s, row - 1, column, block + 2)};
        // In the last column the map index would wrap to the first macroblock of the current row,
        // which may well share the packet: with 11 per row, macroblock 21 would look at 11.
        if (column + 1 < perRow && s->packetMap[mb - perRow + 1] == packet)
            c[2] = {true, M4vMvIndex(s, row - 1, column + 1, 2)};
    }
    int16_t h[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    int available = 0, last = 0;
    for (int i = 0; i < 3; ++i) {
        if (c[i].available) {
            h[i] = s->mvHorizontal[c[i].index];
            v[i] = s->mvVertical[c[i].index];
            ++available;
            last = i;
        }
    }
    // A lone candidate is taken as it is, since a median with two zeros would mostly cancel it.
    // With two candidates the missing one counts as zero.
    if (available == 1) {
        *horizontal = h[last];
        *vertical = v[last];
    } else {
        *horizontal = available ? Median(h[0], h[1], h[2]) : 0;
        *vertical = available ? Median(v[0], v[1], v[2]) : 0;
    }
}

int M4vDecodeMotionVectors(M4vDecoderState* s, int32_t mode)
{
    const int32_t fcode = s->current->fcodeForward;
    const bool four = mode == 20 || mode == 21;
    for (int block = 0; block < (four ? 4 : 1); ++block) {
        int16_t h = 0, v = 0;
        M4vPredictMotionVector(s, block, &h, &v);
        int failed = 0;
        if (fcode <= 1) {
            int codeH = 0, codeV = 0;
            if (M4vReadMvdCode(s->bits, &codeH) || M4vReadMvdCode(s->bits, &codeV))
                return 1;
            h = Wrap6(h + codeH);
            v = Wrap6(v + codeV);
        } else {
            failed = M4vReadMotionVector(s->bits, &h, &v, fcode);
        }
        // A single vector fills all four entries, because neighbours read whichever block borders
        // them. With four vectors, each is stored before the next is predicted from it.
        for (int b = four ? block : 0; b < (four ? block + 1 : 4); ++b) {
            const int32_t index = M4vMvIndex(s, s->mbRow, s->mbColumn, b);
            s->mvHorizontal[index] = h;
            s->mvVertical[index] = v;
        }
        if (failed)
            return 1;
    }
    return 0;
}
