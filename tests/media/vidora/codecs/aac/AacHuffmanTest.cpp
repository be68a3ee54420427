// Huffman decoding: every codeword of the twelve codebooks with its signs and escapes, the layout
// of short-window spectra, and reading that runs past the block's data.
#include "media/vidora/codecs/aac/AacHuffman.h"
#include "media/vidora/codecs/aac/AacHuffmanCodebooks.h"
#include "media/vidora/codecs/aac/AacIcsInfo.h"
#include "media/vidora/codecs/aac/AacTables.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The values of codebook index `i`, as the standard numbers them.
std::vector<int> ValuesOf(int book, int i)
{
    // The index is a number in base 3, 9, 8, 13 or 17 with one digit a value. Books 1, 2, 5 and 6
    // are signed, so 1 or 4 is taken off each digit: index 40 gives all zeros in each of them. The
    // other books give magnitudes. Codebook 0 must not come here, as default would split it in
    // base 17.
    switch (book) {
        case 1:
        case 2:
            return {i / 27 - 1, i / 9 % 3 - 1, i / 3 % 3 - 1, i % 3 - 1};
        case 3:
        case 4:
            return {i / 27, i / 9 % 3, i / 3 % 3, i % 3};
        case 5:
        case 6:
            return {i / 9 - 4, i % 9 - 4};
        case 7:
        case 8:
            return {i / 8, i % 8};
        case 9:
        case 10:
            return {i / 13, i % 13};
        default:
            return {i / 17, i % 17};
    }
}

struct Decoded
{
    std::vector<int> values;
    int64_t bits;
    bool overrun;
};

// count is in values, not codewords: four for one codeword of books 1 to 4, two for one of the
// pair books. Codebook 0 ignores it and decodes one scalefactor.
Decoded DecodeOne(int book, const std::string& data, int count)
{
    std::vector<uint8_t> bytes(data.begin(), data.end());
    TmxCheckedBits bits(bytes.data(), static_cast<int64_t>(bytes.size()));
    AacHuffReader r;
    AacHuffBegin(&r, bits);
    Decoded d;
    if (book == 0) {
        d.values.push_back(AacHuffScalefactor(&r));
    } else {
        std::vector<int16_t> out(count);
        if (book <= 4)
            AacHuffQuads(out.data(), &r, book, count);
        else
            AacHuffPairs(count, out.data(), &r, book);
        d.values.assign(out.begin(), out.end());
    }
    // Position and Overrun speak for what was decoded only after this hands the reader's state
    // back.
    AacHuffEnd(r, &bits);
    d.bits = bits.Position();
    d.overrun = bits.Overrun();
    return d;
}

// An escape of magnitude m (16..8191): the one bits, the separator and the word.
void PutEscape(aactest::BitWriter* w, int m)
{
    // p ends as the exponent of the highest power of two not above m. For 300 it is 8: four one
    // bits, a zero, then 300 - 256 = 44 in eight bits. For 16 it stays 4, with no one bits and a
    // word of 0.
    int p = 4;
    while ((1 << (p + 1)) <= m)
        ++p;
    for (int i = 4; i < p; ++i)
        w->Put(1, 1);
    w->Put(0, 1);
    w->Put(static_cast<uint32_t>(m - (1 << p)), p);
}

}  // namespace

TEST(AacHuffman, TheTypedCodebooksAreCompletePrefixCodes)
{
    // 121 are the scalefactor differences -60 to 60; the others are 3 to the fourth, or 9, 8, 13
    // and 17 squared, as ValuesOf splits them.
    const int sizes[12] = {121, 81, 81, 81, 81, 81, 81, 64, 64, 169, 169, 289};
    for (int book = 0; book < 12; ++book) {
        SCOPED_TRACE("codebook " + std::to_string(book));
        const AacCodebook& cb = kAacCodebooks[book];
        ASSERT_EQ(cb.count, sizes[book]);
        uint64_t kraft = 0;  // in units of 2^-20
        std::set<std::pair<int, uint32_t>> codes;
        for (int i = 0; i < cb.count; ++i) {
            ASSERT_LE(cb.codes[i].length, 19);
            ASSERT_LT(cb.codes[i].code, 1u << cb.codes[i].length);
            // A codeword of length n covers 2^(20 - n) of the 2^20 patterns of 20 bits, and with
            // lengths up to 19 the sum stays exact. Together with the prefix check below, a sum of
            // 2^20 means that no bit pattern is left without a codeword.
            kraft += uint64_t(1) << (20 - cb.codes[i].length);
            codes.insert({cb.codes[i].length, cb.codes[i].code});
        }
        EXPECT_EQ(kraft, uint64_t(1) << 20);
        for (const auto& c : codes) {
            for (int shorter = 1; shorter < c.first; ++shorter)
                EXPECT_EQ(codes.count({shorter, c.second >> (c.first - shorter)}), 0u)
                    << "a prefix of " << std::hex << c.second;
        }
    }
}

