// The library's own sound file writers on their own: the G.729 Annex A WAV file (its header and
// sizes, frames that ffmpeg decodes) and the MP3 stream, whose bytes must not depend on how the
// engine cuts the sound into blocks (a large block loses no sample).
#include "media/audio/AudioFiles.h"
#include "platform/audiodev/WavFile.h"
#include "tests/platform/voxcore/PeerPrograms.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

struct Folder
{
    fs::path dir = fs::temp_directory_path() / ("audiofiles-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A voice-like test sound: two tones whose loudness changes every 100 ms.
std::vector<int16_t> testSound(int samples)
{
    auto a = voxtest::tone(440, samples, 6000), b = voxtest::tone(1230, samples, 3000);
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>((a[i] + b[i]) * ((i / 800) % 3 + 1) / 3);
    return out;
}

TEST(AudioFiles, G729WavFileOfOneSecond)
{
    Folder folder;
    const std::string path = folder / "call.wav";
    const auto sound = testSound(8000 + 50);  // the 50 samples past the last whole frame are dropped
    audio::G729WavWriter w;
    ASSERT_TRUE(w.create(path));
    // Blocks as the engine gives them, and one odd-sized block.
    for (size_t at = 0; at < 7680; at += 160)
        w.write(sound.data() + at, 160);
    w.write(sound.data() + 7680, sound.size() - 7680);
    ASSERT_TRUE(w.close());
    const auto b = bytesOf(path);
    ASSERT_EQ(b.size(), 58u + 1000u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 1050u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 18u);
    EXPECT_EQ(b[20] | b[21] << 8, 0x83);
    EXPECT_EQ(le32(b, 24), 8000u);
    EXPECT_EQ(le32(b, 28), 1000u);
    EXPECT_EQ(b[32], 10);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "fact");
    EXPECT_EQ(std::string(b.begin() + 50, b.begin() + 54), "data");
    EXPECT_EQ(le32(b, 54), 1000u);

    // ffmpeg reads it as G.729 and its sound follows ours.
    const std::string decoded = folder / "decoded.wav";
    ASSERT_EQ(voxtest::run({"ffmpeg", "-v", "error", "-y", "-i", path, "-ar", "8000", "-ac", "1", decoded},
                           folder / "ffmpeg.log"),
              0)
        << voxtest::readText(folder / "ffmpeg.log");
    std::vector<int16_t> back;
    ASSERT_TRUE(audiodev::readWav(decoded, back));
    EXPECT_NEAR(static_cast<double>(back.size()), 8000, 80);
    EXPECT_GT(voxtest::bestCorrelation(sound, back, 400), 0.45);

    // A second file of the same writer starts with a fresh encoder: the same sound, the same bytes.
    ASSERT_TRUE(w.create(folder / "again.wav"));
    for (size_t at = 0; at < 7680; at += 160)
        w.write(sound.data() + at, 160);
    w.write(sound.data() + 7680, sound.size() - 7680);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(bytesOf(folder / "again.wav"), b);
}

TEST(AudioFiles, G729WavWriterWithoutFileWritesNothing)
{
    audio::G729WavWriter w;
    EXPECT_FALSE(w.create("/nonexistent-folder/x.wav"));
    const auto sound = testSound(1600);
    audio::G729WavWriter::callback(&w, sound.data(), 3200);  // no crash, nothing written
    EXPECT_EQ(w.dataSize(), 0u);
    EXPECT_FALSE(w.close());
}

TEST(AudioFiles, Mp3BlocksOfAnySizeGiveTheSameStream)
{
    Folder folder;
    const auto sound = testSound(8000 * 10);
    const size_t blockSizes[] = {160, 8000 * 10, 13 * 576 + 7, 40};
    std::vector<uint8_t> first;
    for (size_t block : blockSizes) {
        const std::string path = folder / "call.mp3";
        audio::Mp3Writer w;
        ASSERT_EQ(w.open(path), audio::Mp3Writer::kOk);
        EXPECT_EQ(w.chunkSamples(), 576);
        for (size_t at = 0; at < sound.size(); at += block)
            audio::Mp3Writer::callback(&w, sound.data() + at,
                                       static_cast<int32_t>(2 * std::min(block, sound.size() - at)));
        ASSERT_TRUE(w.close());
        const auto b = bytesOf(path);
        if (first.empty()) {
            first = b;
            continue;
        }
        EXPECT_EQ(b, first) << "blocks of " << block;
    }
    // 16 kbit/s for 10 s, and the information frame first: after the header and the side
    // information, frame and byte counts and the encoder's delay and padding.
    EXPECT_NEAR(static_cast<double>(first.size()), 20000, 1200);
    ASSERT_GT(first.size(), 200u);
    EXPECT_EQ(std::string(first.begin() + 13, first.begin() + 17), "Info");
    EXPECT_EQ(std::string(first.begin() + 29, first.begin() + 33), "LAME");
    const uint32_t frames =
        static_cast<uint32_t>(first[21] << 24 | first[22] << 16 | first[23] << 8 | first[24]);
    EXPECT_EQ(frames * 144 + 144, first.size());

    // Every sample is there: the decoder, told the delay and padding, gives back exactly 10 s.
    const std::string path = folder / "call.mp3", decoded = folder / "decoded.wav";
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
    }
    ASSERT_EQ(voxtest::run({"lame", "--quiet", "--decode", path, decoded}, folder / "lame.log"), 0)
        << voxtest::readText(folder / "lame.log");
    std::vector<int16_t> back;
    ASSERT_TRUE(audiodev::readWav(decoded, back));
    EXPECT_EQ(back.size(), sound.size());
    EXPECT_GT(voxtest::bestCorrelation(sound, back, 2000), 0.6);
}

TEST(AudioFiles, Mp3OpenFailsOnAFolderItCannotWrite)
{
    audio::Mp3Writer w;
    EXPECT_EQ(w.open("/nonexistent-folder/x.mp3"), audio::Mp3Writer::kOpenFile);
    EXPECT_FALSE(w.isOpen());
    const auto sound = testSound(1600);
    audio::Mp3Writer::callback(&w, sound.data(), 3200);
    EXPECT_FALSE(w.close());
}

}  // namespace
