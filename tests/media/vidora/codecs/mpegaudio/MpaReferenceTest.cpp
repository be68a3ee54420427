// The decoder's PCM against libavcodec's float decoders on the same streams: ffmpeg's Layer II
// files for every allocation table, and generated Layer I and Layer II frames for the rest. The
// measure is full accuracy on 16-bit PCM: the same sample count, an RMS difference below 0.29 LSB
// and no sample more than 2 LSB off.
#include "media/vidora/codecs/mpegaudio/MpaCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

using mpatest::FrameSpec;

namespace {

// Our PCM of `stream` against the reference's PCM of `referenceStream` (the same frames, or the
// same frames repacked).
void ExpectFullAccuracy(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& referenceStream,
                        const char* decoder, const std::string& what)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("stream.mpa");
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next
    // stream; that is why the messages carry the stream's description.
    ASSERT_TRUE(mpatest::WriteFile(path, referenceStream));
    std::string error;
    const std::vector<int16_t> reference = mpatest::ReferenceDecode(path, decoder, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int16_t> ours = mpatest::DecodeAll(stream);
    ASSERT_FALSE(reference.empty()) << what;
    // Compare looks only at the samples both runs have, so a missing or surplus frame shows up
    // here and nowhere else.
    EXPECT_EQ(ours.size(), reference.size()) << what;
    const mpatest::Accuracy a = mpatest::Compare(ours, reference);
    EXPECT_LT(a.rms, 0.29) << what;
    EXPECT_LE(a.max, 2) << what;
}

std::string Describe(const FrameSpec& s)
{
    return "version " + std::to_string(s.version) + " layer " + std::to_string(s.layer) + " rate " +
           std::to_string(s.rateIndex) + " fs " + std::to_string(s.sampleIndex) + " mode " +
           std::to_string(s.mode) + " ext " + std::to_string(s.modeExtension);
}

bool LayerIIAllows(const FrameSpec& s)
{
    if (s.layer != 2 || s.version != 3)
        return true;
    // Indexes 1, 2, 3 and 5 are 32, 48, 56 and 80 kbit/s, which only single channel may use, while
    // single channel stops at index 10 (192 kbit/s). Index 11 (224 kbit/s) is thus refused for
    // mode 3 and accepted for the others, and index 4 (64 kbit/s) suits both.
    const bool low = s.rateIndex == 1 || s.rateIndex == 2 || s.rateIndex == 3 || s.rateIndex == 5;
    return s.mode == 3 ? s.rateIndex < 11 : !low;
}

}  // namespace

TEST(MpaReference, FfmpegLayerIIFilesOfEveryAllocationTable)
{
    const struct
    {
        int rate;
        int channels;
        int kbps;
        int table;  // 0..3 tables a to d, 4 the LSF table
    } cases[] = {
        {48000, 2, 192, 0},    {44100, 2, 192, 1}, {48000, 2, 64, 2},  {32000, 2, 64, 3},
        {48000, 1, 96, 1 - 1}, {44100, 1, 48, 2},  {16000, 2, 32, 4},  {22050, 1, 8, 4},
        {24000, 2, 160, 4},    {22050, 2, 64, 4},  {16000, 1, 144, 4},
    };
    for (const auto& c : cases) {
        mireltest::TempFolder folder;
        const QString path = folder.FilePath("tone.mp2");
        std::string error;
        ASSERT_TRUE(mpatest::EncodeMp2(path, c.rate, c.channels, c.kbps, 2.0, &error)) << error;
        const std::vector<uint8_t> stream = mpatest::ReadFile(path);
        const std::string what = std::to_string(c.rate) + " Hz " + std::to_string(c.kbps) + "k";
        // The table the stream selects.
        CodecTable* table = TBMA_Init();
        void* codec = table->Create();
        table->SetParam(codec, CODEC_PARAM_SCAN, 1);
        uint8_t* pcm;
        int32_t bytes;
        // One call is enough to fill the codec's info. The longest frame among the cases has 144 *
        // 144000 / 16000 = 1296 bytes, so 2000 bytes hold a whole one.
        table->Decode(codec, stream.data(), 2000, &pcm, &bytes);
        EXPECT_EQ(MpaLayer2Table(&static_cast<MpaCodec*>(codec)->info), c.table) << what;
        // The codec goes before the table, because Destroy is itself reached through the table.
        // ExpectFullAccuracy then decodes from the start with a codec of its own.
        table->Destroy(codec);
        TBMA_Close(table);
        ExpectFullAccuracy(stream, stream, "mp2float", what);
    }
}

