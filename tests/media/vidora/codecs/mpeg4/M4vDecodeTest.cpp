// Whole pictures: ffmpeg's MPEG-4 and H.263 encodes decoded access unit by access unit through the
// picture control, against libavcodec's decoding of the same bytes (the inverse transforms differ,
// so the comparison is by PSNR), and the picture times.
#include "media/vidora/codecs/mpeg4/M4vConfig.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"
#include "media/vidora/codecs/mpeg4/M4vPicture.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Frames
{
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> pictures;  // packed I420, width x height
    std::vector<uint32_t> times;
    int largestFcode = 0;  // of the pictures that came out
};

// Our decoding, in the given mode (1 MPEG-4, 0 H.263).
Frames DecodeOurs(const std::vector<uint8_t>& stream, int mode)
{
    Frames out;
    int32_t cw = 0, ch = 0;
    if (M4vGetConfigInfo(stream.data(), int32_t(stream.size()), &cw, &ch, &out.width, &out.height) != 0)
        return out;
    const auto units = m4vtest::AccessUnits(stream, mode == 1);
    if (units.empty())
        return out;
    const size_t vop = mode == 1 ? m4vtest::FindStartCode(units[0], 0xB6) : 0;
    const uint8_t* config[1] = {units[0].data()};
    const int32_t configLength[1] = {int32_t(vop)};
    M4vDecControl control;
    if (M4vInitDecoder(&control, config, configLength, 1, out.width, out.height, mode) != 1)
        return out;
    M4vKernelTable kernels;
    M4vFillKernelTable(&kernels);
    const int32_t w16 = control.state->width, h16 = control.state->height;
    std::vector<uint8_t> a(size_t(w16 * h16 * 3 / 2)), b(a.size());
    uint8_t* current = a.data();
    uint8_t* reference = b.data();
    M4vSetReference(&control, reference);
    for (const auto& unit : units) {
        int32_t length = int32_t(unit.size());
        uint32_t time = 0;
        if (!M4vDecodeFrame(&control, unit.data(), &length, &time, current, &kernels))
            continue;
        std::swap(current, reference);
        out.largestFcode = std::max(out.largestFcode, control.state->reference->fcodeForward);
        const uint8_t* y = control.outputPicture;
        std::vector<uint8_t> picture;
        for (int plane = 0; plane < 3; ++plane) {
            const int pw = plane ? out.width / 2 : out.width, ph = plane ? out.height / 2 : out.height;
            const int stride = plane ? w16 / 2 : w16;
            const uint8_t* p = plane == 0 ? y : plane == 1 ? y + w16 * h16 : y + w16 * h16 * 5 / 4;
            for (int row = 0; row < ph; ++row)
                picture.insert(picture.end(), p + row * stride, p + row * stride + pw);
        }
        out.pictures.push_back(std::move(picture));
        out.times.push_back(time);
    }
    M4vReleaseDecoder(&control);
    return out;
}

