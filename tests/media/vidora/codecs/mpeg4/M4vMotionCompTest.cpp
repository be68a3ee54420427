// Motion compensation: the chroma vectors, and every block of macroblocks all over a picture with
// random vectors (many reaching far past the edges), one and four vectors, both rounding types,
// into the picture or the prediction area, against a direct formula over an edge-extended
// reference; and the macroblock copies.
#include "media/vidora/codecs/mpeg4/M4vMotion.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Checks the library's motion compensation by comparing its 8 x 8 blocks with a slow formula that
// clamps every sample position. Pictures owns the decoder and both sets of planes, and the tests
// drive the decoder state directly: they set the macroblock position, mode, vectors and rounding
// type before a call, because the functions read these from the state. Read then gathers a strided
// result into 64 bytes that compare with what Expected computes. Chroma vectors in the block test
// come from the library's own conversions, so the fixed values checked first are what vouches for
// them.
TEST(M4vMotionComp, ChromaVectors)
{
    EXPECT_EQ(M4vChromaFromLuma(3), 1);
    EXPECT_EQ(M4vChromaFromLuma(-1), -1);
    EXPECT_EQ(M4vChromaFromLuma(4), 2);
    EXPECT_EQ(M4vChromaFromLuma(-6), -3);
    // The sum of four half-sample luma vectors is in sixteenths of a chroma sample. 13/16 goes to
    // the half sample (1), 18/16 to one whole sample (2) and 31/16 to two whole samples (4).
    EXPECT_EQ(M4vChromaFromSum(13), 1);
    EXPECT_EQ(M4vChromaFromSum(18), 2);
    EXPECT_EQ(M4vChromaFromSum(-18), -2);
    EXPECT_EQ(M4vChromaFromSum(0), 0);
    EXPECT_EQ(M4vChromaFromSum(31), 4);
}

// A 64 x 48 decoder with random reference planes and a current picture.
class Pictures
{
public:
    Pictures() : m_reference(64 * 48 * 3 / 2), m_current(64 * 48 * 3 / 2)
    {
        const uint8_t* none[1] = {nullptr};
        const int32_t zero[1] = {0};
        ok = M4vInitDecoder(&control, none, zero, 1, 64, 48, 0) == 1;
        s = control.state;
        // The fixed seed gives each test the same reference planes, so a failure repeats.
        std::mt19937 random(3);
        for (uint8_t& p : m_reference)
            p = uint8_t(random());
        Attach(s->reference, m_reference.data());
        Attach(s->current, m_current.data());
        M4vFillKernelTable(&kernels);
    }
    // The decoder is released in the destructor body, while the plane vectors its pictures point
    // into still exist.
    ~Pictures() { M4vReleaseDecoder(&control); }
    static void Attach(M4vPicture* p, uint8_t* planes)
    {
        p->y = planes;
        // The planes lie back to back: Y takes 3072 bytes, U starts at 3072 and V at 3840. The
        // copy test relies on this layout.
        p->u = planes + 64 * 48;
        p->v = p->u + 64 * 48 / 4;
    }
    // The reference sample at (x, y) of plane 0 (Y), 1 (U) or 2 (V), extended past the edges.
    int Sample(int plane, int x, int y) const
    {
        const int w = plane ? 32 : 64, h = plane ? 24 : 48;
        const uint8_t* p = plane == 0 ? s->reference->y : plane == 1 ? s->reference->u : s->reference->v;
        // Clamping each coordinate separately repeats the border samples: (-5, 50) in Y reads
        // column 0 of row 47.
        return p[std::min(std::max(y, 0), h - 1) * w + std::min(std::max(x, 0), w - 1)];
    }
    // The prediction of the 8 x 8 block at (x0, y0) with half-sample vector (vx, vy).
    std::vector<uint8_t> Expected(int plane, int x0, int y0, int vx, int vy, int r) const
    {
        std::vector<uint8_t> out(64);
        // Whole position and fraction are split after adding the block's own position. The shift
        // rounds down, so hx = -3 gives sample -2 with a half step, which is -1.5; a division
        // would give -1 and the wrong pair.
        const int hx = 2 * x0 + vx, hy = 2 * y0 + vy;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = (hx >> 1) + x, sy = (hy >> 1) + y;
                const int a = Sample(plane, sx, sy), b = Sample(plane, sx + 1, sy),
                          c = Sample(plane, sx, sy + 1), d = Sample(plane, sx + 1, sy + 1);
                // r is 1 minus the rounding type. Four samples summing to 6 give 7 >> 2 = 1 with r
                // = 0 and 8 >> 2 = 2 with r = 1.
                const int value = (hx & 1) && (hy & 1) ? (a + b + c + d + 1 + r) >> 2
                                  : (hx & 1)           ? (a + b + r) >> 1
                                  : (hy & 1)           ? (a + c + r) >> 1
                                                       : a;
                out[8 * y + x] = uint8_t(value);
            }
        }
        return out;
    }

    M4vDecControl control;
    M4vDecoderState* s = nullptr;
    M4vKernelTable kernels;
    bool ok = false;

