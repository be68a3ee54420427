// The EVRC plug-in through the fake engine: its answers, its packets, and what it takes back.
#include "media/audio/EvrcCodecPlugin.h"
#include "platform/voxcore/FakeEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using audio::EvrcCodecPlugin;

std::vector<int16_t> speechLike(size_t n, double hz = 180.0)
{
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        s[i] =
            static_cast<int16_t>(5000 * std::sin(2 * M_PI * hz * t) + 2000 * std::sin(2 * M_PI * 3 * hz * t));
    }
    return s;
}

class EvrcPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        voxfake::reset();
        ASSERT_EQ(TSVoice_CreateChannel(&channel), TS_OK);
        ASSERT_EQ(TSVoice_RegisterCodec(channel, EvrcCodecPlugin::table(), plugin.object()), TS_OK);
    }
    void TearDown() override
    {
        EXPECT_EQ(TSVoice_UnregisterCodec(channel, EvrcCodecPlugin::table(), plugin.object()), TS_OK);
        voxfake::reset();
    }
    std::vector<uint8_t> encode(size_t samples)
    {
        std::vector<uint8_t> packet;
        EXPECT_TRUE(voxfake::pluginEncode(channel, speechLike(samples), packet));
        return packet;
    }
    std::vector<int16_t> decode(const std::vector<uint8_t>& packet)
    {
        std::vector<int16_t> samples;
        EXPECT_TRUE(voxfake::pluginDecode(channel, packet, samples));
        return samples;
    }

    int32_t channel = 0;
    EvrcCodecPlugin plugin;
};

TEST_F(EvrcPlugin, AnswersItsInformationAndFormat)
{
    TS_CodecInfo info{};
    info.mask = 0xf;
    ASSERT_TRUE(voxfake::pluginInfo(channel, info));
    EXPECT_STREQ(info.name, "EVRC");
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.frame_samples, 160);
    EXPECT_EQ(info.max_packet_samples, 480);
    ASSERT_EQ(info.rate_count, 3);
    EXPECT_EQ(info.rates[0], 8550);
    EXPECT_EQ(info.rates[1], 4000);
    EXPECT_EQ(info.rates[2], 800);

    TS_CodecInfo none{};
    none.mask = 0x4;
    ASSERT_TRUE(voxfake::pluginInfo(channel, none));
    EXPECT_EQ(none.name, nullptr);
    EXPECT_EQ(none.rates, nullptr);

    TS_CodecFormat format{};
    format.mask = 0x63f;
    format.option_mask = 31;
    format.option_value = 99;
    ASSERT_TRUE(voxfake::pluginFormat(channel, format));
    EXPECT_STREQ(format.name, "EVRC");
    EXPECT_EQ(format.payload_type, 102);
    EXPECT_EQ(format.sample_width, 2);
    EXPECT_EQ(format.samples, 160);
    EXPECT_EQ(format.parameter, 0);
    EXPECT_EQ(format.option_value, 0u);

    // The encoder side takes the samples and the parameter, and nothing else.
    void* encoder = nullptr;
    void* again = nullptr;
    ASSERT_EQ(EvrcCodecPlugin::table()->get_encoder(plugin.object(), &encoder, &again), 0);
    ASSERT_EQ(encoder, again);
    auto* table = *static_cast<const TS_CodecEncoderTable* const*>(encoder);
    TS_CodecFormat set{};
    set.mask = 0x3f;
    set.name = "other";
    set.payload_type = 5;
    set.samples = 320;
    set.parameter = 7;
    EXPECT_EQ(table->set_format(encoder, &set), 0);
    TS_CodecFormat got{};
    got.mask = 0x1f;
    EXPECT_EQ(table->get_format(encoder, &got), 0);
    EXPECT_STREQ(got.name, "EVRC");
    EXPECT_EQ(got.payload_type, 102);
    EXPECT_EQ(got.samples, 320);
    EXPECT_EQ(got.parameter, 7);
    EXPECT_EQ(table->release(encoder), 0);
    EXPECT_EQ(table->reserved(encoder), 0);
}