TEST(M4vDecode, FfmpegStreamsAgainstLibavcodec)
{
    // A pan over a wide test pattern, `speed` pixels a picture to the right.
    auto pan = [](int speed) {
        return QString("testsrc2=size=1600x288:rate=25,crop=352:288:n*%1:0").arg(speed);
    };
    struct Case
    {
        const char* name;
        const char* codec;
        const char* size;
        QStringList options;
        int mode;
        int frames;
        double mean = 55.0;
        double minimum = 50.0;  // of every frame and plane
        QString source = {};    // instead of the test pattern at `size`
        int fcode = 0;          // the largest forward f_code the pictures must reach
    } cases[] = {
        {"mpeg4 qcif", "mpeg4", "176x144", {"-bf", "0", "-g", "12", "-q:v", "4"}, 1, 30},
        {"mpeg4 cif q2", "mpeg4", "352x288", {"-bf", "0", "-g", "25", "-q:v", "2"}, 1, 30},
        {"mpeg4 cif q4 gop 12", "mpeg4", "352x288", {"-bf", "0", "-g", "12", "-q:v", "4"}, 1, 30},
        // At the coarsest quantiser libavcodec's own two integer transforms (-idct simple and int)
        // differ by 53.2 dB on this stream: no other transform can come closer on average.
        {"mpeg4 q31", "mpeg4", "352x288", {"-bf", "0", "-g", "12", "-q:v", "31"}, 1, 30, 52.0},
        {"mpeg4 4mv, packets, dquant",
         "mpeg4",
         "352x288",
         {"-bf", "0", "-flags", "+mv4", "-ps", "600", "-mpv_flags", "+qp_rd", "-mbd", "2", "-b:v", "600k"},
         1,
         30},
        // Four vectors and AC prediction at QCIF: intra blocks read in the alternate scans take
        // their row mask whatever their last position, and no error carries into the P-pictures.
        {"mpeg4 qcif 4mv, AC prediction",
         "mpeg4",
         "176x144",
         {"-threads", "1", "-bf", "0", "-g", "12", "-flags", "+mv4+aic", "-q:v", "3"},
         1,
         30,
         55.0,
         45.0},
        {"mpeg4 intra only", "mpeg4", "352x288", {"-bf", "0", "-g", "1", "-q:v", "4"}, 1, 10, 55.0, 55.0},
        // Sizes that are not multiples of 16, and a large one.
        {"mpeg4 100x72", "mpeg4", "100x72", {"-bf", "0", "-g", "12"}, 1, 20},
        {"mpeg4 720p", "mpeg4", "1280x720", {"-bf", "0", "-g", "12", "-q:v", "3"}, 1, 12},
        // Fast pans: vectors beyond the range of f_code 1 and of f_code 2.
        {"mpeg4 pan f_code 2",
         "mpeg4",
         "352x288",
         {"-bf", "0", "-g", "25", "-q:v", "3"},
         1,
         20,
         55.0,
         50.0,
         pan(24),
         2},
        {"mpeg4 pan f_code 3",
         "mpeg4",
         "352x288",
         {"-bf", "0", "-g", "25", "-q:v", "3"},
         1,
         20,
         55.0,
         50.0,
         pan(44),
         3},
        {"h263 qcif", "h263", "176x144", {"-g", "12"}, 0, 30},
        {"h263 sub-qcif", "h263", "128x96", {}, 0, 20},
        {"h263 cif gobs", "h263", "352x288", {"-ps", "600"}, 0, 20},
        {"h263p advanced intra, loop filter, slices",
         "h263p",
         "352x288",
         {"-flags", "+aic+loop", "-structured_slices", "1", "-g", "12"},
         0,
         24},
        {"h263p custom 100x72, advanced intra, loop filter, slices",
         "h263p",
         "100x72",
         {"-flags", "+aic+loop", "-structured_slices", "1", "-g", "12"},
         0,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const QString source =
            c.source.isEmpty() ? QString("testsrc2=size=%1:rate=25").arg(c.size) : c.source;
        const auto stream =
            m4vtest::EncodeSource(source, c.codec, c.mode ? "m4v" : "h263", c.options, c.frames, &error);
        ASSERT_FALSE(stream.empty()) << error;
        const Frames ours = DecodeOurs(stream, c.mode);
        const auto reference = m4vtest::DecodeReference(stream, c.mode ? "m4v" : "h263", &error);
        ASSERT_FALSE(reference.empty()) << error;
        const size_t frameSize = size_t(ours.width * ours.height * 3 / 2);
        ASSERT_GT(frameSize, 0u);
        ASSERT_EQ(ours.pictures.size(), reference.size() / frameSize);
        double sum = 0;
        for (size_t f = 0; f < ours.pictures.size(); ++f) {
            const uint8_t* ref = reference.data() + f * frameSize;
            const size_t luma = size_t(ours.width * ours.height);
            const double y = m4vtest::Psnr(ours.pictures[f].data(), ref, luma);
            const double u = m4vtest::Psnr(ours.pictures[f].data() + luma, ref + luma, luma / 4);
            const double v =
                m4vtest::Psnr(ours.pictures[f].data() + luma * 5 / 4, ref + luma * 5 / 4, luma / 4);
            EXPECT_GE(std::min({y, u, v}), c.minimum)
                << "frame " << f << " Y " << y << " U " << u << " V " << v;
            sum += y;
        }
        EXPECT_GE(sum / double(ours.pictures.size()), c.mean);
        EXPECT_GE(ours.largestFcode, c.fcode);
    }
}

}  // namespace

namespace {

TEST(M4vDecode, PictureTimes)
{
    // MPEG-4: increments 0, 1, 2 of 30 per second; the first is not after the cleared time 0, and
    // an increment that falls back without a new second is moved on by 1000 ms.
    M4vLayer layer;
    layer.timeIncrementResolution = 30;
    M4vPicture header;
    std::vector<uint32_t> times;
    for (uint32_t increment : {0u, 1u, 2u, 1u}) {
        header.timeIncrement = increment;
        header.time = M4vPictureTime(&layer, &header, 0);
        times.push_back(header.time);
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{1000, 1033, 1066, 33 + 1000}));
    // H.263: the accumulated temporal reference T gives T x 1001 / 30 ms, the fraction dropped.
    times.clear();
    for (int32_t t = 0; t < 5; ++t) {
        layer.timeBase = t;
        times.push_back(M4vPictureTime(&layer, &header, 1));
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 33, 66, 100, 133}));
}

}  // namespace

