// The configuration parser over synthetic headers and over ffmpeg's mpeg4, h263 and h263p
// encodes: sizes, refusals and its reader's rules at the end of the data.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

using m4vtest::BitWriter;

namespace {

// Feeds hand-built bit strings and one-picture encodes to the header parser and compares its
// return code, display size and coded size with expected values. Except in the reader test and one
// direct call, the parser is reached through a helper that gathers its outputs in one struct. The
// reader test drives a single reader through a chain of calls, so each expectation there depends
// on the position left by the call before it.
struct Size
{
    int32_t result, codedWidth, codedHeight, width, height;
};

// The default length is the largest size_t, which the minimum cuts down to the whole buffer; a
// smaller length parses only a prefix. The outputs start at zero, so a field the parser leaves
// alone reads as 0.
Size Parse(const std::vector<uint8_t>& data, size_t length = size_t(-1))
{
    Size s{};
    s.result = M4vGetConfigInfo(data.data(), int32_t(std::min(length, data.size())), &s.codedWidth,
                                &s.codedHeight, &s.width, &s.height);
    return s;
}

TEST(M4vConfig, ReaderNeverPassesTheEnd)
{
    const uint8_t data[3] = {0x00, 0x00, 0x01};
    M4vConfigBits b;
    b.data = data;
    b.length = 3;
    uint32_t v = 1;
    // Only 24 bits exist, so the 8 missing low bits come back as zeros: 00 00 01 becomes
    // 0x00000100. Showing past the end is no error, unlike reading.
    EXPECT_EQ(M4vConfigShow(&b, 32, &v), 0);
    EXPECT_EQ(v, 0x00000100u);
    // One bit more than the data holds: the read is refused whole, clears the value and leaves the
    // position at 0.
    EXPECT_EQ(M4vConfigRead(&b, 25, &v), -2);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(b.bitPosition, 0u);
    EXPECT_EQ(M4vConfigAlign(&b), 0);
    EXPECT_EQ(b.bitPosition, 8u);  // aligned: a whole byte
    // From bit 8 only 16 bits remain, so 17 is one too many.
    EXPECT_EQ(M4vConfigSkip(&b, 17), -2);
    M4vConfigSeek(&b, 1000);
    EXPECT_EQ(b.bitPosition, 24u);
    M4vConfigSeek(&b, 0);
    // A start code right at the current position counts, so the search does not move.
    EXPECT_EQ(M4vConfigNextStartCode(&b), 0);
    EXPECT_EQ(b.bitPosition, 0u);
    // One bit past the start of the only start code, the search finds nothing and leaves the
    // reader at the end, bit 24.
    M4vConfigSkip(&b, 1);
    EXPECT_EQ(M4vConfigNextStartCode(&b), -1);
    EXPECT_EQ(b.bitPosition, 24u);
}

TEST(M4vConfig, SyntheticVolHeaders)
{
    m4vtest::Vol plain;
    plain.width = 100;
    plain.height = 80;
    const Size s = Parse(m4vtest::WriteVol(plain));
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 80);
    // Coded sizes round up to whole macroblocks of 16: 100 becomes 112, while 80 is already a
    // multiple.
    EXPECT_EQ(s.codedWidth, 112);
    EXPECT_EQ(s.codedHeight, 80);
    // The depacketisers' name for the same parser.
    const auto bytes = m4vtest::WriteVol(plain);
    int32_t cw = 0, ch = 0, w = 0, h = 0;
    EXPECT_EQ(Mpeg4H263PictureSize(bytes.data(), int32_t(bytes.size()), &cw, &ch, &w, &h), 0);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(cw, 112);
    m4vtest::Vol withSequence = plain;
    withSequence.profile = 3;
    EXPECT_EQ(Parse(m4vtest::WriteVol(withSequence)).width, 100);
    m4vtest::Vol advanced = plain;
    advanced.objectType = 17;
    EXPECT_EQ(Parse(m4vtest::WriteVol(advanced)).result, -1);
    m4vtest::Vol shaped = plain;
    shaped.shape = 1;
    EXPECT_EQ(Parse(m4vtest::WriteVol(shaped)).result, -1);
    // A video object start code and nothing else.
    EXPECT_EQ(Parse({0x00, 0x00, 0x01, 0x00}).result, -4);
    // With other bytes after the start code but no layer header among them, the result is -1
    // instead of the -4 for data that ends at the code.
    EXPECT_EQ(Parse({0x00, 0x00, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}).result, -1);
    EXPECT_EQ(Parse({}).result, -1);
    // Every cut of a VOL fails cleanly, without a size.
    const std::vector<uint8_t> vol = m4vtest::WriteVol(withSequence);
    // The longest prefix tried still lacks the last seven bytes.
    for (size_t n = 1; n + 6 < vol.size(); ++n)
        EXPECT_NE(Parse(vol, n).result, 0) << n;
}

