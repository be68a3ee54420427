#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}

}  // namespace

TEST(TmxEsFrames, AdtsHeaderOf44100HzStereo)
{
    const std::vector<uint8_t> payload(100, 0xAB);
    std::vector<uint8_t> out(107);
    ASSERT_EQ(AdtsBuildHeader(payload.data(), 100, 44100, 2, out.data(), 107), 107);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 7),
              Bytes({0xFF, 0xF1, 0x50, 0x80, 0x0D, 0x7F, 0xFC}));
    EXPECT_EQ(out[7], 0xAB);
    EXPECT_EQ(AdtsBuildHeader(payload.data(), 100, 44100, 2, out.data(), 106), 0) << "no room";
    EXPECT_EQ(AacSampleRateIndex(7350), 12);
    EXPECT_EQ(AacSampleRateIndex(44101), 15);
}

TEST(TmxEsFrames, AccessUnitsEndWhereTheNextPictureBeginsAcrossCalls)
{
    // SPS, PPS, IDR slice (first_mb 0), a second slice of the same picture (first_mb not 0), then a
    // P slice that begins the next picture, and a delimiter after it.
    const std::vector<uint8_t> stream = Bytes(
        {0,    0,    0,    1, 0x67, 0x42, 0, 0,    1,    0x68, 0xCE, 0, 0, 1,    0x65, 0x88, 0x84, 0, 0,   1,
         0x65, 0x40, 0x11, 0, 0,    0,    1, 0x41, 0x9A, 0x22, 0,    0, 1, 0x09, 0xF0, 0,    0,    1, 0x41});
    const int32_t firstEnd = 23;  // where "00 00 00 01 41" begins
    for (int32_t split = 1; split <= int32_t(stream.size()); ++split) {
        TmxH264Scan scan{};
        // Nothing complete in the first `split` bytes unless they reach the P slice's header.
        const int32_t early = H264AccessUnitEnd(stream.data(), split, &scan);
        const int32_t found = early ? early : H264AccessUnitEnd(stream.data(), int32_t(stream.size()), &scan);
        ASSERT_EQ(found, firstEnd) << "split " << split;
        if (early) {
            EXPECT_GE(split, firstEnd + 6);
        }
        // The next unit ends at the delimiter.
        TmxH264Scan next{};
        EXPECT_EQ(H264AccessUnitEnd(stream.data() + found, int32_t(stream.size()) - found, &next), 7);
    }
    EXPECT_TRUE(H264HasParameterSets(stream.data(), firstEnd));
    EXPECT_FALSE(H264HasParameterSets(stream.data() + firstEnd, 8));
}

TEST(TmxEsFrames, AmrFramesSizesAndSync)
{
    // 50 frames of type 7 (12.2 kbit/s, 32 bytes each) after the magic.
    std::vector<uint8_t> file = {'#', '!', 'A', 'M', 'R', '\n'};
    for (int f = 0; f < 50; ++f) {
        file.push_back(0x3C);
        file.insert(file.end(), 31, uint8_t(0x5A + f));
    }
    EXPECT_EQ(AmrMagicLength(file.data(), int32_t(file.size())), 6);
    int32_t bitRate = 0;
    EXPECT_EQ(AmrEstimate(file.data(), int32_t(file.size()), 1600, &bitRate), 1000);
    EXPECT_EQ(bitRate, 12800);
    int64_t units = 0;
    int32_t position = 0;
    EXPECT_EQ(AmrSeek(300, file.data(), int32_t(file.size()), &units, &position), 15);
    EXPECT_EQ(units, 15 * 160000);
    EXPECT_EQ(position, 6 + 15 * 32);
    // From inside a frame the chain of headers starts at the next one.
    EXPECT_EQ(AmrFindSync(file.data() + 6 + 13, int32_t(file.size()) - 19), 19);
    int32_t rate = 0;
    int32_t channels = 0;
    EXPECT_EQ(AmrStreamInfo(file.data(), int32_t(file.size()), &rate, &channels), 0);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(AmrStreamInfo(file.data() + 6, 100, &rate, &channels), -1);
}

TEST(TmxEsFrames, SbrSignalOfAudioSpecificConfigs)
{
    // Bits written most significant first.
    auto bits = [](const std::string& text) {
        std::vector<uint8_t> out;
        int n = 0;
        for (char c : text) {
            if (c != '0' && c != '1')
                continue;
            if (n % 8 == 0)
                out.push_back(0);
            if (c == '1')
                out.back() = uint8_t(out.back() | (0x80 >> (n % 8)));
            ++n;
        }
        return out;
    };
    // LC at 24 kHz, stereo, GA config; then the sync extension 0x2B7 with object type 5.
    const std::string lc = "00010 0110 0010 000";
    const std::string sync = "01010110111 00101";
    // A program config element: one front channel pair, no comment.
    const std::string pce = "0000 01 0110 0001 0000 0000 00 000 0000 0 0 0 1 0000";
    const struct
    {
        const char* name;
        std::vector<uint8_t> config;
        int32_t sbr;
    } cases[] = {
        {"LC alone", Bytes({0x12, 0x10}), -1},
        {"LC with the SBR sync extension (24 kHz core, 48 kHz output)", Bytes({0x13, 0x10, 0x56, 0xE5, 0x98}),
         1},
        {"the sync extension saying no SBR", bits(lc + sync + "0"), 0},
        {"explicit SBR, object type 5", bits("00101 0110 0010 0011 00010 000"), 1},
        {"explicit SBR and PS, object type 29", bits("11101 0110 0001 0011 00010 000"), 1},
        {"channel configuration 0: the sync extension after the program config",
         bits("00010 0110 0000 000" + pce + "0" /* to the byte */ + "00000000" + sync + "1 0011"), 1},
        {"an escaped object type (32 + 10) no config walk reaches",
         bits("11111 001010 0110 0010 " + sync + "1"), -1},
        {"too short for the sync extension", bits(lc + "0101011"), -1},
        {"one byte", Bytes({0x12}), -1},
        {"an error-protected object type with its configuration", bits("10001 0110 0010 000 10" + sync + "1"),
         -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AacConfigSbr(c.config.data(), int32_t(c.config.size())), c.sbr) << c.name;
    EXPECT_EQ(AacConfigSbr(nullptr, 4), -1);
}

TEST(TmxEsFrames, ScalingListDeltasOutOfRangeAreReadWithoutOverflow)
{
    // A high-profile parameter set whose scaling list holds deltas of about 2^31 (out of the
    // range -128..127), then a cut-off second one: read through, with no signed overflow (the
    // sanitizer build checks) and no size from the broken set.
    const std::vector<uint8_t> stream =
        Bytes({0x00, 0x00, 0x01, 0x67, 0x64, 0x80, 0x06, 0x2c, 0x02, 0x00, 0x10, 0x61, 0xf3, 0x00, 0x61,
               0xf3, 0x00, 0x00, 0x03, 0x00, 0x00, 0xff, 0xff, 0xff, 0x06, 0x00, 0x01, 0x67, 0x10, 0xf8});
    int32_t width = -1, height = -1;
    H264PictureSize(stream.data(), int32_t(stream.size()), &width, &height);
    EXPECT_GE(width, 0);
    EXPECT_GE(height, 0);
    EXPECT_LE(width, 16 * 8192);
}
