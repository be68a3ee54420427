// Layer III steps on small inputs: every Huffman codeword, the requantisation's ends, joint
// stereo's refusal, the reservoir's bounds, and the hybrid filter bank's silent subbands.
#include "media/vidora/codecs/mpegaudio/MpaLayer3.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

namespace {

// Bits written into a main-data sized buffer with zero padding behind.
struct MainBuffer
{
    std::vector<uint8_t> bytes;
    MpaMainBits Reader() const { return MpaMainBits{bytes.data(), 0, static_cast<int64_t>(bytes.size())}; }
};

MainBuffer Buffer(const mpatest::BitWriter& w)
{
    return MainBuffer{w.Bytes(static_cast<size_t>((w.Bits() + 7) / 8) + MPA_MAIN_DATA_PADDING)};
}

int32_t Magnitude(int32_t v)
{
    return v & 0x7FFFFFFF;
}

}  // namespace

TEST(MpaLayer3Huffman, EveryPairCodewordDecodesToItsValues)
{
    for (int table = 1; table < 32; ++table) {
        if (table == 4 || table == 14)
            continue;
        const MpaPairTable& t = MpaPairTables()[table];
        for (int x = 0; x < t.size; ++x) {
            for (int y = 0; y < t.size; ++y) {
                uint32_t code;
                int length;
                MpaPairCode(table, x, y, &code, &length);
                // x with its escape (all ones) and a negative sign, y positive.
                mpatest::BitWriter w;
                w.Put(code, length);
                const uint32_t escape = t.linbits ? (1u << t.linbits) - 1 : 0;
                if (x == 15 && t.linbits)
                    w.Put(escape, t.linbits);
                if (x)
                    w.Put(1, 1);
                if (y == 15 && t.linbits)
                    w.Put(0, t.linbits);
                if (y)
                    w.Put(0, 1);
                const MainBuffer b = Buffer(w);
                MpaMainBits r = b.Reader();
                int32_t out[2] = {-1, -1};
                ASSERT_EQ(MpaDecodePairs(table, &r, out, 1, w.Bits()), 0) << table << " " << x << " " << y;
                EXPECT_EQ(Magnitude(out[0]), x == 15 ? int32_t(15 + escape) : x) << table;
                EXPECT_EQ(out[0] < 0, x != 0) << table;
                EXPECT_EQ(out[1], y) << table;
            }
        }
    }
    mpatest::BitWriter w;
    w.Put(0, 32);
    const MainBuffer b = Buffer(w);
    for (int table : {4, 14}) {
        MpaMainBits r = b.Reader();
        int32_t out[2];
        EXPECT_EQ(MpaDecodePairs(table, &r, out, 1, 32), -1);
    }
}

TEST(MpaLayer3Huffman, RegionsAndQuadruplesEndAtThePart)
{
    // One pair of table 1 (1, 1), then quadruples of table A: the last one is cut by the part end
    // and is not counted.
    MpaLayer3Init();
    mpatest::BitWriter w;
    uint32_t code;
    int length;
    MpaPairCode(1, 1, 1, &code, &length);
    w.Put(code, length);
    w.Put(0, 2);  // both signs positive
    int qlen;
    const uint8_t q = MpaQuadCode(0xF, &qlen);  // v w x y all 1: four sign bits follow
    w.Put(q, qlen);
    w.Put(0, 4);
    const int64_t whole = w.Bits();
    w.Put(q, qlen);
    w.Put(0, 2);  // two of the four sign bits inside the part
    const MainBuffer b = Buffer(w);
    MpaGranuleChannel gc{};
    gc.bigValues = 1;
    gc.tableSelect[0] = 1;
    gc.region0Count = 15;
    gc.region1Count = 7;
    std::vector<int32_t> values(576, 77);
    MpaMainBits r = b.Reader();
    ASSERT_EQ(MpaHuffmanDecode(&r, w.Bits(), &gc, MpaBandEnds(6), values.data()), 0);
    EXPECT_EQ(gc.nonZeroCount, 6u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 1);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(values[i], 1);
    for (int i = 6; i < 576; ++i)
        ASSERT_EQ(values[i], 0) << i;
    // The same part ending exactly after the whole quadruple reads no further one.
    r = b.Reader();
    ASSERT_EQ(MpaHuffmanDecode(&r, whole, &gc, MpaBandEnds(6), values.data()), 0);
    EXPECT_EQ(gc.nonZeroCount, 6u);
    // A pair code that runs past the part fails the granule.
    r = b.Reader();
    EXPECT_EQ(MpaHuffmanDecode(&r, 2, &gc, MpaBandEnds(6), values.data()), MPA_RESULT_L3_HUFFMAN);
}

TEST(MpaLayer3Requantise, EndsOfTheRange)
{
    const struct
    {
        int32_t a;
        int32_t x;
        int32_t want;
    } cases[] = {
        {0, 1, 1 << 28},    {0, int32_t(0x80000001u), -(1 << 28)},
        {4, 1, 1 << 29},    {-16, 8, 1 << 28},  // 8^(4/3) = 16
        {0, 8, 0x7FFFFFFF}, {40, 8206, 0x7FFFFFFF},
        {-4000, 8206, 0},   {4000, 3, 0x7FFFFFFF},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MpaRequantiseValue(c.a, c.x), c.want) << c.a << " " << c.x;
}

