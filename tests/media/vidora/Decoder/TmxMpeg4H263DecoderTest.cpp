// The MPEG-4 part 2 / H.263 decoder as the decode engines create it: ffmpeg's encodes, access unit
// by access unit, come out as tightly packed pictures (also for sizes that are not multiples of
// 16, and odd ones) within the PSNR bounds of libavcodec's output, one picture per unit; an H.263
// stream opened in MPEG-4 mode decodes with short headers; a size change drops the first larger
// picture; B pictures are refused one by one while the I and P pictures around them come out.
#include "media/vidora/Decoder/TmxDecoder.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The pictures of `stream` through a decoder for `codec`, packed; with a size given, planes of
// width x height and (width / 2) x (height / 2) and the reported size checked, otherwise the
// planes the reported size makes for an even size.
std::vector<std::vector<uint8_t>> DecodeUnits(uint32_t codec, const std::vector<std::vector<uint8_t>>& units,
                                              int width = 0, int height = 0)
{
    std::unique_ptr<TmxDecoder> decoder(TmxCreateDecoder(codec, 0));
    std::vector<std::vector<uint8_t>> pictures;
    if (!decoder || !decoder->Open())
        return pictures;
    for (const auto& unit : units) {
        TmxPlanes planes{};
        int size = 0;
        if (!decoder->Decode(unit.data(), int(unit.size()), reinterpret_cast<uint8_t*>(&planes), &size))
            continue;
        if (width && size != width * height * 3 / 2)
            continue;
        const size_t luma = width ? size_t(width * height) : size_t(size * 2 / 3);
        const size_t chroma = width ? size_t((width / 2) * (height / 2)) : size_t(size / 6);
        std::vector<uint8_t> picture(planes.y, planes.y + luma);
        picture.insert(picture.end(), planes.u, planes.u + chroma);
        picture.insert(picture.end(), planes.v, planes.v + chroma);
        pictures.push_back(std::move(picture));
    }
    decoder->Close();
    return pictures;
}