TEST_F(EvrcPlugin, PacketsCarryTheFrameCountAndFullRateTableOfContents)
{
    struct Case
    {
        size_t samples;
        std::vector<uint8_t> head;
        size_t length;
    } cases[] = {
        {160, {0x00, 0x01, 0x40}, 25},
        {320, {0x00, 0x02, 0x44}, 47},
        {480, {0x00, 0x03, 0x44, 0x40}, 70},
        {479, {0x00, 0x02, 0x44}, 47},  // samples beyond whole frames are ignored
        {100, {0x00, 0x00}, 2},
        {960, {0x00, 0x03, 0x44, 0x40}, 70},  // never more than the packet holds
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> packet = encode(c.samples);
        ASSERT_EQ(packet.size(), c.length) << c.samples;
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), packet.begin())) << c.samples;
        EXPECT_EQ(decode(packet).size(), c.length > 2 ? (c.length - c.head.size()) / 22 * 160 : 0u);
    }
}

TEST_F(EvrcPlugin, ReceivedPacketsAreReadWithinTheirLength)
{
    const std::vector<uint8_t> one = encode(160);
    std::vector<uint8_t> frame(one.begin() + 3, one.end());
    auto packet = [&](std::vector<uint8_t> head, size_t frameBytes) {
        head.insert(head.end(), frame.begin(), frame.begin() + static_cast<long>(frameBytes));
        return head;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t samples;
    } cases[] = {
        {"one full-rate frame", packet({0x00, 0x01, 0x40}, 22), 160},
        {"interleaved", packet({0x01, 0x01, 0x40}, 22), 0},
        {"four frames", packet({0x00, 0x04, 0x44, 0x44}, 22), 0},
        {"rate code 5 (erasure)", packet({0x00, 0x01, 0x50}, 22), 0},
        {"rate code 15", packet({0x00, 0x02, 0x4f}, 22), 0},
        {"truncated frame", packet({0x00, 0x01, 0x40}, 21), 0},
        {"second frame missing", packet({0x00, 0x02, 0x44}, 22), 0},
        {"table of contents missing", {0x00, 0x03, 0x44}, 0},
        {"header only", {0x00}, 0},
        {"empty", {}, 0},
        {"no frames", {0x00, 0x00}, 0},
        {"mode request bits", packet({0x00, 0xe1, 0x40}, 22), 160},
        {"half rate", packet({0x00, 0x01, 0x30}, 10), 160},
        {"eighth and blank", packet({0x00, 0x02, 0x10}, 2), 320},
    };
    for (const Case& c : cases) {
        // Each payload in a buffer of exactly its size, so that a read past it is caught by the
        // address sanitizer builds.
        std::vector<uint8_t> exact(c.bytes);
        EXPECT_EQ(decode(exact).size(), c.samples) << c.what;
    }
}

TEST_F(EvrcPlugin, EncoderAndDecoderRunAtTheSameTime)
{
    // The engine encodes and decodes on different threads; each side has its own state, so a
    // decode running beside encodes gives what it gives alone.
    const std::vector<uint8_t> packet = encode(480);
    EvrcCodecPlugin alone;
    void* aloneDecoder = nullptr;
    void* again = nullptr;
    alone.table()->get_decoder(alone.object(), &aloneDecoder, &again);
    auto* decoderTable = *static_cast<const TS_CodecDecoderTable* const*>(aloneDecoder);
    std::vector<std::vector<int16_t>> expected;
    for (int i = 0; i < 50; ++i) {
        TS_DecodeArgs args{packet.data(), static_cast<int32_t>(packet.size()), nullptr, 0, 0};
        decoderTable->decode(aloneDecoder, &args);
        expected.emplace_back(args.samples, args.samples + args.sample_count);
    }

    void* encoder = nullptr;
    void* decoder = nullptr;
    plugin.table()->get_encoder(plugin.object(), &encoder, &again);
    plugin.table()->get_decoder(plugin.object(), &decoder, &again);
    auto* encoderTable = *static_cast<const TS_CodecEncoderTable* const*>(encoder);
    const std::vector<int16_t> pcm = speechLike(480, 230.0);
    std::thread encoding([&] {
        for (int i = 0; i < 500; ++i) {
            TS_EncodeArgs args{pcm.data(), 480, nullptr, 0};
            encoderTable->encode(encoder, &args);
            ASSERT_EQ(args.packet_length, 70);
        }
    });
    for (int i = 0; i < 50; ++i) {
        TS_DecodeArgs args{packet.data(), static_cast<int32_t>(packet.size()), nullptr, 0, 0};
        decoderTable->decode(decoder, &args);
        ASSERT_EQ(args.sample_count, 480);
        EXPECT_EQ(args.sample_width, 2);
        EXPECT_EQ(std::vector<int16_t>(args.samples, args.samples + args.sample_count), expected[i]) << i;
    }
    encoding.join();
}

}  // namespace