TEST(AacHuffman, EveryCodewordDecodesWithItsSignsAndEscapes)
{
    for (int book = 0; book < 12; ++book) {
        SCOPED_TRACE("codebook " + std::to_string(book));
        const AacCodebook& cb = kAacCodebooks[book];
        // These books code magnitudes; a sign bit follows the codeword for each value that is not
        // 0.
        const bool unsignedBook = book == 3 || book == 4 || book >= 7;
        for (int i = 0; i < cb.count; ++i) {
            aactest::BitWriter w;
            w.Put(cb.codes[i].code, cb.codes[i].length);
            std::vector<int> expected;
            if (book == 0) {
                expected = {i - 60};
            } else {
                expected = ValuesOf(book, i);
                if (unsignedBook) {
                    for (size_t k = 0; k < expected.size(); ++k) {
                        if (expected[k] != 0) {
                            // Alternates over index and position, so two nonzero neighbours in a
                            // codeword get opposite signs and swapped sign bits would show.
                            const bool negative = (i + k) % 2 == 1;
                            w.Put(negative, 1);
                            if (negative)
                                expected[k] = -expected[k];
                        }
                    }
                }
                // Escapes come after both sign bits. Index 288 is (16, 16) and becomes (16,
                // -8191): the codeword, signs 0 and 1, an escape of 5 bits and one of 21.
                if (book == 11) {
                    // 16 escapes to 16 for y and to 8191 for z.
                    for (size_t k = 0; k < 2; ++k) {
                        if (expected[k] == 16 || expected[k] == -16) {
                            const int m = k == 0 ? 16 : 8191;
                            PutEscape(&w, m);
                            expected[k] = expected[k] < 0 ? -m : m;
                        }
                    }
                }
            }
            // Taken before the padding, so a reader that looks ahead must still report the end of
            // the codeword itself.
            const int64_t used = w.Count();
            w.Put(0xA5A5A5, 24);  // what follows is not read
            const Decoded d = DecodeOne(book, w.Data(), static_cast<int>(expected.size()));
            ASSERT_EQ(d.values, expected) << "index " << i;
            ASSERT_EQ(d.bits, used) << "index " << i;
            ASSERT_FALSE(d.overrun);
        }
    }
}

TEST(AacHuffman, EscapeMagnitudesAndScalefactorCodes)
{
    // Codebook 11 index 16 x 17 + 0: y = 16 with escape, z = 0 (no sign bit).
    const AacCodeword escapeY = kAacCodebooks[11].codes[16 * 17];
    // Neighbours such as 31 and 32 or 4095 and 4096 lie on both sides of a step where one more one
    // bit and a longer word are needed.
    for (int m : {16, 17, 31, 32, 300, 4095, 4096, 8191}) {
        aactest::BitWriter w;
        w.Put(escapeY.code, escapeY.length);
        w.Put(0, 1);  // y positive
        PutEscape(&w, m);
        const int64_t used = w.Count();
        w.Put(0, 16);
        const Decoded d = DecodeOne(11, w.Data(), 2);
        EXPECT_EQ(d.values, (std::vector<int>{m, 0})) << m;
        EXPECT_EQ(d.bits, used) << m;
    }
    // Eight one bits take the ninth as the separator whatever it is.
    aactest::BitWriter w;
    w.Put(escapeY.code, escapeY.length);
    w.Put(1, 1);
    // The word that follows is 12 one bits, 4095, and 4096 + 4095 = 8191, negative by the sign bit
    // above.
    w.Put(0x1FF, 9);
    w.Put(0xFFF, 12);
    EXPECT_EQ(DecodeOne(11, w.Data(), 2).values, (std::vector<int>{-8191, 0}));
    // Scalefactor codewords 0, 100 and 1010.
    const struct
    {
        uint32_t code;
        int bits;
        int value;
    } sf[] = {{0, 1, 0}, {4, 3, -1}, {10, 4, 1}};
    for (const auto& s : sf) {
        aactest::BitWriter sw;
        sw.Put(s.code, s.bits);
        sw.Put(0, 24);
        const Decoded d = DecodeOne(0, sw.Data(), 1);
        EXPECT_EQ(d.values, std::vector<int>{s.value});
        EXPECT_EQ(d.bits, s.bits);
    }
}

