// Layer III PCM against libavcodec's mp3float on lame's streams (made at test time, without the
// encoder's tag frame): bit rates, the reservoir, VBR, every stereo mode, the lower sampling
// frequencies, CRC, free format and intensity stereo; then packet splitting and a start
// mid-stream. The measure is full accuracy on 16-bit PCM: the same sample count, an RMS
// difference below 0.29 LSB and no sample more than 2 LSB off.
#include "media/vidora/codecs/mpegaudio/MpaLayer3.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/codecs/mpegaudio/MpaTestStreams.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

namespace {

void ExpectFullAccuracy(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& referenceStream,
                        const std::string& what, int32_t strict = 0)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("stream.mp3");
    ASSERT_TRUE(mpatest::WriteFile(path, referenceStream));
    std::string error;
    const std::vector<int16_t> reference = mpatest::ReferenceDecode(path, "mp3float", &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int16_t> ours = mpatest::DecodeAll(stream, 1, strict);
    ASSERT_FALSE(reference.empty()) << what;
    EXPECT_EQ(ours.size(), reference.size()) << what;
    const mpatest::Accuracy a = mpatest::Compare(ours, reference);
    EXPECT_LT(a.rms, 0.29) << what;
    EXPECT_LE(a.max, 2) << what;
}

// The offsets of the frames of a Layer III stream with a fixed bit rate, by our header parser.
std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& s)
{
    std::vector<size_t> out;
    MpaFrameHeader header{};
    MpaStreamInfo info{};
    for (size_t at = 0; at + 4 <= s.size();) {
        const uint32_t word =
            uint32_t(s[at]) << 24 | uint32_t(s[at + 1]) << 16 | uint32_t(s[at + 2]) << 8 | s[at + 3];
        if (MpaParseHeader(word, &header, &info, false) != 0 || info.bitRate == 0)
            break;
        out.push_back(at);
        at += size_t(int64_t(info.samplesPerFrame) / 8 * info.bitRate / info.sampleRate) + header.padding;
    }
    return out;
}

std::vector<uint8_t> Encode(int rate, int channels, const QStringList& lame)
{
    mireltest::TempFolder folder;
    const QString path = folder.FilePath("tone.mp3");
    std::string error;
    EXPECT_TRUE(mpatest::EncodeMp3(path, rate, channels, 2.0, lame, &error)) << error;
    return mpatest::ReadFile(path);
}

// Decodes the frames one Decode call each, noting each frame's result and error flag.
struct FrameRun
{
    std::vector<int16_t> pcm;
    std::vector<int32_t> results;
    std::vector<int> flags;
};

FrameRun DecodeFrames(const std::vector<uint8_t>& s, int32_t strict)
{
    FrameRun run;
    CodecTable* table = TBMA_Init();
    void* codec = table->Create();
    table->SetParam(codec, CODEC_PARAM_STRICT, strict);
    size_t at = 0;
    while (at < s.size()) {
        uint8_t* pcm = nullptr;
        int32_t bytes = 0;
        const int32_t n =
            table->Decode(codec, s.data() + at, static_cast<int32_t>(s.size() - at), &pcm, &bytes);
        if (pcm) {
            run.pcm.insert(run.pcm.end(), reinterpret_cast<int16_t*>(pcm),
                           reinterpret_cast<int16_t*>(pcm) + bytes / 2);
            run.results.push_back(table->GetLastError(codec));
            run.flags.push_back(static_cast<MpaCodec*>(codec)->decoder->header.frameError);
        }
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    table->Destroy(codec);
    TBMA_Close(table);
    return run;
}

}  // namespace

TEST(MpaLayer3Reference, LameStreamsOfEveryKind)
{
    const struct
    {
        int rate;
        int channels;
        QStringList lame;
    } cases[] = {
        {44100, 2, {"-b", "32", "--resample", "44.1"}},
        {44100, 2, {"-b", "128"}},
        {44100, 2, {"-b", "320"}},
        {44100, 2, {"-V", "2"}},
        {44100, 2, {"-V", "9"}},
        {44100, 2, {"--abr", "96"}},
        {44100, 2, {"-m", "s", "-b", "128"}},
        {44100, 2, {"-m", "j", "-b", "128"}},
        {44100, 2, {"-m", "m", "-b", "64"}},
        {44100, 2, {"-m", "d", "-b", "128"}},
        {44100, 2, {"-m", "s", "-d", "-b", "128"}},
        {48000, 2, {"-b", "160"}},
        {32000, 2, {"-b", "96"}},
        {22050, 2, {"-b", "64"}},
        {16000, 1, {"-b", "32"}},
        {11025, 2, {"-b", "32"}},
        {12000, 1, {"-b", "24"}},
        {8000, 1, {"-b", "16"}},
        {44100, 2, {"--nores", "-b", "128"}},
    };
    for (const auto& c : cases) {
        mireltest::TempFolder folder;
        const QString path = folder.FilePath("tone.mp3");
        std::string error;
        ASSERT_TRUE(mpatest::EncodeMp3(path, c.rate, c.channels, 2.0, c.lame, &error)) << error;
        ExpectFullAccuracy(mpatest::ReadFile(path), mpatest::ReadFile(path),
                           std::to_string(c.rate) + " Hz " + c.lame.join(' ').toStdString());
    }
}