TEST(MpaReference, GeneratedJointStereoLayerII)
{
    // 64 and 96 kbit/s at 48 kHz use table c (8 coded subbands): bounds 12 and 16 lie past it.
    std::mt19937 rng(99);
    for (int rateIndex : {4, 6}) {
        for (int ext = 0; ext < 4; ++ext) {
            // Mode 1 asks for bounds 4, 8, 12 and 16 as ext rises. With 8 coded subbands only ext
            // 0 leaves some of them (4 to 7) with samples shared by both channels.
            const FrameSpec spec{3, 2, rateIndex, 1, 1, ext};
            std::vector<std::vector<uint8_t>> frames;
            for (int i = 0; i < 12; ++i)
                frames.push_back(mpatest::RandomLayer2(&rng, spec));
            const std::vector<uint8_t> stream = mpatest::Join(frames);
            ExpectFullAccuracy(stream, stream, "mp2float", Describe(spec));
        }
    }
}

TEST(MpaReference, GeneratedLayerIAndLayerIIFramesOfAllModesAndRates)
{
    // One seeded generator feeds every case in turn, so an added draw or a reordered loop changes
    // all the frames that follow it.
    std::mt19937 rng(2024);
    for (int layer : {1, 2}) {
        for (int version : {3, 2}) {
            for (int sampleIndex = 0; sampleIndex < 3; ++sampleIndex) {
                for (int mode = 0; mode < 4; ++mode) {
                    FrameSpec spec{version, layer, 0, sampleIndex, mode};
                    // Draws again until the rate suits the mode. The range 1 to 14 leaves out free
                    // format (0) and the invalid index 15, and each mode keeps ten permitted
                    // rates, so the loop ends.
                    do {
                        spec.rateIndex = std::uniform_int_distribution<int>(1, 14)(rng);
                    } while (!LayerIIAllows(spec));
                    // Drawn for every mode, though only mode 1 turns it into a bound; in the other
                    // modes it merely varies the header bits.
                    spec.modeExtension = std::uniform_int_distribution<int>(0, 3)(rng);
                    std::vector<std::vector<uint8_t>> frames;
                    for (int i = 0; i < 8; ++i)
                        frames.push_back(layer == 1 ? mpatest::RandomLayer1(&rng, spec)
                                                    : mpatest::RandomLayer2(&rng, spec));
                    const std::vector<uint8_t> stream = mpatest::Join(frames);
                    ExpectFullAccuracy(stream, stream, layer == 1 ? "mp1float" : "mp2float", Describe(spec));
                }
            }
        }
    }
}

TEST(MpaReference, FreeFormatFramesDecodeAsTheSameFramesAtAStandardRate)
{
    std::mt19937 rng(8);
    const struct
    {
        FrameSpec standard;
    } cases[] = {
        {{3, 2, 10, 1, 0}}, {{3, 2, 10, 0, 1, 2}}, {{3, 1, 12, 1, 0}}, {{3, 1, 7, 0, 3}}, {{2, 2, 8, 2, 0}}};
    for (const auto& c : cases) {
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 10; ++i)
            frames.push_back(c.standard.layer == 1 ? mpatest::RandomLayer1(&rng, c.standard)
                                                   : mpatest::RandomLayer2(&rng, c.standard));
        const std::vector<uint8_t> standard = mpatest::Join(frames);
        // The same frames with bit rate index 0.
        std::vector<uint8_t> free = standard;
        // No frame has padding, so all are as long as the first (626 bytes for 192 kbit/s at 44.1
        // kHz) and a fixed step lands on each header. The rate index is the high half of the third
        // byte. These specs carry no CRC, so the edit leaves no checksum to renew.
        for (size_t at = 0; at < free.size(); at += frames[0].size())
            free[at + 2] &= 0x0F;
        // The reference reads the unedited stream. For Layer II this comparison holds only while
        // free format selects the same allocation table as the standard rate, since the coded
        // allocations were drawn for that table.
        ExpectFullAccuracy(free, standard, c.standard.layer == 1 ? "mp1float" : "mp2float",
                           Describe(c.standard));
    }
}