TEST(M4vConfig, FixedRateSkipsTheIncrementWidth)
{
    // resolution 2: a 1-bit fixed_vop_time_increment before the marker.
    BitWriter w;
    // The layer header up to the marker after the rectangular shape, written field by field.
    w.Put(0x00000120, 32).Put(0, 1).Put(1, 8).Put(0, 1).Put(1, 4).Put(0, 1).Put(0, 2).Put(1, 1);
    // Resolution 2 allows increments 0 and 1, hence one bit. A parser that skipped any other
    // number of bits would read the 13-bit width and height from shifted positions.
    w.Put(2, 16).Put(1, 1).Put(1, 1).Put(0, 1).Put(1, 1).Put(64, 13).Put(1, 1).Put(48, 13).Put(1, 1).Put(0,
                                                                                                         8);
    const Size s = Parse(w.Data());
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 48);
}

TEST(M4vConfig, SyntheticH263Headers)
{
    // Builds an H.263 picture header with the extended picture type (source format 7). The size
    // format is present only when ufep is 1, and format 6 adds a custom size field.
    auto plusType = [](int format, int pwi, int phi, int ufep) {
        BitWriter w;
        w.Put(0x20, 22).Put(0, 8).Bits("10 000").Put(7, 3).Put(uint32_t(ufep), 3);
        if (ufep == 1)
            w.Put(uint32_t(format), 3).Bits("1 000 111 000 1 1000");
        w.Bits("000 0 0 0 001 0");
        if (format == 6)
            w.Put(2, 4).Put(uint32_t(pwi), 9).Put(1, 1).Put(uint32_t(phi), 9);
        w.Put(0, 16);
        return w.Data();
    };
    // The custom field stores width / 4 - 1 and height / 4: (24 + 1) * 4 = 100 and 20 * 4 = 80.
    const Size custom = Parse(plusType(6, 24, 20, 1));
    EXPECT_EQ(custom.result, 0);
    EXPECT_EQ(custom.width, 100);
    EXPECT_EQ(custom.height, 80);
    EXPECT_EQ(custom.codedWidth, 112);
    // With ufep 0 the header does not state its format; parsing still succeeds but reports width
    // 0, so a result of 0 alone does not promise a size.
    const Size noUpdate = Parse(plusType(6, 24, 20, 0));
    EXPECT_EQ(noUpdate.result, 0);
    EXPECT_EQ(noUpdate.width, 0);
    EXPECT_EQ(Parse(plusType(3, 0, 0, 1)).width, 352);
    // The height has no offset of one, so a stored 0 gives height 0.
    EXPECT_EQ(Parse(plusType(6, 24, 0, 1)).height, 0);
}

struct Stream
{
    const char* codec;
    const char* format;
    const char* size;
    QStringList options;
    int width, height;
};

TEST(M4vConfig, FfmpegStreamsGiveTheirSize)
{
    // The h263 rows use that codec's five standard sizes; the h263p rows need the custom size
    // field, and 100x72 also makes coded and display sizes differ.
    const Stream streams[] = {{"mpeg4", "m4v", "352x288", {"-bf", "0"}, 352, 288},
                              {"mpeg4", "m4v", "176x144", {"-bf", "0"}, 176, 144},
                              {"mpeg4", "m4v", "100x72", {"-bf", "0"}, 100, 72},
                              {"h263", "h263", "128x96", {}, 128, 96},
                              {"h263", "h263", "176x144", {}, 176, 144},
                              {"h263", "h263", "352x288", {}, 352, 288},
                              {"h263", "h263", "704x576", {}, 704, 576},
                              {"h263", "h263", "1408x1152", {}, 1408, 1152},
                              {"h263p", "h263", "100x72", {}, 100, 72},
                              {"h263p", "h263", "112x80", {}, 112, 80}};
    for (const Stream& s : streams) {
        std::string error;
        const auto data = m4vtest::Encode(s.size, s.codec, s.format, s.options, 1, &error);
        ASSERT_FALSE(data.empty()) << s.codec << " " << s.size << ": " << error;
        const Size got = Parse(data);
        EXPECT_EQ(got.result, 0) << s.codec << " " << s.size;
        EXPECT_EQ(got.width, s.width) << s.codec << " " << s.size;
        EXPECT_EQ(got.height, s.height) << s.codec << " " << s.size;
        // Rounds up to a multiple of 16, so width 100 gives 115 & ~15 = 112 and height 72 gives
        // 80.
        EXPECT_EQ(got.codedWidth, (s.width + 15) & ~15) << s.codec << " " << s.size;
        EXPECT_EQ(got.codedHeight, (s.height + 15) & ~15) << s.codec << " " << s.size;
    }
}

}  // namespace
