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

TEST(MpaLayer3Requantise, TheAvx2RunEqualsThePlainOne)
{
    if (!MpaHasAvx2())
        GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(6);
    for (int round = 0; round < 400; ++round) {
        // Runs of every length around the groups of eight, mostly magnitudes 0 to 4 with a few
        // larger ones (the groups that go one by one), both signs, exponents beyond both ends.
        const uint32_t count = rng() % 41;
        std::vector<int32_t> a(count);
        for (int32_t& v : a) {
            const uint32_t m = rng() % 16 == 0 ? rng() % 9000 : rng() % 5;
            v = static_cast<int32_t>(m | (rng() % 2 ? 0x80000000u : 0));
        }
        std::vector<int32_t> b = a;
        const int32_t exponent = static_cast<int32_t>(rng() % 520) - 460;
        MpaRequantiseRunPlain(exponent, a.data(), count);
        MpaRequantiseRunAvx2(exponent, b.data(), count);
        ASSERT_EQ(a, b) << round << " exponent " << exponent;
    }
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

TEST(MpaLayer3Hybrid, TheAvx2AliasButterfliesEqualThePlainOnes)
{
    if (!MpaHasAvx2())
        GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(4);
    for (int round = 0; round < 100; ++round) {
        std::vector<int32_t> a(576);
        for (size_t i = 0; i < a.size(); ++i) {
            const int32_t v = round % 2 ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng()) >> 6;
            a[i] = rng() % 3 == 0 ? 0 : v;  // zeros on one or both sides of some butterflies
        }
        std::vector<int32_t> b = a;
        const uint32_t end = 18 * (1 + uint32_t(round % 32));
        MpaAliasButterfliesPlain(a.data(), end);
        MpaAliasButterfliesAvx2(b.data(), end);
        ASSERT_EQ(a, b) << round;
    }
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

TEST(MpaLayer3SideInfo, BigValuesAreLimitedTo288)
{
    // MPEG-1 single channel: main data begin, private bits, scfsi, then one granule channel with
    // big_values 300, and a second one with 100.
    mpatest::BitWriter w;
    w.Put(5, 9);
    w.Put(0, 5);
    w.Put(0, 4);
    for (int gr = 0; gr < 2; ++gr) {
        w.Put(100, 12);
        w.Put(gr == 0 ? 300 : 100, 9);
        w.Put(150, 8);
        w.Put(0, 4);
        w.Put(0, 1);
        w.Put(0, 22);
        w.Put(0, 3);
    }
    const std::vector<uint8_t> bytes = w.Bytes(17);
    MpaBits bits;
    bits.Init(bytes.data(), 17);
    MpaStreamInfo info{};
    info.channels = 1;
    MpaSideInfo side;
    MpaReadSideInfo(&bits, &info, &side);
    EXPECT_EQ(side.mainDataBegin, 5u);
    EXPECT_EQ(side.gr[0][0].bigValues, 288u);
    EXPECT_EQ(side.gr[0][0].globalGain, 150u);
    EXPECT_EQ(side.gr[1][0].bigValues, 100u);
    EXPECT_EQ(side.mainDataLength, 25u);  // (2 x 100 + 7) / 8
}

TEST(MpaLayer3Scalefactors, SelectionBitsAndLsfIntensityFlags)
{
    // MPEG-1 granule 1 with scfsi 1010 and scalefac_compress 15 (slen 4 and 3): bands 0-5 and
    // 11-15 are granule 0's, bands 6-10 (4 bits) and 16-20 (3 bits) are read.
    mpatest::BitWriter w;
    for (int b = 6; b <= 10; ++b)
        w.Put(uint32_t(b), 4);
    for (int b = 16; b <= 20; ++b)
        w.Put(uint32_t(b - 14), 3);
    MainBuffer buffer = Buffer(w);
    MpaMainBits r = buffer.Reader();
    MpaGranuleChannel gc{};
    gc.scalefacCompress = 15;
    uint8_t granule0[39];
    for (int i = 0; i < 39; ++i)
        granule0[i] = uint8_t(100 + i);
    uint8_t sf[39];
    EXPECT_EQ(MpaReadScalefactorsMpeg1(&r, &gc, granule0, 0xA, sf), 5 * 4 + 5 * 3);
    for (int b = 0; b < 21; ++b) {
        const bool copied = b <= 5 || (b >= 11 && b <= 15);
        EXPECT_EQ(sf[b], copied ? 100 + b : b <= 10 ? b : b - 14) << b;
    }
    EXPECT_EQ(sf[21], 0);

    // The right channel of an LSF intensity frame with scalefac_compress / 2 = 7 (slen 0, 1, 1):
    // the first partition's 7 values read nothing and are all flagged; in the others the value
    // 1 (the largest of 1 bit) is flagged.
    mpatest::BitWriter l;
    for (int i = 0; i < 14; ++i)
        l.Put(uint32_t(i & 1), 1);
    buffer = Buffer(l);
    r = buffer.Reader();
    MpaGranuleChannel right{};
    right.scalefacCompress = 7 << 1;
    uint8_t illegal[39];
    EXPECT_EQ(MpaReadScalefactorsLsf(&r, &right, 1, 1, sf, illegal), 14);
    EXPECT_EQ(right.preflag, 0u);
    for (int e = 0; e < 21; ++e) {
        EXPECT_EQ(sf[e], e < 7 ? 0 : (e - 7) & 1) << e;
        EXPECT_EQ(illegal[e], e < 7 ? 1 : (e - 7) & 1) << e;
    }
}

TEST(MpaLayer3Frame, SideInformationAndMainDataThatDoNotFit)
{
    // MPEG-1 single channel, 128 kbit/s at 44.1 kHz (417 bytes): side information with both
    // granules' part2_3_length and scalefac_compress given.
    auto frame = [](uint32_t part23, uint32_t compress) {
        mpatest::BitWriter w;
        w.Put(0xFFFB90C0, 32);
        w.Put(0, 9 + 5 + 4);  // main data begin 0, private bits, scfsi
        for (int gr = 0; gr < 2; ++gr) {
            w.Put(part23, 12);
            w.Put(0, 9);
            w.Put(150, 8);
            w.Put(compress, 4);
            w.Put(0, 1 + 22 + 3);
        }
        return w.Bytes(417);
    };
    const struct
    {
        std::vector<uint8_t> frame;
        int32_t code;
        const char* what;
    } cases[] = {
        {frame(4095, 0), MPA_RESULT_L3_MAIN_DATA, "main data beyond the frame's own bytes"},
        {frame(10, 15), MPA_RESULT_L3_MAIN_DATA, "scale factors beyond part2_3_length"},
        {frame(0, 0), 0, "an empty granule pair"},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> results;
        const std::vector<int16_t> pcm =
            mpatest::DecodeAll(mpatest::Join({c.frame, c.frame}), 1, 0, &results);
        ASSERT_FALSE(results.empty()) << c.what;
        EXPECT_EQ(results[0], c.code == 0 ? MPA_RESULT_LIMIT : c.code) << c.what;
        EXPECT_EQ(pcm.size(), 2u * 1152) << c.what;  // refused granules still give their PCM
    }
    // A free-format stereo frame of 24 bytes (8 kbit/s at 48 kHz) cannot hold the 32 bytes of
    // side information.
    mpatest::BitWriter tiny;
    tiny.Put(0xFFFB0400, 32);
    const std::vector<uint8_t> t = tiny.Bytes(24);
    std::vector<int32_t> results;
    mpatest::DecodeAll(mpatest::Join({t, t, t}), 1, 0, &results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0], MPA_RESULT_L3_SIDE_INFO);
}
