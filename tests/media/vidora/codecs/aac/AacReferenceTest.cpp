// Whole decodes of ffmpeg's LC streams (made at test time) through the codec table against
// libavcodec's decode of the same bytes: rates from 8 to 96 kHz, mono to 5.1, short windows, M/S,
// intensity stereo, TNS on and off, a program config element; the same blocks repacked as ADTS
// with CRC, several blocks a frame and ADIF; noise substitution by frame energy; and a damaged
// frame costing only itself.
#include "tests/media/vidora/codecs/aac/AacReference.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <gtest/gtest.h>

#include <cmath>

using aactest::Codec;

namespace {

// All PCM of `data` through the codec, called as the engine's wrapper calls it.
std::vector<int16_t> DecodeAll(Codec& codec, const std::string& data, int* failures = nullptr)
{
    std::vector<int16_t> pcm;
    for (const Codec::Call& c : codec.DecodeAll(data)) {
        pcm.insert(pcm.end(), c.pcm.begin(), c.pcm.end());
        if (failures && c.result > 32)
            ++*failures;
    }
    return pcm;
}

std::vector<int16_t> Decode(const std::string& data, int32_t format = TAAC_FORMAT_ADTS, int frameLimit = 4,
                            bool plain = false)
{
    AacForcePlainKernels(plain);
    Codec codec(format, false);
    AacForcePlainKernels(false);
    codec.Set(CODEC_PARAM_MAX_FRAMES, frameLimit);
    return DecodeAll(codec, data);
}

class AacReference : public ::testing::TestWithParam<aacref::StreamSpec>
{
};

}  // namespace