TEST(MpaLayer3Stereo, DifferentBlockTypesAreRefused)
{
    std::vector<int32_t> l(576, 0), r(576, 0);
    MpaGranuleChannel a{}, b{};
    b.blockType = 2;
    uint8_t sf[39] = {}, illegal[39] = {};
    for (int ext : {1, 2, 3})
        EXPECT_EQ(MpaStereo(l.data(), r.data(), &a, &b, ext, 6, sf, illegal, false), MPA_RESULT_L3_STEREO);
}

TEST(MpaLayer3Stereo, IntensityWithASilentRightChannelCoversEveryBand)
{
    std::vector<int32_t> l(576, 1 << 28), r(576, 0);
    MpaGranuleChannel a{}, b{};
    a.bandCount = 22;
    a.nonZeroCount = 576;
    uint8_t sf[39] = {}, illegal[39] = {};
    sf[3] = 6;  // band 3: everything stays left
    sf[5] = 7;  // band 5: illegal, left as coded with mode extension 1
    ASSERT_EQ(MpaStereo(l.data(), r.data(), &a, &b, 1, 6, sf, illegal, false), 0);
    EXPECT_EQ(b.bandCount, 22u);
    EXPECT_EQ(l[0], 0);  // is_pos 0: all right
    EXPECT_EQ(r[0], 1 << 28);
    EXPECT_EQ(l[12], 1 << 28);  // band 3 (lines 12..15)
    EXPECT_EQ(r[12], 0);
    EXPECT_EQ(l[20], 1 << 28);  // band 5 (lines 20..23)
    EXPECT_EQ(r[20], 0);
}

TEST(MpaLayer3Stereo, LsfIllegalPositionsAreLeftOrMidSide)
{
    // Long band 4 (lines 24..29 at 22.05 kHz) holds an illegal position; the others position 0.
    for (int ext : {1, 3}) {
        std::vector<int32_t> l(576, 1 << 26), r(576, 0);
        MpaGranuleChannel a{}, b{};
        a.bandCount = 22;
        a.nonZeroCount = 576;
        uint8_t sf[39] = {}, illegal[39] = {};
        illegal[4] = 1;
        ASSERT_EQ(MpaStereo(l.data(), r.data(), &a, &b, ext, 3, sf, illegal, true), 0);
        EXPECT_EQ(l[0], 1 << 26);  // position 0: left unchanged, right a copy
        EXPECT_EQ(r[0], 1 << 26);
        const int32_t side = ext == 3 ? int32_t((int64_t(1 << 26) * 189812531) >> 28) : 1 << 26;
        EXPECT_EQ(l[24], side) << ext;
        EXPECT_EQ(r[24], ext == 3 ? side : 0) << ext;
    }
}

TEST(MpaLayer3Hybrid, SilentGranuleReleasesTheOverlap)
{
    std::vector<int32_t> values(576, 0);
    std::vector<int32_t> overlap(32 * 18);
    for (size_t i = 0; i < overlap.size(); ++i)
        overlap[i] = int32_t(i) + 1;
    int32_t timeSlots[18][32];
    MpaGranuleChannel gc{};
    MpaHybrid(values.data(), &gc, 6, 44100, overlap.data(), timeSlots);
    for (int sb = 0; sb < 32; ++sb)
        for (int t = 0; t < 18; ++t) {
            const int32_t v = sb * 18 + t + 1;
            ASSERT_EQ(timeSlots[t][sb], (sb & 1) && (t & 1) ? -v : v) << sb << " " << t;
        }
    for (int32_t v : overlap)
        ASSERT_EQ(v, 0);
}

TEST(MpaLayer3Hybrid, TheAvx2LongImdctEqualsThePlainOne)
{
    if (!MpaHasAvx2())
        GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        // Full-range values (saturating outputs) and everyday ones, every window, both parities.
        auto draw = [&] {
            return round % 2 ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng()) >> 4;
        };
        int32_t x[18];
        for (int32_t& v : x)
            v = draw();
        int32_t overlapA[18];
        for (int32_t& v : overlapA)
            v = draw();
        int32_t overlapB[18];
        std::memcpy(overlapB, overlapA, sizeof overlapA);
        int32_t slotsA[18][32] = {};
        int32_t slotsB[18][32] = {};
        const int sb = round % 32;
        const int blockType = (round / 2) % 4 == 2 ? 0 : (round / 2) % 4;
        MpaLongImdctPlain(x, overlapA, sb, blockType, slotsA);
        MpaLongImdctAvx2(x, overlapB, sb, blockType, slotsB);
        ASSERT_EQ(std::memcmp(slotsA, slotsB, sizeof slotsA), 0) << round;
        ASSERT_EQ(std::memcmp(overlapA, overlapB, sizeof overlapA), 0) << round;
    }
}
