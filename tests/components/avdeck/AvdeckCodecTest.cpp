// The audio encoders, the AMR and PCM file decoders and the plain container, without a microphone:
// the file bytes they produce and what the decoders make of good, short and damaged files.
#include "components/avdeck/AmrCodec.h"
#include "components/avdeck/AudioDecoder.h"
#include "components/avdeck/AudioEncoder.h"
#include "components/avdeck/MediaFileContainer.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaRecorder.h"
#include "platform/audiodev/AudioStream.h"
#include "tests/components/avdeck/AvdeckTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace AVDECK;
using avdecktest::ReadBytes;
using avdecktest::TempDir;
using avdecktest::WriteBytes;

std::vector<int16_t> Sine(size_t n, double hz = 440.0, double amplitude = 8000.0)
{
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 8000.0)));
    return s;
}

// Collects what an encoder emits and what a decoder delivers.
struct Sink : sigslot::has_slots
{
    void OnBytes(const uint8_t* p, int n)
    {
        bytes.insert(bytes.end(), p, p + n);
        chunks.push_back(n);
    }
    void OnSamples(const int16_t* p, int n)
    {
        samples.insert(samples.end(), p, p + n);
        ++blocks;
    }
    void OnComplete() { ++completes; }
    std::vector<uint8_t> bytes;
    std::vector<int> chunks;
    std::vector<int16_t> samples;
    int blocks = 0;
    int completes = 0;
};

TEST(AvdeckCodec, OneSecondOfAmrIs1606BytesAndDecodesBack)
{
    TempDir dir;
    const std::string path = dir.File("one.amr");
    CMediaFileContainerCommon container;
    container.SetFileFormat(kFormatAmr);
    ASSERT_EQ(container.Open(path), 0);
    CAudioEncoderAmrnb encoder;
    encoder.SignalHeader.connect(static_cast<CMediaFileContainer*>(&container),
                                 &CMediaFileContainer::OnHeader);
    encoder.SignalData.connect(static_cast<CMediaFileContainer*>(&container),
                               &CMediaFileContainer::OnAudioSample);
    ASSERT_EQ(encoder.Open(), 0);
    const std::vector<int16_t> input = Sine(8000);
    for (size_t at = 0; at < input.size(); at += 160)
        EXPECT_EQ(encoder.Encode(&input[at], 160), 0);
    EXPECT_EQ(encoder.Close(), 0);
    EXPECT_EQ(encoder.Encode(input.data(), 160), 2);  // closed
    EXPECT_EQ(container.GetDuration(), 1000);
    container.Close();

    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 1606u);
    for (size_t at = 6; at < bytes.size(); at += 32)
        EXPECT_EQ(bytes[at], 0x3C) << at;  // frame type 7 (12.2 kbit/s), quality bit

    CAudioDecoderAmrnb decoder;
    Sink sink;
    decoder.SignalSamples.connect(&sink, &Sink::OnSamples);
    decoder.SignalDecodeComplete.connect(&sink, &Sink::OnComplete);
    ASSERT_EQ(decoder.Open(path), 0);
    EXPECT_EQ(decoder.Decoder(), 0);
    EXPECT_EQ(sink.blocks, 50);
    EXPECT_EQ(sink.completes, 1);
    EXPECT_GT(avdecktest::SineSnr(sink.samples, 440.0, 800), 10.0);
    EXPECT_EQ(decoder.Close(), 0);
}