TEST(TmxMpeg4H263Decoder, PackedPicturesAgainstLibavcodec)
{
    struct Case
    {
        const char* name;
        const char* codec;
        const char* size;
        int width, height;
        uint32_t type;
        bool mpeg4Syntax;
    } cases[] = {{"mpeg4 100x72", "mpeg4", "100x72", 100, 72, 0x103, true},
                 {"mpeg4 176x144", "mpeg4", "176x144", 176, 144, 0x103, true},
                 {"h263 qcif", "h263", "176x144", 176, 144, 0x104, false},
                 {"h263p 100x72", "h263p", "100x72", 100, 72, 0x104, false},
                 {"h263 in mpeg4 mode", "h263", "176x144", 176, 144, 0x103, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const QStringList options =
            c.mpeg4Syntax ? QStringList{"-bf", "0", "-g", "12"} : QStringList{"-g", "12"};
        const auto stream =
            m4vtest::Encode(c.size, c.codec, c.mpeg4Syntax ? "m4v" : "h263", options, 20, &error);
        ASSERT_FALSE(stream.empty()) << error;
        const auto units = m4vtest::AccessUnits(stream, c.mpeg4Syntax);
        const auto pictures = DecodeUnits(c.type, units);
        const auto reference = m4vtest::DecodeReference(stream, c.mpeg4Syntax ? "m4v" : "h263", &error);
        const size_t frame = size_t(c.width * c.height * 3 / 2);
        ASSERT_EQ(pictures.size(), units.size());
        ASSERT_EQ(pictures.size(), reference.size() / frame);
        for (size_t f = 0; f < pictures.size(); ++f) {
            ASSERT_EQ(pictures[f].size(), frame);
            const size_t luma = size_t(c.width * c.height);
            const uint8_t* ref = reference.data() + f * frame;
            EXPECT_GE(m4vtest::Psnr(pictures[f].data(), ref, luma), 50.0) << "frame " << f;
            EXPECT_GE(m4vtest::Psnr(pictures[f].data() + luma, ref + luma, luma / 4), 50.0) << "frame " << f;
            EXPECT_GE(m4vtest::Psnr(pictures[f].data() + luma * 5 / 4, ref + luma * 5 / 4, luma / 4), 50.0)
                << "frame " << f;
        }
    }
}

TEST(TmxMpeg4H263Decoder, SizeChangeAndBadUnits)
{
    // CIF, QCIF, CIF: the first CIF picture after the QCIF ones is not output, the next one is.
    std::vector<std::vector<uint8_t>> units;
    for (const char* size : {"352x288", "176x144", "352x288"}) {
        const auto stream = m4vtest::Encode(size, "h263", "h263", {"-g", "1"}, 2);
        for (auto& unit : m4vtest::AccessUnits(stream, false))
            units.push_back(std::move(unit));
    }
    ASSERT_EQ(units.size(), 6u);
    std::unique_ptr<TmxDecoder> decoder(TmxCreateDecoder(0x104, 0));
    ASSERT_TRUE(decoder && decoder->Open());
    std::vector<int> sizes;
    for (const auto& unit : units) {
        TmxPlanes planes{};
        int size = -1;
        decoder->Decode(unit.data(), int(unit.size()), reinterpret_cast<uint8_t*>(&planes), &size);
        sizes.push_back(size);
    }
    const int cif = 352 * 288 * 3 / 2, qcif = 176 * 144 * 3 / 2;
    EXPECT_EQ(sizes, (std::vector<int>{cif, cif, qcif, qcif, 0, cif}));
    // Units without a picture header give nothing and leave the decoder usable.
    const uint8_t junk[64] = {0, 0, 1, 0xB2, 7, 7, 7};
    TmxPlanes planes{};
    int size = -1;
    EXPECT_FALSE(decoder->Decode(junk, sizeof junk, reinterpret_cast<uint8_t*>(&planes), &size));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(
        decoder->Decode(units[5].data(), int(units[5].size()), reinterpret_cast<uint8_t*>(&planes), &size));
    EXPECT_EQ(size, cif);
    EXPECT_TRUE(decoder->Close());
    // Open again starts over.
    ASSERT_TRUE(decoder->Open());
    EXPECT_TRUE(
        decoder->Decode(units[2].data(), int(units[2].size()), reinterpret_cast<uint8_t*>(&planes), &size));
    EXPECT_EQ(size, qcif);
}

// A stream with two B pictures between its P pictures: ffmpeg marks it with another object type,
// rewritten here as simple. Each B picture is refused by itself; every I and P picture comes out,
// within the PSNR bounds of libavcodec's decoding of them.
TEST(TmxMpeg4H263Decoder, BPicturesAreRefusedAndEveryOtherComesOut)
{
    std::string error;
    auto stream =
        m4vtest::Encode("176x144", "mpeg4", "m4v", {"-bf", "2", "-g", "12", "-q:v", "3"}, 24, &error);
    ASSERT_FALSE(stream.empty()) << error;
    // random_accessible_vol (1 bit), then the 8 bits of video_object_type_indication.
    const size_t vol = m4vtest::FindStartCode(stream, 0x20);
    ASSERT_LT(vol + 5, stream.size());
    stream[vol + 4] = uint8_t(stream[vol + 4] & 0x80);
    stream[vol + 5] = uint8_t((stream[vol + 5] & 0x7F) | 0x80);
    // The coding types in stream order, and in display order (a B picture is shown before the I
    // or P picture that came before it in the stream).
    const auto units = m4vtest::AccessUnits(stream, true);
    std::vector<int> types, shown;
    for (const auto& unit : units)
        types.push_back(unit[m4vtest::FindStartCode(unit, 0xB6) + 4] >> 6);
    int pending = -1;
    for (int t : types) {
        if (t == 2) {
            shown.push_back(t);
            continue;
        }
        if (pending >= 0)
            shown.push_back(pending);
        pending = t;
    }
    shown.push_back(pending);
    const auto b = std::count(types.begin(), types.end(), 2);
    ASSERT_GE(b, 8);

    const auto pictures = DecodeUnits(0x103, units);
    const auto reference = m4vtest::DecodeReference(stream, "m4v", &error);
    const size_t frame = 176 * 144 * 3 / 2, luma = 176 * 144;
    ASSERT_EQ(reference.size() / frame, types.size());
    ASSERT_EQ(pictures.size(), types.size() - size_t(b));
    size_t next = 0;
    for (size_t f = 0; f < shown.size(); ++f) {
        if (shown[f] == 2)
            continue;
        const uint8_t* ref = reference.data() + f * frame;
        const auto& picture = pictures[next++];
        ASSERT_EQ(picture.size(), frame);
        EXPECT_GE(m4vtest::Psnr(picture.data(), ref, luma), 50.0) << "frame " << f;
        EXPECT_GE(m4vtest::Psnr(picture.data() + luma, ref + luma, luma / 4), 50.0) << "frame " << f;
        EXPECT_GE(m4vtest::Psnr(picture.data() + luma * 5 / 4, ref + luma * 5 / 4, luma / 4), 50.0)
            << "frame " << f;
    }
}

// The bit offset of `pattern` (of `bits` bits, at most 32) in `s`, or -1.
long FindBits(const std::vector<uint8_t>& s, uint32_t pattern, int bits)
{
    for (size_t at = 0; at + 32 < s.size() * 8; ++at) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i)
            v = v << 1 | uint32_t((s[(at + size_t(i)) / 8] >> (7 - (at + size_t(i)) % 8)) & 1);
        if (v == pattern)
            return long(at);
    }
    return -1;
}

