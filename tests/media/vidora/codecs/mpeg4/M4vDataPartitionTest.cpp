// Data-partitioned MPEG-4 pictures: ffmpeg's data-partitioned encodes and the test writer's
// reversible-VLC pictures (with intra DC VLC thresholds, up to 7, and quantiser changes) decoded
// through the picture control against libavcodec's decoding of the same bytes; and damage, exact
// in every macroblock: a texture byte flipped in the second partition rebuilds an I packet from its
// DCs and shows a P packet's motion-compensated prediction, damage in the first partition copies the
// packet from the concealment picture, as it does for an I packet whose DCs travel with the lost
// texture; every other macroblock is as in the intact stream.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vMotion.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"
#include "media/vidora/codecs/mpeg4/M4vPicture.h"
#include "tests/media/vidora/codecs/mpeg4/M4vPartitionWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// One decoded picture: its padded planes and the decoder's maps after it.
struct Decoded
{
    std::vector<uint8_t> planes;  // Y, U, V of the padded size
    std::vector<int16_t> dc, mvX, mvY;
    std::vector<uint8_t> modes, packets;
    int codingType = 0, fcode = 0, rounding = 0;
};

struct Decoding
{
    int width = 0, height = 0, w16 = 0, h16 = 0;
    std::vector<Decoded> pictures;

    // Picture f cropped to the display size, packed I420.
    std::vector<uint8_t> Packed(size_t f) const
    {
        std::vector<uint8_t> out;
        const uint8_t* y = pictures[f].planes.data();
        for (int plane = 0; plane < 3; ++plane) {
            const int pw = plane ? width / 2 : width, ph = plane ? height / 2 : height;
            const int stride = plane ? w16 / 2 : w16;
            const uint8_t* p = plane == 0 ? y : plane == 1 ? y + w16 * h16 : y + w16 * h16 * 5 / 4;
            for (int row = 0; row < ph; ++row)
                out.insert(out.end(), p + row * stride, p + row * stride + pw);
        }
        return out;
    }
};

Decoding DecodeStream(const std::vector<uint8_t>& stream)
{
    Decoding out;
    int32_t cw = 0, ch = 0;
    if (M4vGetConfigInfo(stream.data(), int32_t(stream.size()), &cw, &ch, &out.width, &out.height) != 0)
        return out;
    const auto units = m4vtest::AccessUnits(stream, true);
    if (units.empty())
        return out;
    const uint8_t* config[1] = {units[0].data()};
    const int32_t configLength[1] = {int32_t(m4vtest::FindStartCode(units[0], 0xB6))};
    M4vDecControl control;
    if (M4vInitDecoder(&control, config, configLength, 1, out.width, out.height, 1) != 1)
        return out;
    M4vKernelTable kernels;
    M4vFillKernelTable(&kernels);
    M4vDecoderState* s = control.state;
    out.w16 = s->width;
    out.h16 = s->height;
    std::vector<uint8_t> a(size_t(out.w16 * out.h16 * 3 / 2)), b(a.size());
    uint8_t* current = a.data();
    uint8_t* reference = b.data();
    M4vSetReference(&control, reference);
    for (const auto& unit : units) {
        int32_t length = int32_t(unit.size());
        uint32_t time = 0;
        if (!M4vDecodeFrame(&control, unit.data(), &length, &time, current, &kernels))
            continue;
        std::swap(current, reference);
        Decoded d;
        d.planes.assign(control.outputPicture, control.outputPicture + a.size());
        const size_t n = size_t(s->mbTotal);
        d.dc.assign(s->dcStore, s->dcStore + 6 * n);
        d.mvX.assign(s->mvHorizontal, s->mvHorizontal + 4 * n);
        d.mvY.assign(s->mvVertical, s->mvVertical + 4 * n);
        d.modes.assign(s->modeMap, s->modeMap + n);
        d.packets.assign(s->packetMap, s->packetMap + n);
        // The picture just decoded is the reference now.
        d.codingType = s->reference->codingType;
        d.fcode = s->reference->fcodeForward;
        d.rounding = s->reference->roundingType;
        out.pictures.push_back(std::move(d));
    }
    M4vReleaseDecoder(&control);
    return out;
}

