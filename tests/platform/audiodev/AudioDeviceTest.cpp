/*
 * Checks the WAV reader and writer, the G.711 code conversions and the devices made by
 * createAudioDevice. The WAV cases start from files that wavBytes builds in memory, either whole
 * or with a few header bytes overwritten, so each refusal comes from one known change. The file
 * device runs against real files in a temporary folder: a writer makes the input, the device
 * copies it to its speaker file, and that file is read back after close. The last test picks its
 * device through the environment.
 */
#include "platform/audiodev/AudioDevice.h"
#include "platform/audiodev/G711.h"
#include "platform/audiodev/WavFile.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Builds a WAV file with the plain 44-byte header: RIFF, a 16-byte format chunk at offset 12, then
// the data chunk at 36. The tests below patch fields by offset, so the layout must stay fixed.
// Nothing is validated, so absurd formats can be built too.
std::vector<uint8_t> wavBytes(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                              const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> b(44);
    // WAV fields are little-endian, so the low byte goes first on every host. p32 is two p16
    // halves.
    auto p16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    auto p32 = [&](size_t at, uint32_t v) { p16(at, v), p16(at + 2, v >> 16); };
    std::memcpy(b.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, plus the data.
    p32(4, uint32_t(36 + data.size()));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    p32(16, 16);
    p16(20, format);
    p16(22, channels);
    p32(24, rate);
    // Bytes per second: 8000 Hz, 2 channels and 16 bits give 32000.
    p32(28, rate * channels * bits / 8);
    p16(32, uint16_t(channels * bits / 8));
    p16(34, bits);
    std::memcpy(b.data() + 36, "data", 4);
    p32(40, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The sample kinds a WAV may hold, each read into 8 kHz mono.
TEST(WavFile, ReadsEachSampleKindAsEightKilohertzMono)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<int16_t> expected;
    };
    // The 16-bit bytes 00 10 and 00 F0 read as 0x1000 = 4096 and 0xF000 = -4096. 8-bit samples are
    // unsigned around 128, so 255 becomes 127 * 256. The stereo pair 4096 and 12288 averages to
    // 8192.
    const Case cases[] = {
        {"16-bit", wavBytes(1, 1, 8000, 16, {0x00, 0x10, 0x00, 0xF0}), {4096, -4096}},
        {"8-bit", wavBytes(1, 1, 8000, 8, {128, 255, 0}), {0, 127 * 256, -128 * 256}},
        {"stereo averaged", wavBytes(1, 2, 8000, 16, {0x00, 0x10, 0x00, 0x30}), {8192}},
        {"mu-law", wavBytes(7, 1, 8000, 8, {0xFF, 0x80}), {0, 32124}},
        {"A-law", wavBytes(6, 1, 8000, 8, {0xD5}), {8}},
        {"16 kHz halves", wavBytes(1, 1, 16000, 16, {1, 0, 2, 0, 3, 0, 4, 0}), {1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> got;
        std::string error;
        ASSERT_TRUE(audiodev::parseWav(c.file.data(), c.file.size(), got, &error)) << c.what << ": " << error;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(WavFile, RefusesCutAndAbsurdFiles)
{
    const auto good = wavBytes(1, 1, 8000, 16, std::vector<uint8_t>(64, 0));
    // Returns a copy of the good file with bytes overwritten at one offset, so the cases stay
    // independent. The offsets are those of wavBytes: 16 format size, 22 channels, 24 rate, 34
    // bits, 40 data size.
    auto bad = [&](size_t at, std::vector<uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not RIFF", bad(0, {'R', 'I', 'F', 'X'})},
        {"cut in the format", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"format size past the end", bad(16, {0, 0, 0, 0x80})},
        {"format chunk too small", bad(16, {8, 0, 0, 0})},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"zero channels", bad(22, {0, 0})},
        {"rate 4 GHz", bad(24, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"24-bit", bad(34, {24, 0})},
    };
    for (const auto& [what, bytes] : cases) {
        std::vector<int16_t> got;
        EXPECT_FALSE(audiodev::parseWav(bytes.data(), bytes.size(), got)) << what;
    }
    // A data size larger than the file (a writer that did not close) reads what is there.
    auto open = bad(40, {0xFF, 0xFF, 0xFF, 0xFF});
    std::vector<int16_t> got;
    ASSERT_TRUE(audiodev::parseWav(open.data(), open.size(), got));
    // The 64 data bytes present make 32 samples of 16 bits.
    EXPECT_EQ(got.size(), 32u);
}

TEST(G711, EveryCodeSurvivesDecodeThenEncode)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<uint8_t>(c);
        // 0x7F and 0xFF both stand for zero.
        if (c != 0x7F) {
            EXPECT_EQ(audiodev::linearToUlaw(audiodev::ulawToLinear(code)), code) << c;
        }
        EXPECT_EQ(audiodev::linearToAlaw(audiodev::alawToLinear(code)), code) << c;
    }
}

TEST(AudioDevice, FileDeviceReadsTheInputAndWritesTheSpeaker)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("audiodev-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.wav").string(), out = (dir / "out.wav").string();
    {
        // The inner scope destroys the writer, which finishes the file, before the device opens
        // it.
        audiodev::WavWriter w;
        ASSERT_TRUE(w.open(in));
        const int16_t s[3] = {5, 6, 7};
        w.write(s, 3);
    }
    auto device = audiodev::createAudioDevice("file:" + in + "," + out);
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->open("", ""));
    int16_t frame[4];
    device->read(frame, 4);
    // Reading four samples from a file of three fills the rest with silence.
    EXPECT_EQ(std::vector<int16_t>(frame, frame + 4), (std::vector<int16_t>{5, 6, 7, 0}));
    device->write(frame, 4);
    device->close();
    std::vector<int16_t> written;
    ASSERT_TRUE(audiodev::readWav(out, written));
    EXPECT_EQ(written, (std::vector<int16_t>{5, 6, 7, 0}));
    // A missing input file shows only at open, while an unknown device spelling already gives no
    // device.
    EXPECT_FALSE(audiodev::createAudioDevice("file:" + (dir / "missing.wav").string())->open("", ""));
    EXPECT_FALSE(audiodev::createAudioDevice("speakers"));
    std::filesystem::remove_all(dir);
}

TEST(AudioDevice, EnvironmentChoosesTheNullDevice)
{
    // The last argument replaces a value already set, so the caller's environment does not decide
    // the result.
    setenv("MIREL_AUDIO_DEVICE", "null", 1);
    auto device = audiodev::createAudioDevice();
    ASSERT_EQ(device->inputNames(), std::vector<std::string>{"Null input"});
    // Starts non-zero, so a zero afterwards proves that read wrote silence.
    int16_t frame[2] = {1, 1};
    device->read(frame, 2);
    EXPECT_EQ(frame[0], 0);
}

}  // namespace