TEST(AacHuffman, ShortWindowSpectraArePackedByGroupBandAndWindow)
{
    AacStreamInfo info{};
    info.frameLength = 1024;
    AacInstallBandTables(&info, 3, 2);  // 48 kHz
    const uint8_t groups[8] = {3, 5};
    AacIcsInfo ics{};
    ics.windowSequence = AAC_EIGHT_SHORT;
    ics.maxSfb = 2;
    ics.numWindowGroups = 2;
    ics.windowGroupLengths = groups;
    const uint8_t codebooks[4] = {0, 7, 0, 0};  // group 0: band 1 in codebook 7; group 1 uncoded
    // Band 1 is 4 lines wide: 3 windows x 4 values = 6 pairs, (1, 2) each with positive signs.
    const AacCodeword pair = kAacCodebooks[7].codes[1 * 8 + 2];
    aactest::BitWriter w;
    for (int i = 0; i < 6; ++i) {
        w.Put(pair.code, pair.length);
        w.Put(0, 2);
    }
    const int64_t used = w.Count();
    w.Put(0xFFFF, 16);
    std::vector<uint8_t> bytes(w.Data().begin(), w.Data().end());
    TmxCheckedBits bits(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Filled with a value the written pairs cannot give, so untouched lines can be told apart. The
    // coded values are expected from index 0 on: the uncoded band 0 takes no room in front of
    // them.
    std::vector<int16_t> spectrum(1024, -7);
    AacDecodeSpectrumShort(spectrum.data(), &bits, codebooks, &ics, &info);
    EXPECT_EQ(bits.Position(), used);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(spectrum[i], i % 2 == 0 ? 1 : 2) << i;
    EXPECT_EQ(spectrum[12], -7) << "nothing more is stored";
}

TEST(AacHuffman, ReadingPastTheBlockStaysInsideItAndOverruns)
{
    AacStreamInfo info{};
    info.frameLength = 1024;
    AacInstallBandTables(&info, 4, 2);
    AacIcsInfo ics{};
    ics.windowSequence = AAC_ONLY_LONG;
    ics.maxSfb = 49;
    ics.numWindowGroups = 1;
    std::vector<uint8_t> codebooks(49, 11);
    // Three bytes of ones: escapes all the way; the reader takes zeros past them.
    std::vector<uint8_t> bytes(3, 0xFF);
    TmxCheckedBits bits(bytes.data(), 3);
    std::vector<int16_t> spectrum(1024);
    AacDecodeSpectrumLong(spectrum.data(), &bits, codebooks.data(), &ics, &info);
    EXPECT_TRUE(bits.Overrun());
    // The count stops at 0 and does not go negative; Overrun tells that more was asked for than
    // the 24 bits there were.
    EXPECT_EQ(bits.BitsLeft(), 0);
    // A reader already at its end stays overrun after a scalefactor.
    AacHuffReader r;
    // The reader starts from bits that have already overrun, and handing it back must keep that
    // state.
    AacHuffBegin(&r, bits);
    AacHuffScalefactor(&r);
    AacHuffEnd(r, &bits);
    EXPECT_TRUE(bits.Overrun());
}