namespace {

// Macroblock `mb` of a packed QCIF picture equals that of another.
bool SameMacroblock(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int mb)
{
    const int row = mb / 11, column = mb % 11;
    for (int y = 0; y < 16; ++y) {
        const size_t at = size_t((16 * row + y) * 176 + 16 * column);
        if (!std::equal(a.begin() + long(at), a.begin() + long(at + 16), b.begin() + long(at)))
            return false;
    }
    for (size_t plane : {size_t(176 * 144), size_t(176 * 144 * 5 / 4)}) {
        for (int y = 0; y < 8; ++y) {
            const size_t at = plane + size_t((8 * row + y) * 88 + 8 * column);
            if (!std::equal(a.begin() + long(at), a.begin() + long(at + 8), b.begin() + long(at)))
                return false;
        }
    }
    return true;
}

// Damage inside one video packet of a P picture: that packet's macroblocks become exact copies of
// the previous picture, every other macroblock decodes as in the intact stream.
TEST(M4vDecode, DamagedPacketIsConcealedAndTheNextDecodes)
{
    std::string error;
    const auto stream = m4vtest::Encode("176x144", "mpeg4", "m4v",
                                        {"-bf", "0", "-g", "12", "-ps", "250", "-q:v", "3"}, 4, &error);
    ASSERT_FALSE(stream.empty()) << error;
    const auto units = m4vtest::AccessUnits(stream, true);
    ASSERT_EQ(units.size(), 4u);
    // The resync markers of the third picture (a P picture): 16 zero bits and a 1, byte-aligned.
    const size_t third = m4vtest::FindStartCode(
        stream, 0xB6, m4vtest::FindStartCode(stream, 0xB6, m4vtest::FindStartCode(stream, 0xB6) + 4) + 4);
    std::vector<size_t> markers;
    for (size_t i = third + 4; i + 2 < third + units[2].size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && (stream[i + 2] & 0x80))
            markers.push_back(i);
    }
    ASSERT_GE(markers.size(), 2u);
    // Overwrite the middle of the second packet with bits no macroblock can be read from and no
    // marker can be found in (never sixteen zeros in a row).
    std::vector<uint8_t> damaged = stream;
    const size_t from = markers[0] + (markers[1] - markers[0]) / 3,
                 to = markers[0] + 2 * (markers[1] - markers[0]) / 3;
    for (size_t i = from; i < to; ++i)
        damaged[i] = (i - from) % 2 ? 0x01 : 0x00;
    const Frames clean = DecodeOurs(stream, 1), broken = DecodeOurs(damaged, 1);
    ASSERT_EQ(clean.pictures.size(), 4u);
    ASSERT_EQ(broken.pictures.size(), 4u);
    ASSERT_EQ(broken.pictures[1], clean.pictures[1]);
    std::vector<int> concealed;
    for (int mb = 0; mb < 99; ++mb) {
        if (SameMacroblock(broken.pictures[2], clean.pictures[2], mb))
            continue;
        EXPECT_TRUE(SameMacroblock(broken.pictures[2], clean.pictures[1], mb)) << "macroblock " << mb;
        concealed.push_back(mb);
    }
    // One run of macroblocks, neither the first packet's nor the picture's last ones. A macroblock
    // inside the run that shows no change is one the clean picture kept as it was in the picture
    // before, so that its concealment (a copy of that picture) cannot be seen.
    ASSERT_FALSE(concealed.empty());
    for (int mb = concealed.front(); mb <= concealed.back(); ++mb) {
        if (std::find(concealed.begin(), concealed.end(), mb) == concealed.end())
            EXPECT_TRUE(SameMacroblock(clean.pictures[2], clean.pictures[1], mb)) << "macroblock " << mb;
    }
    EXPECT_GT(concealed.front(), 0);
    EXPECT_LT(concealed.back(), 98);
}

}  // namespace

namespace {

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& units)
{
    std::vector<uint8_t> s;
    for (const auto& unit : units)
        s.insert(s.end(), unit.begin(), unit.end());
    return s;
}

// A VOP with vop_coded 0 between two P pictures repeats the picture before it exactly, and the P
// picture after it decodes exactly as without it.
TEST(M4vDecode, NotCodedVopRepeatsThePreviousPicture)
{
    std::string error;
    const auto stream = m4vtest::Encode("176x144", "mpeg4", "m4v", {"-bf", "0", "-g", "12"}, 3, &error);
    ASSERT_FALSE(stream.empty()) << error;
    auto units = m4vtest::AccessUnits(stream, true);
    ASSERT_EQ(units.size(), 3u);
    // P, modulo_time_base 0, marker, time increment 1 (5 bits at 25 per second), marker, not coded.
    m4vtest::BitWriter w;
    w.Put(0x1B6, 32).Put(1, 2).Put(0, 1).Put(1, 1).Put(1, 5).Put(1, 1).Put(0, 1).Stuff();
    units.insert(units.begin() + 2, w.Data());
    const Frames clean = DecodeOurs(stream, 1), repeated = DecodeOurs(Joined(units), 1);
    ASSERT_EQ(clean.pictures.size(), 3u);
    ASSERT_EQ(repeated.pictures.size(), 4u);
    EXPECT_EQ(repeated.pictures[1], clean.pictures[1]);
    EXPECT_EQ(repeated.pictures[2], clean.pictures[1]);
    EXPECT_EQ(repeated.pictures[3], clean.pictures[2]);
}

}  // namespace
