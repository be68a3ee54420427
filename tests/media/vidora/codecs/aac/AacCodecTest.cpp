// The AAC codec object: its settings, what it reports before a stream, and the calls that change
// nothing.
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

using aactest::Codec;

TEST(AacCodec, AFreshCodecDescribesNoStream)
{
    Codec codec(TAAC_FORMAT_ADTS, false);
    const struct
    {
        uint32_t id;
        int32_t value;
    } expected[] = {{CODEC_INFO_OBJECT_TYPE, 0}, {CODEC_INFO_SAMPLE_RATE, 0},
                    {CODEC_INFO_CHANNELS, 0},    {CODEC_INFO_FRAME_LENGTH, 1024},
                    {TAAC_INFO_RESERVED_A, 255}, {TAAC_INFO_RESERVED_B, 0},
                    {CODEC_INFO_BITRATE, 0},     {TAAC_PARAM_SBR, 0},
                    {TAAC_PARAM_FLAG_C, 0},      {12345, -1}};
    // The unknown id 12345 reads as -1, whereas the known ones have defined values even with no
    // stream; the frame length is already 1024.
    for (const auto& e : expected)
        EXPECT_EQ(codec.Get(e.id), e.value) << std::hex << e.id;
    // The SBR word read back is whether a payload was parsed, not the setting.
    codec.Set(TAAC_PARAM_SBR, 1);
    EXPECT_EQ(codec.Get(TAAC_PARAM_SBR), 0);
    EXPECT_EQ(codec.table->GetLastError(codec.handle), 0);
}

TEST(AacCodec, SettingsAreClampedAndConverted)
{
    Codec codec(TAAC_FORMAT_ADTS, false);
    auto* c = static_cast<AacCodec*>(codec.handle);
    EXPECT_EQ(c->level, 108);
    EXPECT_EQ(c->frameLimit, 1u);
    EXPECT_EQ(c->strict, 1);
    codec.Set(TAAC_PARAM_LEVEL, 200);
    EXPECT_EQ(c->level, 127);
    codec.Set(TAAC_PARAM_LEVEL, -5);
    EXPECT_EQ(c->level, 0);
    // The integer is a fraction of 2 to the 30th: 1 << 29 gives 0.5. The largest int would come to
    // almost 2 and is clamped to 1.0, and a negative one to 0.0.
    codec.Set(TAAC_PARAM_FRACTION_A, 2147483647);
    EXPECT_EQ(c->fractionA, 1.0);
    codec.Set(TAAC_PARAM_FRACTION_A, 1 << 29);
    EXPECT_EQ(c->fractionA, 0.5);
    codec.Set(TAAC_PARAM_FRACTION_B, -1);
    EXPECT_EQ(c->fractionB, 0.0);
    codec.Set(CODEC_PARAM_SCAN, 7);
    EXPECT_EQ(c->scan, 1);
    // Converted to unsigned without clamping, so -1 becomes the largest possible limit.
    codec.Set(CODEC_PARAM_MAX_FRAMES, -1);
    EXPECT_EQ(c->frameLimit, 0xFFFFFFFFu);
}

TEST(AacCodec, NullHandlesAndUnusableCalls)
{
    CodecTable* table = TAAC_Init();
    ASSERT_NE(table, nullptr);
    // Both outputs start with junk, so the checks below prove that Decode clears them even when
    // the handle is null.
    uint8_t* pcm = reinterpret_cast<uint8_t*>(1);
    int32_t length = 5;
    const uint8_t data[16] = {0xFF, 0xF1};
    EXPECT_EQ(table->Decode(nullptr, data, 16, &pcm, &length), 0);
    EXPECT_EQ(pcm, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(table->GetLastError(nullptr), -1);
    EXPECT_EQ(table->GetParam(nullptr, CODEC_INFO_SAMPLE_RATE), -1);
    // These two calls have no result to check; the test is that they return with a null handle.
    table->SetParam(nullptr, CODEC_PARAM_SCAN, 1);
    table->Destroy(nullptr);
    void* codec = table->Create();
    EXPECT_EQ(table->Decode(codec, data, 0, &pcm, &length), 0);
    EXPECT_EQ(table->Decode(codec, nullptr, 16, &pcm, &length), 0);
    EXPECT_EQ(table->Decode(codec, data, 16, nullptr, &length), 0);
    table->Destroy(codec);
    TAAC_Close(table);
}

TEST(AacCodec, TheStreamFormatIsFixedByTheFirstDecode)
{
    std::string error;
    const aactest::Stream s = aactest::MakeAdts(48000, 1, 0.1, &error);
    ASSERT_TRUE(error.empty()) << error;
    {
        Codec codec(0x12345678);
        EXPECT_EQ(codec.Decode(s.file).consumed, 0) << "an unknown format decodes nothing";
        // Repeated to show that the first failure does not make the codec fall back to another
        // format.
        EXPECT_EQ(codec.Decode(s.file).consumed, 0);
    }
    {
        Codec codec(TAAC_FORMAT_RAW);
        EXPECT_EQ(codec.Decode(s.file).consumed, 0);
    }
    Codec codec(TAAC_FORMAT_ADTS);
    // The oracle has to know the expected payload before Decode runs, so it is set anew for each
    // call with the one frame about to be decoded.
    aactest::TheOracle().expected.assign(1, s.frames[0].payload);
    EXPECT_EQ(codec.Decode(s.file).consumed, s.frames[0].length);
    // Comes after the first decode, so it must have no effect: the second ADTS frame is still
    // taken at its full length.
    codec.Set(TAAC_PARAM_STREAM_FORMAT, TAAC_FORMAT_ADIF);
    aactest::TheOracle().expected.assign(1, s.frames[1].payload);
    EXPECT_EQ(codec.Decode(s.file.substr(s.offsets[1])).consumed, s.frames[1].length);
    EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), 48000);
}