// Every picture within the PSNR bounds of libavcodec's decoding of the same bytes, the same count.
void ExpectLibavcodecsPictures(const std::vector<uint8_t>& stream, const Decoding& ours,
                               double meanBound = 55.0)
{
    std::string error;
    const auto reference = m4vtest::DecodeReference(stream, "m4v", &error);
    ASSERT_FALSE(reference.empty()) << error;
    const size_t luma = size_t(ours.width * ours.height), frame = luma * 3 / 2;
    ASSERT_GT(frame, 0u);
    ASSERT_EQ(ours.pictures.size(), reference.size() / frame);
    double sum = 0;
    for (size_t f = 0; f < ours.pictures.size(); ++f) {
        const auto picture = ours.Packed(f);
        const uint8_t* ref = reference.data() + f * frame;
        const double y = m4vtest::Psnr(picture.data(), ref, luma);
        const double u = m4vtest::Psnr(picture.data() + luma, ref + luma, luma / 4);
        const double v = m4vtest::Psnr(picture.data() + luma * 5 / 4, ref + luma * 5 / 4, luma / 4);
        EXPECT_GE(std::min({y, u, v}), 50.0) << "picture " << f << " Y " << y << " U " << u << " V " << v;
        sum += y;
    }
    EXPECT_GE(sum / double(ours.pictures.size()), meanBound);
}

TEST(M4vDataPartition, FfmpegStreamsAgainstLibavcodec)
{
    struct Case
    {
        const char* name;
        const char* size;
        QStringList options;
        int frames;
        double mean = 55.0;
    } cases[] = {
        {"cif q2", "352x288", {"-g", "25", "-q:v", "2"}, 30},
        {"cif q4", "352x288", {"-g", "25", "-q:v", "4"}, 30},
        // At the coarsest quantiser libavcodec's own two integer transforms differ by about 53 dB.
        {"cif q31", "352x288", {"-g", "25", "-q:v", "31"}, 30, 52.0},
        {"qcif", "176x144", {"-g", "12", "-q:v", "3"}, 20},
        {"100x72 packed", "100x72", {"-g", "12", "-q:v", "3"}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options{"-bf", "0", "-data_partitioning", "1", "-ps", "600"};
        options << c.options;
        std::string error;
        const auto stream = m4vtest::Encode(c.size, "mpeg4", "m4v", options, c.frames, &error);
        ASSERT_FALSE(stream.empty()) << error;
        const Decoding ours = DecodeStream(stream);
        ExpectLibavcodecsPictures(stream, ours, c.mean);
    }
}

// Four vectors and a pan fast enough that the forward f_code exceeds 1: the vectors with their
// residuals are in the first partition.
TEST(M4vDataPartition, FourVectorsAndLargeFcodes)
{
    std::string error;
    const auto stream =
        m4vtest::Encode("352x288", "mpeg4", "m4v",
                        {"-bf", "0", "-data_partitioning", "1", "-ps", "600", "-flags", "+mv4", "-g", "25",
                         "-q:v", "4", "-vf", "scroll=horizontal=0.03:vertical=0.02"},
                        20, &error);
    ASSERT_FALSE(stream.empty()) << error;
    const Decoding ours = DecodeStream(stream);
    int largest = 0;
    bool four = false;
    for (const Decoded& d : ours.pictures) {
        largest = std::max(largest, d.codingType == 1 ? d.fcode : 0);
        for (uint8_t mode : d.modes)
            four |= d.codingType == 1 && (mode & ~1) == 20;
    }
    EXPECT_GT(largest, 1);
    EXPECT_TRUE(four);
    ExpectLibavcodecsPictures(stream, ours);
}

// Source pictures of the test pattern, packed I420.
std::vector<std::vector<uint8_t>> SourcePictures(int width, int height, int count)
{
    std::string error;
    const QByteArray raw =
        tmxmedia::Ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=25").arg(width).arg(height),
                          "-frames:v", QString::number(count), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
                         &error);
    std::vector<std::vector<uint8_t>> pictures;
    const int size = width * height * 3 / 2;
    for (int at = 0; at + size <= raw.size(); at += size)
        pictures.emplace_back(raw.begin() + at, raw.begin() + at + size);
    return pictures;
}

std::vector<uint8_t> WriteStream(const std::vector<m4vtest::PartitionPicture>& specs, int* withAc = nullptr,
                                 int* apart = nullptr)
{
    const auto sources = SourcePictures(176, 144, int(specs.size()));
    if (sources.size() != specs.size())
        return {};
    m4vtest::PartitionWriter writer(176, 144);
    std::vector<uint8_t> stream = writer.Vol();
    for (size_t i = 0; i < specs.size(); ++i) {
        const auto picture = writer.Picture(sources[i], specs[i], int(i));
        stream.insert(stream.end(), picture.begin(), picture.end());
    }
    if (withAc)
        *withAc = writer.DcsWithAc();
    if (apart)
        *apart = writer.DcsApart();
    return stream;
}