TEST(AvdeckCodec, AmrFilesOfEveryShape)
{
    TempDir dir;
    std::vector<uint8_t> frame(32, 0x55);
    frame[0] = 0x3C;
    std::vector<uint8_t> twoAndAHalf = {'#', '!', 'A', 'M', 'R', '\n'};
    twoAndAHalf.insert(twoAndAHalf.end(), frame.begin(), frame.end());
    twoAndAHalf.insert(twoAndAHalf.end(), frame.begin(), frame.end());
    twoAndAHalf.insert(twoAndAHalf.end(), frame.begin(), frame.begin() + 16);  // cut last frame
    std::vector<uint8_t> garbage = {'#', '!', 'A', 'M', 'R', '\n'};
    for (int i = 0; i < 5000; ++i)
        garbage.push_back(static_cast<uint8_t>((i * 7919) >> 3));
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int open;
        int blocks;  // -1: any number
        int completes;
    } cases[] = {
        {"magic.amr", {'#', '!', 'A', 'M', 'R', '\n'}, 0, 0, 1},
        {"wide.awb", {'#', '!', 'A', 'M', 'R', '-', 'W', 'B', '\n'}, 1504, 0, 0},
        {"short.amr", {'#', '!', 'A'}, 1504, 0, 0},
        {"empty.amr", {}, 1503, 0, 0},
        {"cut.amr", twoAndAHalf, 0, 2, 1},
        {"garbage.amr", garbage, 0, -1, 1},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteBytes(path, c.bytes);
        CAudioDecoderAmrnb decoder;
        Sink sink;
        decoder.SignalSamples.connect(&sink, &Sink::OnSamples);
        decoder.SignalDecodeComplete.connect(&sink, &Sink::OnComplete);
        ASSERT_EQ(decoder.Open(path), c.open) << c.name;
        if (c.open != 0)
            continue;
        EXPECT_EQ(decoder.Decoder(), 0) << c.name;
        if (c.blocks >= 0) {
            EXPECT_EQ(sink.blocks, c.blocks) << c.name;
        }
        EXPECT_EQ(sink.completes, c.completes) << c.name;
    }
    CAudioDecoderAmrnb missing;
    EXPECT_EQ(missing.Open(dir.File("none.amr")), 1502);
}

TEST(AvdeckCodec, AmrDecodeTakesOneWholeFrame)
{
    void* decoder = AmrDec_Open();
    ASSERT_NE(decoder, nullptr);
    int16_t out[160];
    uint8_t frame[32] = {0x3C};
    int length = 32;
    EXPECT_EQ(AmrDec_Decode(decoder, frame, &length, out), 32);
    EXPECT_EQ(length, 32);
    length = 31;  // cut
    AmrDec_Decode(decoder, frame, &length, out);
    EXPECT_EQ(length, 0);
    uint8_t reserved[1] = {0x50};  // type 10: nothing to decode
    length = 1;
    AmrDec_Decode(decoder, reserved, &length, out);
    EXPECT_EQ(length, 1);
    uint8_t noData[1] = {0x7C};  // type 15
    length = 5;
    AmrDec_Decode(decoder, noData, &length, out);
    EXPECT_EQ(length, 1);
    AmrDec_Close(decoder);
}

TEST(AvdeckCodec, PcmFilesOfEveryLength)
{
    TempDir dir;
    const struct
    {
        size_t bytes;
        int blocks;
    } cases[] = {{640, 2}, {500, 2}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.bytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i + 1);
        const std::string path = dir.File("f" + std::to_string(c.bytes) + ".pcm");
        WriteBytes(path, bytes);
        CAudioDecoderPcm decoder;
        Sink sink;
        decoder.SignalSamples.connect(&sink, &Sink::OnSamples);
        decoder.SignalDecodeComplete.connect(&sink, &Sink::OnComplete);
        ASSERT_EQ(decoder.Open(path), 0);
        EXPECT_EQ(decoder.Decoder(), 0) << c.bytes;
        EXPECT_EQ(sink.blocks, c.blocks) << c.bytes;
        EXPECT_EQ(sink.completes, 1) << c.bytes;
        // The samples are the file's, then silence to the end of the last block.
        std::vector<uint8_t> delivered;
        for (int16_t sample : sink.samples) {
            delivered.push_back(static_cast<uint8_t>(sample & 0xFF));
            delivered.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
        bytes.resize(delivered.size(), 0);
        EXPECT_EQ(delivered, bytes) << c.bytes;
    }
}