namespace {

// The amplitude of frequency `hz` in `count` samples of one channel of interleaved PCM from
// `first`, under a Hann window.
double ToneAmplitude(const std::vector<int16_t>& pcm, int channels, int channel, size_t first, size_t count,
                     double hz, double rate)
{
    double re = 0;
    double im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count));
        const double v = pcm[(first + i) * size_t(channels) + size_t(channel)] * w;
        re += v * std::cos(2 * M_PI * hz * double(i) / rate);
        im -= v * std::sin(2 * M_PI * hz * double(i) / rate);
    }
    return 4 * std::hypot(re, im) / double(count);
}

}  // namespace

// At 24 kHz libavcodec's band table ends long band 17 at line 330, where the standard's table (and
// lame) put 332: from there on its Huffman regions start two lines off and it decodes the lines
// above out of step. Streams with nothing above line 330 (about 6.9 kHz) meet full accuracy
// against it; above that line the check is the encoded tone itself.
TEST(MpaLayer3Reference, LameStreamsAt24kHz)
{
    for (const QStringList& lame : {QStringList{"-m", "s", "-b", "64", "--lowpass", "6"},
                                    QStringList{"-m", "j", "-b", "64", "--lowpass", "6"}}) {
        const std::vector<uint8_t> s = Encode(24000, 2, lame);
        ExpectFullAccuracy(s, s, "24000 Hz " + lame.join(' ').toStdString());
    }
    // The left channel's 7 kHz tone (0.05 of full scale, line 336) comes out steady in every
    // window of 2304 samples, with nothing 50 Hz beside it.
    const std::vector<int16_t> pcm = mpatest::DecodeAll(Encode(24000, 2, {"-m", "s", "-b", "64"}));
    std::vector<double> tone;
    std::vector<double> beside;
    for (size_t at = 2304; at + 2304 <= pcm.size() / 2; at += 1152) {
        tone.push_back(ToneAmplitude(pcm, 2, 0, at, 2304, 7000, 24000));
        beside.push_back(ToneAmplitude(pcm, 2, 0, at, 2304, 6950, 24000));
    }
    ASSERT_GT(tone.size(), 30u);
    std::vector<double> sorted = tone;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 0.85 * 0.05 * 32767);
    EXPECT_LT(median, 1.05 * 0.05 * 32767);
    for (size_t i = 0; i < tone.size(); ++i) {
        EXPECT_GT(tone[i], 0.7 * median) << i;
        EXPECT_LT(beside[i], 0.03 * median) << i;
    }
}

TEST(MpaLayer3Reference, CrcIsCheckedInStrictMode)
{
    std::vector<uint8_t> s = Encode(44100, 2, {"-p", "-b", "128"});
    ExpectFullAccuracy(s, s, "-p strict", 1);
    FrameRun clean = DecodeFrames(s, 1);
    ASSERT_GT(clean.flags.size(), 20u);
    for (size_t i = 0; i < clean.flags.size(); ++i)
        EXPECT_EQ(clean.flags[i], 0) << i;
    // A flipped bit of frame 10's side information flags that frame alone.
    const std::vector<size_t> at = FrameOffsets(s);
    ASSERT_GT(at.size(), 20u);
    s[at[10] + 6 + 3] ^= 0x01;
    FrameRun damaged = DecodeFrames(s, 1);
    ASSERT_EQ(damaged.flags.size(), clean.flags.size());
    for (size_t i = 0; i < damaged.flags.size(); ++i)
        EXPECT_EQ(damaged.flags[i], i == 10 ? 1 : 0) << i;
}