void PutBits(std::vector<uint8_t>& s, size_t at, uint32_t value, int bits)
{
    for (int i = 0; i < bits; ++i) {
        const size_t bit = at + size_t(i);
        const uint8_t mask = uint8_t(0x80 >> (bit % 8));
        s[bit / 8] = uint8_t(((value >> (bits - 1 - i)) & 1) ? s[bit / 8] | mask : s[bit / 8] & ~mask);
    }
}

// An odd display size: the VOL of a 100 x 72 stream rewritten to 99 x 71 (the same macroblocks).
// The pictures come out packed at 99 x 71 (chroma 49 x 35) and are exactly the 100 x 72 ones cut.
TEST(TmxMpeg4H263Decoder, AnOddSizeComesOutPacked)
{
    std::string error;
    const auto stream = m4vtest::Encode("100x72", "mpeg4", "m4v", {"-bf", "0", "-g", "12"}, 6, &error);
    ASSERT_FALSE(stream.empty()) << error;
    // width (13 bits), marker, height (13 bits), marker
    const uint32_t even = (100u << 15) | (1u << 14) | (72u << 1) | 1u,
                   odd = (99u << 15) | (1u << 14) | (71u << 1) | 1u;
    const long at = FindBits(stream, even, 28);
    ASSERT_GE(at, 0);
    auto oddStream = stream;
    PutBits(oddStream, size_t(at), odd, 28);
    const auto pictures = DecodeUnits(0x103, m4vtest::AccessUnits(stream, true));
    const auto oddPictures = DecodeUnits(0x103, m4vtest::AccessUnits(oddStream, true), 99, 71);
    ASSERT_EQ(pictures.size(), 6u);
    ASSERT_EQ(oddPictures.size(), 6u);
    for (size_t f = 0; f < pictures.size(); ++f) {
        std::vector<uint8_t> cut;
        const uint8_t* p = pictures[f].data();
        for (int row = 0; row < 71; ++row)
            cut.insert(cut.end(), p + row * 100, p + row * 100 + 99);
        for (const uint8_t* plane : {p + 100 * 72, p + 100 * 72 * 5 / 4}) {
            for (int row = 0; row < 35; ++row)
                cut.insert(cut.end(), plane + row * 50, plane + row * 50 + 49);
        }
        EXPECT_EQ(oddPictures[f], cut) << "picture " << f;
    }
}

}  // namespace
