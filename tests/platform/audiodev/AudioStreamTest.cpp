// The blocking streams of the paced back ends: the synthetic microphone's sine, the raw-file
// speaker, real-time pacing and abort from another thread.
#include "platform/audiodev/AudioStream.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The tone is 1000 Hz with amplitude 100. At 8000 samples a second one period is 8 samples: 0, 71,
// 100, 71, 0 and then the negative half.
TEST(AudioStream, SineMicrophoneIsAContinuousToneAtRealTimePace)
{
    auto backend = audiodev::createStreamBackend("sine:1000:100");
    ASSERT_TRUE(backend->initialize());
    auto mic = backend->openDefaultStream(true);
    ASSERT_TRUE(mic);
    std::vector<int16_t> samples(1600);
    EXPECT_FALSE(mic->read(samples.data(), 800));  // not started
    ASSERT_TRUE(mic->start());
    const auto started = Clock::now();
    ASSERT_TRUE(mic->read(samples.data(), 800));
    ASSERT_TRUE(mic->read(samples.data() + 800, 800));
    // 1600 samples last 200 ms, and 10 ms are left as tolerance. There is no upper limit, so a
    // busy machine does not fail the test.
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(190));
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], std::lround(100 * std::sin(2 * M_PI * 1000 * double(i) / 8000))) << i;
    EXPECT_TRUE(mic->stop());
    EXPECT_FALSE(mic->read(samples.data(), 1));
}

// 80000 samples are ten seconds of sound at 8 kHz, so a read that ends within five seconds was
// ended by the abort and not by its length.
TEST(AudioStream, AbortEndsABlockedReadAtOnce)
{
    for (const char* spec : {"null", "sine", "pcm:/dev/null"}) {
        auto backend = audiodev::createStreamBackend(spec);
        ASSERT_TRUE(backend->initialize());
        auto mic = backend->openDefaultStream(true);
        ASSERT_TRUE(mic && mic->start());
        std::vector<int16_t> ten(80000);
        // Starts true, so the false checked below can only come from read. It is looked at only
        // after join, when the reader no longer writes it.
        bool result = true;
        const auto started = Clock::now();
        std::thread reader([&] { result = mic->read(ten.data(), 80000); });
        // Gives the reader time to block inside read before the abort comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mic->abort();
        reader.join();
        EXPECT_FALSE(result) << spec;
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5)) << spec;
    }
}

TEST(AudioStream, RawFileSpeakerKeepsTheSamples)
{
    // mkstemp replaces the X characters in place, so it needs a writable string, and the path is
    // valid only after the call.
    std::string name = (std::filesystem::temp_directory_path() / "audiostream-XXXXXX").string();
    const int fd = mkstemp(name.data());
    const char* path = name.c_str();
    ASSERT_GE(fd, 0);
    // The descriptor is not needed: the back end opens the file by its path.
    close(fd);
    auto backend = audiodev::createStreamBackend(std::string("pcm:") + path);
    ASSERT_TRUE(backend->initialize());
    EXPECT_EQ(backend->devices().size(), 2u);
    {
        auto speaker = backend->openDefaultStream(false);
        ASSERT_TRUE(speaker && speaker->start());
        // A ramp from -16000 to 15900, which fits 16 bits and gives each sample a different value,
        // so lost or swapped blocks show.
        std::vector<int16_t> samples(320);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(i * 100 - 16000);
        EXPECT_TRUE(speaker->write(samples.data(), 160));
        EXPECT_TRUE(speaker->write(samples.data() + 160, 160));
        // The file is read while the speaker is still open, so the samples must have reached it
        // when write returns. 320 samples make 640 bytes, with no header and in the host's byte
        // order.
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), 640u);
        EXPECT_EQ(0, std::memcmp(bytes.data(), samples.data(), 640));
    }
    std::remove(path);
    EXPECT_FALSE(audiodev::createStreamBackend("pcm:/no/such/folder/x.pcm")->openDefaultStream(false));
}

}  // namespace
