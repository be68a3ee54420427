/*
 * Checks the audio device's block sizes, start and stop, throttling and volume by comparing the
 * exact bytes it plays. The fixture gives the device a sink that runs on a manual clock and leaves
 * its sound in a file. Sound goes in through Write, is gathered into blocks and moves on as
 * RunUntil advances the clock; the tests close the device before they read the file back. The last
 * test takes the factory's device instead and runs in real time.
 */
#include "media/vidora/System/Output/TmxAudioDevice.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Mono, 16 bits, 8000 Hz: 16000 bytes a second, so a 50 ms block is 800 bytes. The write sizes in
// the tests are chosen around that number.
constexpr TmxAudioFormat kMono8k{1, 16, 8000, static_cast<int32_t>(kTmxAudioPcm)};

// Bytes climb by 7 modulo 256 and repeat only after 256 of them, so a lost, doubled or shifted
// piece shows up in a comparison. `start` sets successive writes apart.
std::vector<uint8_t> Ramp(size_t n, int start = 0)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(start + static_cast<int>(i) * 7);
    return out;
}

class AudioDevice : public ::testing::Test
{
protected:
    AudioDevice()
    {
        auto sink = std::make_unique<TmxClockedAudioSink>(&clock, path.c_str());
        // The raw pointer is taken before the sink moves into the device, which owns it from then
        // on; it is valid only as long as the device lives.
        this->sink = sink.get();
        device = std::make_unique<TmxPosixAudioDevice>(std::move(sink));
    }
    // Moves the clock in 5 ms steps until `done`.
    bool RunUntil(const std::function<bool()>& done)
    {
        // The clock moves inside the polled condition, so each poll both drives the playback and
        // checks its result.
        return mireltest::WaitFor(
            [&] {
                clock.AdvanceMs(5);
                return done();
            },
            20000);
    }
    QByteArray Played() const
    {
        // A file that cannot be opened reads as empty, which the size checks in the tests then
        // catch.
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    mireltest::TempFolder folder;
    std::string path = folder.File("out.pcm");
    // Declared before the device, so it outlives the sink that holds its address.
    TmxManualClock clock;
    TmxClockedAudioSink* sink;
    std::unique_ptr<TmxPosixAudioDevice> device;
};

}  // namespace

TEST_F(AudioDevice, BlocksAre50MsRoundedToEvenBytes)
{
    struct Case
    {
        TmxAudioFormat format;
        int blockBytes;
    };
    // 44100 Hz stereo at 16 bits is 176400 bytes a second, a twentieth of which is 8820. 11025 Hz
    // mono at 8 bits gives 551.25, which goes down to the even 550.
    const Case cases[] = {
        {kMono8k, 800},
        {{2, 16, 44100, 518}, 8820},
        {{1, 8, 11025, 518}, 550},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(device->Open(c.format));
        EXPECT_EQ(device->BlockBytes(), c.blockBytes);
        EXPECT_FALSE(device->Open(c.format));  // already open
        // Closing lets the same device be opened again with the next format.
        ASSERT_TRUE(device->Close());
    }
    EXPECT_FALSE(device->Open({1, 16, 8000, 0x202}));  // not PCM
}

TEST_F(AudioDevice, TheWriteThatCompletesTheFirstBlockStartsPlaybackAndAnUnderrunStopsIt)
{
    ASSERT_TRUE(device->Open(kMono8k));
    const auto first = Ramp(500);
    // 500 bytes are less than one 800-byte block, so nothing starts yet.
    ASSERT_TRUE(device->Write(first.data(), 500));
    EXPECT_EQ(device->State(), TmxPosixAudioDevice::kIdle);
    const auto second = Ramp(1300, 3);
    // 500 + 1300 = 1800 bytes: two blocks of 800 and 200 over.
    ASSERT_TRUE(device->Write(second.data(), 1300));
    EXPECT_NE(device->State(), TmxPosixAudioDevice::kIdle);
    // Two full blocks play; the 200 bytes left stay pending and the device goes idle.
    ASSERT_TRUE(RunUntil([&] { return device->State() == TmxPosixAudioDevice::kIdle; }));
    EXPECT_EQ(sink->BytesPlayed(), 1600);
    EXPECT_EQ(device->PendingBytes(), 200);
    // The next full block restarts it.
    const auto third = Ramp(600, 9);
    // The 200 pending bytes and these 600 make exactly one block, taking the total from 1600 to
    // 2400.
    ASSERT_TRUE(device->Write(third.data(), 600));
    ASSERT_TRUE(RunUntil(
        [&] { return sink->BytesPlayed() == 2400 && device->State() == TmxPosixAudioDevice::kIdle; }));
    ASSERT_TRUE(device->Close());
    // The three writes joined, 500 + 1300 + 600 bytes: the stop in between must neither drop the
    // pending bytes nor put silence in their place.
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), third.begin(), third.end());
    const QByteArray played = Played();
    ASSERT_EQ(played.size(), 2400);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.end()), expected);
}

