#include "platform/voxcore/VoiceCodec.h"

#include "tests/platform/voxcore/VoxTestSupport.h"

#include <gtest/gtest.h>

using voxcore::createVoiceCodec;

namespace {

struct CodecCase
{
    const char* name;
    int parameter;
    int packetSamples;
    double minCorrelation;  // decoded against the input tone
};

class VoiceCodecRoundTrip : public ::testing::TestWithParam<CodecCase>
{
};

// A 20 ms packet train of a speech-band tone survives each codec with its delay.
TEST_P(VoiceCodecRoundTrip, ToneSurvivesEncodeAndDecode)
{
    const CodecCase c = GetParam();
    auto codec = createVoiceCodec(c.name, c.parameter);
    ASSERT_TRUE(codec) << c.name;
    const auto input = voxtest::tone(440, 8000);
    std::vector<int16_t> output;
    for (int at = 0; at + c.packetSamples <= 8000; at += c.packetSamples) {
        std::vector<uint8_t> payload;
        ASSERT_GT(codec->encode(input.data() + at, c.packetSamples, payload), 0);
        ASSERT_TRUE(codec->decode(payload.data(), static_cast<int>(payload.size()), output));
    }
    ASSERT_EQ(output.size(), input.size());
    // Skip the codecs' start-up and compare the rest with up to 60 ms of delay.
    std::vector<int16_t> tail(input.begin() + 2000, input.end() - 1000);
    std::vector<int16_t> got(output.begin() + 2000, output.end());
    EXPECT_GT(voxtest::bestCorrelation(tail, got, 480), c.minCorrelation) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, VoiceCodecRoundTrip,
    ::testing::Values(CodecCase{"G.711 uLaw", 0, 160, 0.999}, CodecCase{"G.711 ALaw", 0, 160, 0.999},
                      CodecCase{"GSM AMR NB", 7, 160, 0.9}, CodecCase{"GSM AMR NB", 0, 320, 0.8},
                      CodecCase{"G.729", 0, 160, 0.9}, CodecCase{"SPIRIT IP-MR Ver2.5", 32, 160, 0.95}));

TEST(VoiceCodec, RefusesUnknownNamesAndILbc)
{
    EXPECT_FALSE(createVoiceCodec("iLBC", 0));
    EXPECT_FALSE(createVoiceCodec("g.711 ulaw", 0));
    EXPECT_FALSE(createVoiceCodec("", 0));
}

TEST(VoiceCodec, G711KnownCodes)
{
    auto ulaw = createVoiceCodec("G.711 uLaw", 0);
    auto alaw = createVoiceCodec("G.711 ALaw", 0);
    const int16_t in[4] = {0, 32767, -32768, 1000};
    std::vector<uint8_t> u, a;
    ulaw->encode(in, 4, u);
    alaw->encode(in, 4, a);
    EXPECT_EQ(u, (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0xCE}));
    EXPECT_EQ(a, (std::vector<uint8_t>{0xD5, 0xAA, 0x2A, 0xFA}));
}

// RFC 4867 octet-aligned: CMR 0xF0, one TOC byte per frame with the follow bit on all but the last.
TEST(VoiceCodec, AmrOctetAlignedLayout)
{
    auto amr = createVoiceCodec("GSM AMR NB", 7);
    const auto input = voxtest::tone(300, 320);
    std::vector<uint8_t> payload;
    ASSERT_EQ(amr->encode(input.data(), 320, payload), 1 + 2 + 2 * 31);
    EXPECT_EQ(payload[0], 0xF0);
    EXPECT_EQ(payload[1], 0x80 | (7 << 3) | 0x04);
    EXPECT_EQ(payload[2], (7 << 3) | 0x04);
}

TEST(VoiceCodec, AmrRefusesMalformedPayloads)
{
    auto amr = createVoiceCodec("GSM AMR NB", 7);
    std::vector<int16_t> out;
    const std::vector<std::vector<uint8_t>> bad = {
        {0xF0},                          // no table of contents
        {0xF0, 0xBC},                    // the follow bit runs off the end
        {0xF0, 0x3C, 0x00, 0x00},        // a 12.2 frame cut to two bytes
        {0xF0, 0x4C},                    // frame type 9 is reserved
        std::vector<uint8_t>(13, 0xBC),  // more frames than a packet holds
    };
    for (const auto& p : bad)
        EXPECT_FALSE(amr->decode(p.data(), static_cast<int>(p.size()), out));
    EXPECT_TRUE(out.empty());
}
TEST(VoiceCodec, G729RefusesOddLengths)
{
    auto g729 = createVoiceCodec("G.729", 0);
    std::vector<int16_t> out;
    const uint8_t bytes[13] = {};
    EXPECT_FALSE(g729->decode(bytes, 13, out));
    EXPECT_FALSE(g729->decode(bytes, 0, out));
    EXPECT_TRUE(g729->decode(bytes, 12, out));  // a speech frame and a comfort-noise frame
    EXPECT_EQ(out.size(), 160u);
}

}  // namespace