private:
    std::vector<uint8_t> m_reference, m_current;
};

std::vector<uint8_t> Read(const uint8_t* p, int stride)
{
    std::vector<uint8_t> out(64);
    for (int y = 0; y < 8; ++y)
        std::memcpy(out.data() + 8 * y, p + y * stride, 8);
    return out;
}

TEST(M4vMotionComp, EveryBlockAgainstTheEdgeExtendedReference)
{
    Pictures t;
    ASSERT_TRUE(t.ok);
    M4vDecoderState* s = t.s;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> wide(-80, 80), near(-3, 3);
    for (int trial = 0; trial < 40; ++trial) {
        for (int mb = 0; mb < s->mbTotal; ++mb) {
            // The index, row and column must agree, since M4vMotionCompMB gets its position from
            // the state alone.
            s->mbIndex = mb;
            s->mbRow = mb / s->mbPerRow;
            s->mbColumn = mb % s->mbPerRow;
            const bool four = trial % 2 == 1;
            // Four trials make a cycle: 0 and 1 use near vectors with rounding type 0, 2 and 3
            // wide ones with type 1. Odd trials use mode 20 with four vectors, even ones mode 22
            // with one.
            s->modeMap[mb] = four ? 20 : 22;
            s->current->roundingType = (trial / 2) % 2;
            const int r = 1 - s->current->roundingType;
            int vx[4], vy[4];
            for (int b = 0; b < 4; ++b) {
                vx[b] = trial % 4 < 2 ? near(random) : wide(random);
                vy[b] = trial % 4 < 2 ? near(random) : wide(random);
                // With one vector, all four blocks store vector 0; the other draws go unused.
                const int32_t i = M4vMvIndex(s, s->mbRow, s->mbColumn, b);
                s->mvHorizontal[i] = int16_t(four ? vx[b] : vx[0]);
                s->mvVertical[i] = int16_t(four ? vy[b] : vy[0]);
            }
            // Bits 5 to 2 stand for luma blocks 0 to 3, bits 1 and 0 for U and V. A set bit sends
            // the prediction to the work area, a clear one straight into the picture: 40 (101000)
            // puts only blocks 0 and 2 in the work area.
            const int coded = int(random() % 64);
            M4vMotionCompMB(s, coded, &t.kernels);
            for (int b = 0; b < 4; ++b) {
                const int x0 = 16 * s->mbColumn + 8 * (b & 1), y0 = 16 * s->mbRow + 8 * (b >> 1);
                const bool work = (coded >> (5 - b)) & 1;
                // The luma work area has 16 bytes a row, so the lower blocks start 8 x 16 = 128
                // bytes in.
                const auto got = work ? Read(s->macroblock->lumaPrediction + 8 * (b & 1) + 128 * (b >> 1), 16)
                                      : Read(s->current->y + 64 * y0 + x0, 64);
                ASSERT_EQ(got, t.Expected(0, x0, y0, four ? vx[b] : vx[0], four ? vy[b] : vy[0], r))
                    << "macroblock " << mb << " block " << b << " trial " << trial;
            }
            const int cx = four ? M4vChromaFromSum(vx[0] + vx[1] + vx[2] + vx[3]) : M4vChromaFromLuma(vx[0]);
            const int cy = four ? M4vChromaFromSum(vy[0] + vy[1] + vy[2] + vy[3]) : M4vChromaFromLuma(vy[0]);
            for (int c = 0; c < 2; ++c) {
                const bool work = (coded >> (1 - c)) & 1;
                const uint8_t* plane = c ? s->current->v : s->current->u;
                // U and V predictions lie side by side in rows of 16 bytes, V starting 8 bytes in.
                const auto got = work ? Read(&s->macroblock->chromaPrediction[0][0] + 8 * c, 16)
                                      : Read(plane + 8 * s->mbRow * 32 + 8 * s->mbColumn, 32);
                ASSERT_EQ(got, t.Expected(1 + c, 8 * s->mbColumn, 8 * s->mbRow, cx, cy, r))
                    << "macroblock " << mb << " chroma " << c << " trial " << trial;
            }
        }
    }
}