TEST(AvdeckCodec, StopEndsADecoderThatRunsOnAnotherThread)
{
    TempDir dir;
    const std::string path = dir.File("long.pcm");
    WriteBytes(path, std::vector<uint8_t>(320 * 2000, 0));
    CAudioDecoderPcm decoder;
    ASSERT_EQ(decoder.Open(path), 0);
    // Each block takes a while, as it would on a speaker.
    struct Slow : sigslot::has_slots
    {
        void OnSamples(const int16_t*, int)
        {
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::atomic<int> blocks{0};
    } slow;
    decoder.SignalSamples.connect(&slow, &Slow::OnSamples);
    std::thread player([&] { decoder.Decoder(); });
    while (slow.blocks < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    decoder.Stop();
    player.join();
    EXPECT_LT(slow.blocks, 2000);
}

TEST(AvdeckCodec, AacEncoderFillsItsLookAheadThenEmitsAndDrains)
{
    CAudioEncoderFAAC encoder;
    Sink sink;
    encoder.SignalData.connect(&sink, &Sink::OnBytes);
    ASSERT_EQ(encoder.Open(), 0);
    ASSERT_EQ(encoder.InputSamples(), 1024);
    const std::vector<int16_t> input = Sine(1024 * 10);
    EXPECT_EQ(encoder.Encode(&input[0], 1024), 0);
    EXPECT_TRUE(sink.chunks.empty());
    for (int i = 1; i < 10; ++i)
        encoder.Encode(&input[size_t(i) * 1024], 1024);
    const size_t running = sink.chunks.size();
    EXPECT_GE(running, 8u);
    EXPECT_EQ(encoder.Close(), 0);
    // Every block given comes out, plus the encoder's priming frame.
    EXPECT_EQ(sink.chunks.size(), 11u);
    EXPECT_GT(sink.chunks.size(), running);
}

TEST(AvdeckCodec, PlainContainerCountsAndFramesAudio)
{
    TempDir dir;
    const struct
    {
        int format;
        int writes;
        int duration;
        size_t bytes;
    } cases[] = {
        {kFormatPcm, 100, 2000, 100 * 320},
        {kFormatAmr, 100, 2000, 100 * 32},
        {kFormatAac, 10, 1280, 10 * (7 + 40)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("plain" + std::to_string(c.format));
        CMediaFileContainerCommon container;
        container.SetFileFormat(c.format);
        EXPECT_EQ(container.WriteAudioSample(nullptr, 1), 1001);  // not open
        ASSERT_EQ(container.Open(path), 0);
        const std::vector<uint8_t> payload(c.format == kFormatPcm   ? 320
                                           : c.format == kFormatAmr ? 32
                                                                    : 40,
                                           9);
        for (int i = 0; i < c.writes; ++i)
            EXPECT_EQ(container.WriteAudioSample(payload.data(), int(payload.size())), 0);
        EXPECT_EQ(container.GetDuration(), c.duration) << c.format;
        container.Close();
        const std::vector<uint8_t> bytes = ReadBytes(path);
        EXPECT_EQ(bytes.size(), c.bytes) << c.format;
        if (c.format == kFormatAac) {
            // FF F1 6C 40 05 FF FC: AAC-LC, 8000 Hz, mono, 47 bytes with the header.
            const std::vector<uint8_t> adts(bytes.begin(), bytes.begin() + 7);
            EXPECT_EQ(adts, (std::vector<uint8_t>{0xFF, 0xF1, 0x6C, 0x40, 0x05, 0xFF, 0xFC}));
        }
    }
    CMediaFileContainerCommon unopenable;
    EXPECT_EQ(unopenable.Open(dir.File("no/such/folder/x.amr")), 1502);
}

TEST(AvdeckCodec, TimerEmitsEveryPeriodUntilStopped)
{
    struct Count : sigslot::has_slots
    {
        void OnTimer() { ++ticks; }
        std::atomic<int> ticks{0};
    };
    Count idle;
    {
        CLibjingleTimer never(10, false);
        never.SignalTimer.connect(&idle, &Count::OnTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(idle.ticks, 0);

    Count count;
    CLibjingleTimer timer(10, false);
    timer.SignalTimer.connect(&count, &Count::OnTimer);
    timer.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count.ticks < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(count.ticks, 3);
    timer.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a tick in flight may still land
    const int stopped = count.ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(count.ticks, stopped);
}

TEST(AvdeckCodec, MicrophoneListFromTheAudioLayer)
{
    setenv("MIREL_AUDIO_DEVICE", "sine", 1);
    CMediaCapsParam caps;
    EXPECT_EQ(CMediaAudioRecorder::GetDeviceList(&caps), 0);
    unsetenv("MIREL_AUDIO_DEVICE");
    ASSERT_EQ(caps.inputs.size(), 1u);
    EXPECT_EQ(caps.inputs[0].name, "Sine input");
    ASSERT_EQ(caps.outputs.size(), 1u);
    EXPECT_EQ(caps.outputs[0].index, 1);
}

}  // namespace