TEST(M4vDataPartition, ReversibleVlcPicturesAgainstLibavcodec)
{
    using m4vtest::PartitionPicture;
    struct Case
    {
        const char* name;
        std::vector<PartitionPicture> pictures;
    } cases[] = {
        // Fine quantisers: many levels beyond the tables, written with escapes.
        {"escapes", {{0, 2, 0}, {1, 2, 0}, {1, 3, 0}}},
        {"coarse", {{0, 12, 0}, {1, 12, 0}, {1, 14, 0}, {0, 12, 0}, {1, 12, 0}}},
        {"quantiser changes", {{0, 12, 0, true}, {1, 12, 0, true}, {1, 14, 0, true, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stream = WriteStream(c.pictures);
        ASSERT_FALSE(stream.empty());
        ExpectLibavcodecsPictures(stream, DecodeStream(stream));
    }
}

// With a nonzero intra DC VLC threshold the DCs of some or all intra macroblocks are coded with their
// AC coefficients instead of apart: the same levels written so decode to the very same pictures as
// with threshold 0. (libavcodec reads the DCs of a data-partitioned I picture apart whatever the
// threshold, so it cannot serve as the reference here.)
TEST(M4vDataPartition, DcsWithTheAcCoefficientsDecodeAsDcsApart)
{
    using m4vtest::PartitionPicture;
    struct Case
    {
        const char* name;
        std::vector<PartitionPicture> pictures;
        bool mixed;  // some macroblocks' DCs apart, some with the AC coefficients
    } cases[] = {
        {"threshold 7", {{0, 6, 7}, {1, 6, 7}, {1, 8, 7, true}}, false},
        // Threshold 3 switches at a running quantiser of 17: quantiser changes around it send the
        // DCs of some macroblocks apart and of others with the AC coefficients.
        {"threshold 3, quantiser changes", {{0, 17, 3, true}, {1, 17, 3, true}, {0, 16, 3, true, 11}}, true},
        {"threshold 1 across pictures", {{0, 13, 1}, {0, 12, 1}, {1, 13, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int withAc = 0, apart = 0;
        const auto stream = WriteStream(c.pictures, &withAc, &apart);
        ASSERT_FALSE(stream.empty());
        EXPECT_GT(withAc, 0);
        if (c.mixed) {
            EXPECT_GT(apart, 0);
        }
        auto plain = c.pictures;
        for (auto& p : plain)
            p.threshold = 0;
        const Decoding ours = DecodeStream(stream), reference = DecodeStream(WriteStream(plain));
        ASSERT_EQ(ours.pictures.size(), c.pictures.size());
        ASSERT_EQ(reference.pictures.size(), c.pictures.size());
        for (size_t f = 0; f < c.pictures.size(); ++f)
            EXPECT_EQ(ours.pictures[f].planes, reference.pictures[f].planes) << "picture " << f;
    }
}

}  // namespace

namespace {

// The macroblocks of one decoded picture that differ from those of another.
std::vector<int> DifferentMacroblocks(const Decoding& d, const std::vector<uint8_t>& a,
                                      const std::vector<uint8_t>& b)
{
    std::vector<int> out;
    const int perRow = d.w16 / 16, total = perRow * (d.h16 / 16), cw = d.w16 / 2;
    for (int mb = 0; mb < total; ++mb) {
        const int row = mb / perRow, column = mb % perRow;
        bool same = true;
        for (int y = 0; y < 16 && same; ++y) {
            const size_t at = size_t((16 * row + y) * d.w16 + 16 * column);
            same = std::equal(a.begin() + long(at), a.begin() + long(at + 16), b.begin() + long(at));
        }
        for (size_t plane : {size_t(d.w16 * d.h16), size_t(d.w16 * d.h16 * 5 / 4)}) {
            for (int y = 0; y < 8 && same; ++y) {
                const size_t at = plane + size_t((8 * row + y) * cw + 8 * column);
                same = std::equal(a.begin() + long(at), a.begin() + long(at + 8), b.begin() + long(at));
            }
        }
        if (!same)
            out.push_back(mb);
    }
    return out;
}

// Macroblocks of `packet` in picture f of the intact decoding.
std::vector<int> PacketMacroblocks(const Decoded& d, int packet)
{
    std::vector<int> out;
    for (size_t mb = 0; mb < d.packets.size(); ++mb) {
        if (d.packets[mb] == packet)
            out.push_back(int(mb));
    }
    return out;
}

// What the concealment of macroblock `mb` must show, written into `expected` (padded planes).
enum class Concealment { kCopy, kDcOnly, kMotionOnly };

void Conceal(const Decoding& d, size_t f, int mb, Concealment kind, std::vector<uint8_t>* expected)
{
    static M4vKernelTable kernels;
    M4vFillKernelTable(&kernels);
    const Decoded& intact = d.pictures[f];
    const std::vector<uint8_t>& previous = d.pictures[f - 1].planes;
    const int perRow = d.w16 / 16, row = mb / perRow, column = mb % perRow, cw = d.w16 / 2;
    uint8_t* y = expected->data();
    uint8_t* planes[2] = {y + d.w16 * d.h16, y + d.w16 * d.h16 * 5 / 4};
    const uint8_t* before[2] = {previous.data() + d.w16 * d.h16, previous.data() + d.w16 * d.h16 * 5 / 4};
    const bool inter = (intact.modes[size_t(mb)] & 4) != 0;
    if (kind == Concealment::kCopy || (kind == Concealment::kMotionOnly && !inter)) {
        M4vCopyConcealMB(y, previous.data(), mb, d.w16, d.h16);
        return;
    }
    if (kind == Concealment::kDcOnly) {
        // Every block the inverse transform of its DC alone.
        M4vMacroblock work{};
        for (int b = 0; b < 6; ++b) {
            work.blocks[b][0] = intact.dc[size_t(6 * mb + b)];
            work.columnMasks[b][0] = work.blocks[b][0] ? 0x80 : 0;
            work.coefficientCount[b] = 1;
            uint8_t* at = b < 4 ? y + (16 * row + 8 * (b >> 1)) * d.w16 + 16 * column + 8 * (b & 1)
                                : planes[b - 4] + 8 * row * cw + 8 * column;
            M4vIdctBlockPut(&work, at, b, b < 4 ? d.w16 : cw, &kernels);
        }
        return;
    }
    // The prediction from the previous picture by the intact picture's vectors.
    const int r = 1 - intact.rounding;
    int sumX = 0, sumY = 0;
    const bool four = (intact.modes[size_t(mb)] & ~1) == 20;
    for (int b = 0; b < 4; ++b) {
        const size_t index = size_t((2 * row + b / 2) * 2 * perRow + 2 * column + (b & 1));
        const int vx = intact.mvX[index], vy = intact.mvY[index];
        sumX += vx;
        sumY += vy;
        const int x0 = 16 * column + 8 * (b & 1), y0 = 16 * row + 8 * (b >> 1);
        M4vPredOutside(2 * x0 + vx, 2 * y0 + vy, previous.data(), y + y0 * d.w16 + x0, d.w16, d.h16, r, d.w16,
                       &kernels);
    }
    const size_t first = size_t(2 * row * 2 * perRow + 2 * column);
    const int cx = four ? M4vChromaFromSum(sumX) : M4vChromaFromLuma(intact.mvX[first]);
    const int cy = four ? M4vChromaFromSum(sumY) : M4vChromaFromLuma(intact.mvY[first]);
    for (int c = 0; c < 2; ++c)
        M4vPredOutside(16 * column + cx, 16 * row + cy, before[c], planes[c] + 8 * row * cw + 8 * column, cw,
                       d.h16 / 2, r, cw, &kernels);
}

// The bit position of the first `length`-bit `marker` at or after bit `from`, or -1.
long FindBits(const std::vector<uint8_t>& s, size_t from, size_t to, uint32_t marker, int length)
{
    uint64_t window = 0;
    for (size_t bit = from; bit < to * 8; ++bit) {
        window = (window << 1 | ((s[bit / 8] >> (7 - bit % 8)) & 1)) & ((uint64_t(1) << length) - 1);
        if (bit + 1 >= from + size_t(length) && window == marker)
            return long(bit + 1) - length;
    }
    return -1;
}

struct Damage
{
    const char* name;
    std::vector<m4vtest::PartitionPicture> written;  // empty: ffmpeg's stream
    size_t picture;
    bool firstPartition;
    Concealment expected;
};

TEST(M4vDataPartition, DamageIsConcealedExactlyInItsPacket)
{
    std::string error;
    // Pictures I P P I P: ffmpeg's data-partitioned QCIF stream with packets of about 200 bytes,
    // and a slice per macroblock row: the encoder cuts a picture into one slice per thread (nine at
    // most at this size), so the thread count is part of the stream the cases were chosen on.
    const auto ffmpeg = m4vtest::Encode(
        "176x144", "mpeg4", "m4v",
        {"-bf", "0", "-data_partitioning", "1", "-ps", "200", "-g", "3", "-q:v", "3", "-threads", "9"}, 5,
        &error);
    ASSERT_FALSE(ffmpeg.empty()) << error;
    const Damage cases[] = {
        {"I texture", {}, 3, false, Concealment::kDcOnly},
        {"P texture", {}, 1, false, Concealment::kMotionOnly},
        {"I first partition", {}, 3, true, Concealment::kCopy},
        {"P first partition", {}, 2, true, Concealment::kCopy},
        {"threshold 7 I texture", {{0, 6, 0}, {0, 6, 7}}, 1, false, Concealment::kCopy},
        // The second packet starts at macroblock 11 with a change of -1 from 18: at 17 its DCs travel
        // with the lost texture, so nothing of the packet survives (a second reading of the change
        // must not take the quantiser to 16, where DCs would be read apart).
        {"threshold 3 I texture, quantiser change at the packet start",
         {{0, 12, 0}, {0, 18, 3, true, 11}},
         1,
         false,
         Concealment::kCopy},
        {"reversible VLC P texture", {{0, 6, 0}, {1, 6, 0}}, 1, false, Concealment::kMotionOnly},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stream = c.written.empty() ? ffmpeg : WriteStream(c.written);
        ASSERT_FALSE(stream.empty());
        const Decoding intact = DecodeStream(stream);
        ASSERT_GT(intact.pictures.size(), c.picture);
        const Decoded& target = intact.pictures[c.picture];
        const bool p = target.codingType == 1;
        // The second packet of the picture: from its resync marker (byte-aligned, 16 + f_code - 1
        // zeros and a 1 for P, 16 and a 1 for I) to the next.
        size_t unit = 0;
        for (size_t k = 0; k <= c.picture; ++k)
            unit = m4vtest::FindStartCode(stream, 0xB6, k ? unit + 4 : 0);
        const size_t unitEnd = std::min(stream.size(), m4vtest::FindStartCode(stream, 0xB6, unit + 4));
        const int markerLength = p ? 16 + target.fcode : 17;
        std::vector<size_t> markers;
        for (size_t i = unit + 4; i + 3 < unitEnd; ++i) {
            if (FindBits(stream, i * 8, i + 3, 1, markerLength) == long(i * 8))
                markers.push_back(i);
        }
        ASSERT_GE(markers.size(), 2u);
        const size_t start = markers[0], end = markers[1];
        const long marker = FindBits(stream, start * 8 + 17, end, p ? 0x1F001 : 0x6B001, p ? 17 : 19);
        ASSERT_GT(marker, 0);
        const size_t markerByte = size_t(marker) / 8;
        std::vector<uint8_t> damaged = stream;
        if (c.firstPartition) {
            // Bits no macroblock header can be read from and no marker can be found in.
            ASSERT_GT(markerByte, start + 6);
            for (size_t i = start + 5; i < markerByte; ++i)
                damaged[i] = (i - start) % 2 ? 0x01 : 0x00;
        } else {
            size_t at = markerByte + (end - markerByte) / 2;
            while (damaged[at] == 0 || damaged[at] == 0xFF)
                ++at;
            damaged[at] ^= 0xFF;
        }
        const Decoding broken = DecodeStream(damaged);
        ASSERT_EQ(broken.pictures.size(), intact.pictures.size());
        for (size_t f = 0; f < c.picture; ++f)
            ASSERT_EQ(broken.pictures[f].planes, intact.pictures[f].planes) << "picture " << f;
        std::vector<uint8_t> expected = target.planes;
        const std::vector<int> packet = PacketMacroblocks(target, 1);
        ASSERT_FALSE(packet.empty());
        for (int mb : packet)
            Conceal(intact, c.picture, mb, c.expected, &expected);
        EXPECT_EQ(DifferentMacroblocks(intact, broken.pictures[c.picture].planes, expected),
                  std::vector<int>{});
        // The concealment is visible: the damaged packet differs from the intact one.
        EXPECT_FALSE(DifferentMacroblocks(intact, broken.pictures[c.picture].planes, target.planes).empty());
    }
}

}  // namespace