TEST(M4vMotionComp, EdgesAndRounding)
{
    Pictures t;
    ASSERT_TRUE(t.ok);
    uint8_t a[64], b[64];
    // Far past the left edge is the same as 8 samples past it: each row repeats its first sample.
    M4vPredOutside(-40, 20, t.s->reference->y, a, 64, 48, 1, 8, &t.kernels);
    // Positions are in half samples: -16 covers columns -8 to -1, which all clamp to column 0, and
    // 20 is row 10.
    M4vPredOutside(-16, 20, t.s->reference->y, b, 64, 48, 1, 8, &t.kernels);
    EXPECT_EQ(0, std::memcmp(a, b, 64));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(a[8 * y + x], t.s->reference->y[64 * (10 + y)]);
    }
    // A horizontal half sample between 1 and 2: 1 with rounding type 1, 2 with rounding type 0.
    uint8_t source[9 * 16];
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 16; ++x)
            source[16 * y + x] = uint8_t(1 + (x & 1));
    }
    // The last argument is 1 minus the rounding type. Each neighbouring pair sums to 3, so 0 gives
    // 3 >> 1 = 1 and 1 gives 4 >> 1 = 2.
    M4vPredHalfH(source, 16, a, 8, 0);
    EXPECT_EQ(a[0], 1);
    M4vPredHalfH(source, 16, a, 8, 1);
    EXPECT_EQ(a[0], 2);
}

TEST(M4vMotionComp, MacroblockCopies)
{
    Pictures t;
    ASSERT_TRUE(t.ok);
    M4vDecoderState* s = t.s;
    s->mbIndex = 6, s->mbRow = 1, s->mbColumn = 2;
    // Starting at Y, this clears U and V too, so a nonzero sample outside the macroblock can only
    // come from the copy.
    std::memset(s->current->y, 0, 64 * 48 * 3 / 2);
    M4vCopyMB(s);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = y >= 16 && y < 32 && x >= 32 && x < 48;
            EXPECT_EQ(s->current->y[64 * y + x], inside ? s->reference->y[64 * y + x] : 0) << x << " " << y;
        }
    }
    // The chroma block covers columns 16 to 23 and rows 8 to 15: its first and last samples are
    // checked, then the one just right of it.
    EXPECT_EQ(s->current->u[32 * 8 + 16], s->reference->u[32 * 8 + 16]);
    EXPECT_EQ(s->current->v[32 * 15 + 23], s->reference->v[32 * 15 + 23]);
    EXPECT_EQ(s->current->v[32 * 15 + 24], 0);
    std::vector<uint8_t> current(64 * 48 * 3 / 2, 0);
    // Macroblock 11 is the last, at row 2, column 3. Only the start of each buffer is passed, so
    // the chroma planes must follow Y directly.
    M4vCopyConcealMB(current.data(), s->reference->y, 11, 64, 48);
    EXPECT_EQ(current[64 * 47 + 63], s->reference->y[64 * 47 + 63]);
    EXPECT_EQ(current[64 * 47 + 47], 0);
    EXPECT_EQ(current[64 * 48 + 32 * 23 + 31], s->reference->u[32 * 23 + 31]);
    EXPECT_EQ(current[64 * 48 * 5 / 4 + 32 * 16 + 24], s->reference->v[32 * 16 + 24]);
}

}  // namespace