TEST_F(AudioDevice, AWriterRunningAheadIsThrottledWhenSixteenBlocksArePending)
{
    ASSERT_TRUE(device->Open(kMono8k));
    const auto block = Ramp(800);
    int taken = 0;
    // The manual clock stands still here, so the queue fills up. The limit of 100 ends the loop
    // even if no write is refused.
    while (taken < 100 && device->Write(block.data(), 800))
        ++taken;
    // 16 pending blocks, plus the one or two the output took meanwhile.
    EXPECT_GE(taken, 16);
    EXPECT_LE(taken, 21);
    EXPECT_FALSE(device->Write(block.data(), 800));
    // Once the clock moves, blocks are played and room appears; the first accepted write ends the
    // wait.
    ASSERT_TRUE(RunUntil([&] { return device->Write(block.data(), 800); }));
    ASSERT_TRUE(device->Close());
    EXPECT_FALSE(device->Write(block.data(), 800));
}

TEST_F(AudioDevice, VolumeIsAppliedInSoftware)
{
    EXPECT_FALSE(device->SetVolume(101));
    // Set before Open, the volume must still hold for the sound played afterwards.
    ASSERT_TRUE(device->SetVolume(50));
    ASSERT_TRUE(device->Open(kMono8k));
    // 400 samples of 2 bytes fill one block, enough to start playback. The negative sample shows
    // that scaling keeps the sign: at 50 per cent, 1000 becomes 500 and -3000 becomes -1500.
    std::vector<int16_t> samples(400, 1000);
    samples[1] = -3000;
    ASSERT_TRUE(device->Write(reinterpret_cast<const uint8_t*>(samples.data()), 800));
    ASSERT_TRUE(RunUntil([&] { return sink->BytesPlayed() == 800; }));
    ASSERT_TRUE(device->Close());
    const QByteArray played = Played();
    ASSERT_EQ(played.size(), 800);
    const auto* out = reinterpret_cast<const int16_t*>(played.constData());
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -1500);
}

// The renderer's thread changes the volume while the output thread plays (a race the thread
// checker reports if the volume is a plain field): every sample is played at one volume or the other.
TEST_F(AudioDevice, VolumeChangesWhilePlaying)
{
    ASSERT_TRUE(device->Open(kMono8k));
    const std::vector<int16_t> samples(400, 1000);
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    int written = 0;
    for (int i = 0; written < 8; ++i) {
        // The volume flips on every attempt, refused ones included, while `written` counts
        // accepted blocks only.
        ASSERT_TRUE(device->SetVolume(i % 2 ? 50 : 100));
        if (device->Write(bytes, 800))
            ++written;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(RunUntil([&] { return sink->BytesPlayed() == 8 * 800; }));
    ASSERT_TRUE(device->Close());
    const QByteArray played = Played();
    ASSERT_EQ(played.size(), 8 * 800);
    const auto* out = reinterpret_cast<const int16_t*>(played.constData());
    // Either value is accepted for each sample on its own, since nothing fixes where in the sound
    // a change takes effect.
    for (int i = 0; i < played.size() / 2; ++i)
        ASSERT_TRUE(out[i] == 1000 || out[i] == 500) << "sample " << i << " is " << out[i];
}

TEST(SystemAudioDevice, FallsBackToTheNullDeviceAndKeepsTakingSound)
{
    TmxLogCapture log;
    // A format the audio layer cannot play: the null device takes the sound in real time.
    std::unique_ptr<TmxAudioDevice> device(TmxCreateAudioDevice());
    ASSERT_TRUE(device->Open({2, 16, 44100, 518}));
    EXPECT_TRUE(log.Has("playing into the null device"));
    // 50 ms of silence in this format, so the 20 blocks below make one second of sound.
    const std::vector<uint8_t> block(8820, 0);
    int taken = 0;
    // A refused write is simply tried again at the next poll, after the device has had time to
    // consume a block.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            if (device->Write(block.data(), 8820))
                ++taken;
            return taken >= 20;  // more than the 16 pending blocks: the null device consumed some
        },
        20000));
    EXPECT_TRUE(device->Close());
}