TEST(MpaLayer3Reference, FreeFormatUpToItsLimit)
{
    const std::vector<uint8_t> free = Encode(44100, 2, {"--freeformat", "--nores", "-b", "200"});
    // Every frame starts with its header (there is no reservoir); headers differ only in padding
    // and mode extension. The reference refuses these files (it takes the first frame for a tag),
    // so it decodes the same frames repacked under bit rate index 12 (224 kbit/s, 731 bytes, no
    // padding), each frame's bytes followed by zeros.
    std::vector<size_t> at;
    for (size_t i = 0; i + 4 <= free.size(); ++i)
        if (free[i] == free[0] && free[i + 1] == free[1] && (free[i + 2] & 0xFD) == (free[2] & 0xFD) &&
            (free[i + 3] & 0xCF) == (free[3] & 0xCF))
            at.push_back(i);
    ASSERT_GT(at.size(), 20u);
    FrameRun run = DecodeFrames(free, 0);
    EXPECT_EQ(run.pcm.size(), at.size() * 1152 * 2);
    for (size_t i = 0; i < run.results.size(); ++i)
        EXPECT_TRUE(run.results[i] == 0 || run.results[i] == MPA_RESULT_LIMIT) << i << " " << run.results[i];
    std::vector<uint8_t> repacked;
    for (size_t k = 0; k < at.size(); ++k) {
        const size_t end = k + 1 < at.size() ? at[k + 1] : free.size();
        ASSERT_LE(end - at[k], 731u);
        std::vector<uint8_t> frame(free.begin() + long(at[k]), free.begin() + long(end));
        frame.resize(731, 0);
        frame[2] = static_cast<uint8_t>(0xC0 | (frame[2] & 0x0D));
        repacked.insert(repacked.end(), frame.begin(), frame.end());
    }
    ExpectFullAccuracy(free, repacked, "free format 200k against the frames at 224k");

    const std::vector<uint8_t> tooFast = Encode(44100, 2, {"--freeformat", "--nores", "-b", "400"});
    std::vector<int32_t> results;
    mpatest::DecodeAll(tooFast, 1, 0, &results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front(), MPA_RESULT_FREE_FORMAT);
}

TEST(MpaLayer3Reference, IntensityStereoByModeExtension)
{
    std::vector<uint8_t> s = Encode(44100, 2, {"-m", "j", "-b", "128"});
    const std::vector<size_t> at = FrameOffsets(s);
    ASSERT_GT(at.size(), 20u);
    for (int ext : {1, 3}) {
        std::vector<uint8_t> t = s;
        for (size_t k = 0; k < at.size(); ++k)
            t[at[k] + 3] = static_cast<uint8_t>((t[at[k] + 3] & 0xCF) | ext << 4);
        ExpectFullAccuracy(t, t, "mode extension " + std::to_string(ext));
    }
}

TEST(MpaLayer3Reference, PacketsAndMidStreamStarts)
{
    const std::vector<uint8_t> s = Encode(44100, 2, {"-V", "2"});
    const std::vector<int16_t> whole = mpatest::DecodeAll(s, 1000);
    // Packets of random whole-frame counts: the reservoir crosses every boundary.
    std::vector<size_t> at;
    {
        MpaFrameHeader header{};
        MpaStreamInfo info{};
        for (size_t i = 0; i + 4 <= s.size();) {
            const uint32_t word =
                uint32_t(s[i]) << 24 | uint32_t(s[i + 1]) << 16 | uint32_t(s[i + 2]) << 8 | s[i + 3];
            if (MpaParseHeader(word, &header, &info, false) != 0)
                break;
            at.push_back(i);
            i += size_t(int64_t(info.samplesPerFrame) / 8 * info.bitRate / info.sampleRate) + header.padding;
        }
        at.push_back(s.size());
    }
    ASSERT_GT(at.size(), 30u);
    std::mt19937 rng(5);
    CodecTable* table = TBMA_Init();
    void* codec = table->Create();
    std::vector<int16_t> split;
    for (size_t k = 0; k + 1 < at.size();) {
        const size_t count =
            std::min<size_t>(std::uniform_int_distribution<size_t>(1, 4)(rng), at.size() - 1 - k);
        table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, int32_t(count));
        uint8_t* pcm = nullptr;
        int32_t bytes = 0;
        table->Decode(codec, s.data() + at[k], int32_t(at[k + count] - at[k]), &pcm, &bytes);
        if (pcm)
            split.insert(split.end(), reinterpret_cast<int16_t*>(pcm),
                         reinterpret_cast<int16_t*>(pcm) + bytes / 2);
        k += count;
    }
    table->Destroy(codec);
    TBMA_Close(table);
    EXPECT_EQ(split, whole);

    // From frame 10 on: the first frame lacks its reservoir bytes and is flagged; it decodes.
    const std::vector<uint8_t> tail(s.begin() + long(at[10]), s.end());
    FrameRun run = DecodeFrames(tail, 0);
    ASSERT_GT(run.flags.size(), 5u);
    EXPECT_EQ(run.flags[0], 1);
    EXPECT_EQ(run.pcm.size(), whole.size() - 10 * 1152 * 2);
}