TEST_P(AacReference, DecodesAsLibavcodecDoes)
{
    const aacref::StreamSpec& spec = GetParam();
    std::string error;
    const aacref::Made made = aacref::Make(spec, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(made.adts.empty());

    Codec codec(TAAC_FORMAT_ADTS, false);
    codec.Set(CODEC_PARAM_MAX_FRAMES, 4);
    int failures = 0;
    const std::vector<int16_t> ours = DecodeAll(codec, made.adts, &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(codec.Get(CODEC_INFO_SAMPLE_RATE), spec.rate);
    EXPECT_EQ(codec.Get(CODEC_INFO_CHANNELS), spec.channels);
    const aacref::Difference d = aacref::Compare(ours, made.reference);
    EXPECT_EQ(ours.size(), made.reference.size());
    EXPECT_LE(d.rms, aacref::kMaxRms) << "max " << d.max << " at " << d.maxAt;
    EXPECT_LE(d.max, aacref::kMaxDifference) << "at sample " << d.maxAt;

    // The plain kernel set decodes within the same bounds.
    const aacref::Difference plain =
        aacref::Compare(Decode(made.adts, TAAC_FORMAT_ADTS, 4, true), made.reference);
    EXPECT_LE(plain.rms, aacref::kMaxRms);
    EXPECT_LE(plain.max, aacref::kMaxDifference);
}

INSTANTIATE_TEST_SUITE_P(Streams, AacReference, ::testing::ValuesIn(aacref::ReferenceStreams()),
                         [](const ::testing::TestParamInfo<aacref::StreamSpec>& p) { return p.param.name; });

TEST(AacRepacked, CrcFramesSeveralBlocksAFrameAndAdifGiveTheSamePcm)
{
    std::string error;
    const aacref::Made made = aacref::Make(aacref::ReferenceStreams()[3], &error);  // stereo 44.1 kHz
    ASSERT_TRUE(error.empty()) << error;
    const aactest::Stream s = aactest::Split(made.adts);
    ASSERT_GT(s.frames.size(), 100u);
    const std::vector<int16_t> plain = Decode(made.adts);
    ASSERT_EQ(plain.size(), s.frames.size() * 2048);

    aactest::AdtsOptions o;
    o.rateIndex = s.frames[0].rateIndex;
    o.channels = s.frames[0].channels;
    for (int perFrame = 1; perFrame <= 4; ++perFrame) {
        for (bool crc : {false, true}) {
            if (perFrame == 1 && !crc)
                continue;
            o.crc = crc;
            std::string repacked;
            for (size_t i = 0; i < s.frames.size(); i += static_cast<size_t>(perFrame)) {
                std::vector<std::string> blocks;
                for (size_t j = i; j < s.frames.size() && j < i + static_cast<size_t>(perFrame); ++j)
                    blocks.push_back(s.frames[j].payload);
                repacked += aactest::Adts(blocks, o);
            }
            // Frame limit 1: a frame of more blocks still goes through whole.
            EXPECT_EQ(Decode(repacked, TAAC_FORMAT_ADTS, 1), plain) << perFrame << " blocks, CRC " << crc;
        }
    }
    aactest::AdifOptions adif;
    adif.rateIndex = s.frames[0].rateIndex;
    std::string file = aactest::AdifHeader(adif);
    for (const aactest::AdtsFrame& f : s.frames)
        file += f.payload;
    EXPECT_EQ(Decode(file, TAAC_FORMAT_ADIF, 4), plain);
}

TEST(AacRepacked, ADamagedFrameCostsOnlyItsOwnBlock)
{
    std::string error;
    const aacref::Made made = aacref::Make(aacref::ReferenceStreams()[3], &error);
    ASSERT_TRUE(error.empty()) << error;
    const aactest::Stream s = aactest::Split(made.adts);
    const std::vector<int16_t> plain = Decode(made.adts);
    // Frame 40's block becomes two SCEs of one tag (its first byte turned into SCE 0 twice):
    // a code above 32 for that frame.
    const int damaged = 40;
    std::string file = made.adts;
    const size_t at = static_cast<size_t>(s.offsets[damaged]) + 7;
    aactest::BitWriter w;
    for (int i = 0; i < 2; ++i) {
        w.Put(0, 3);
        w.Put(0, 4);
        w.Put(0, 8);
        w.Put(0, 1 + 2 + 1);
        w.Put(0, 6);
        w.Put(0, 1 + 3);
    }
    file.replace(at, w.Data().size(), w.Data());
    for (int limit : {1, 3, 4}) {
        Codec codec(TAAC_FORMAT_ADTS, false);
        codec.Set(CODEC_PARAM_MAX_FRAMES, limit);
        const std::vector<int16_t> pcm = DecodeAll(codec, file);
        ASSERT_EQ(pcm.size(), plain.size() - 2048) << limit;
        // Everything before the damaged frame is unchanged; after it, the overlap of the frame
        // that was not decoded differs only in the next frame.
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + damaged * 2048, pcm.begin())) << limit;
        EXPECT_TRUE(
            std::equal(plain.begin() + (damaged + 2) * 2048, plain.end(), pcm.begin() + (damaged + 1) * 2048))
            << limit;
    }
}

TEST(AacNoiseStreams, NoiseSubstitutionKeepsTheReferenceFrameEnergy)
{
    // ffmpeg's default encoder settings code noise-like bands as noise; both decoders fill them
    // with their own random values, so frame energies are compared instead of samples.
    const aacref::StreamSpec spec{"pns", 44100, 2, "96k", {"-aac_pns", "1"}, aacref::Signal::kNoisy};
    std::string error;
    const aacref::Made made = aacref::Make(spec, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int16_t> ours = Decode(made.adts);
    ASSERT_EQ(ours.size(), made.reference.size());
    const aacref::Difference d = aacref::Compare(ours, made.reference);
    EXPECT_GT(d.rms, aacref::kMaxRms);  // noise bands really were substituted
    int frames = 0;
    for (size_t f = 0; f + 2048 <= ours.size(); f += 2048) {
        double a = 0, b = 0;
        for (size_t i = f; i < f + 2048; ++i) {
            a += double(ours[i]) * ours[i];
            b += double(made.reference[i]) * made.reference[i];
        }
        if (b < 2048.0 * 100 * 100)
            continue;  // quiet frames say little
        ++frames;
        EXPECT_NEAR(10 * std::log10(a / b), 0.0, 0.5) << "frame " << f / 2048;
    }
    EXPECT_GT(frames, 100);
}
