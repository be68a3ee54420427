// Sound files of the audio library over the real engine and the file-backed sound device: a call
// between two channels recorded to MP3 (read by ffprobe and decoded by lame) and, with
// "RecordFormat" 18, to a G.729 WAV file (decoded by ffmpeg), each following the speech that was
// sent; the ring sound in the speaker file and ended by the call's first packet; the loop test
// that plays the microphone on the speaker.
#include "platform/audiodev/WavFile.h"
#include "tests/common/TestSupport.h"
#include "tests/media/audio/AudioTestSupport.h"
#include "tests/media/video/VideoTestSupport.h"
#include "tests/platform/voxcore/PeerPrograms.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using audiotest::LibraryCopy;
using mireltest::WaitFor;

struct Workspace
{
    fs::path dir = fs::temp_directory_path() / ("audiofiles-e2e-" + std::to_string(::getpid()));
    Workspace() { fs::create_directories(dir); }
    ~Workspace() { fs::remove_all(dir); }
    std::string operator/(const char* name) const { return (dir / name).string(); }
};

// Spoken words as 8 kHz mono 16-bit WAV at `path`; false when a tool failed.
bool makeSpeech(const Workspace& w, const std::string& path)
{
    const std::string raw = w / "speech-raw.wav";
    return voxtest::run(
               {"espeak-ng", "-w", raw, "Nine quiet ships sailed past the old grey lighthouse at dawn"},
               w / "espeak.log") == 0 &&
           voxtest::run({"sox", raw, "-r", "8000", "-c", "1", "-b", "16", path}, w / "sox.log") == 0;
}

// The share of the sound's energy at `hz` (Goertzel over the whole sound).
double toneShare(const std::vector<int16_t>& s, double hz)
{
    const double k = 2 * std::cos(2 * M_PI * hz / 8000.0);
    double a = 0, b = 0, energy = 0;
    for (int16_t x : s) {
        const double v = x + k * a - b;
        b = a;
        a = v;
        energy += static_cast<double>(x) * x;
    }
    const double power = a * a + b * b - k * a * b;
    return energy > 0 ? 2 * power / (energy * static_cast<double>(s.size())) : 0;
}

struct RecordCase
{
    const char* name;
    bool g729;
};

class CallRecording : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(CallRecording, TenSecondCallFollowsTheSpeech)
{
    const RecordCase c = GetParam();
    Workspace w;
    const std::string speechPath = w / "speech.wav";
    ASSERT_TRUE(makeSpeech(w, speechPath));
    std::vector<int16_t> speech;
    ASSERT_TRUE(audiodev::readWav(speechPath, speech));
    setenv("MIREL_AUDIO_DEVICE", ("file:" + speechPath + "," + (w / "heard.wav")).c_str(), 1);

    LibraryCopy lib("libaudio.so", c.g729 ? "[REGISTER]\nRecordFormat=18\n" : "");
    ASSERT_TRUE(lib.loaded);
    ASSERT_EQ(lib.init(), MMA_OK);
    MMAPortRequest pa{"127.0.0.1", videotest::FreePortPair(), 100},
        pb{"127.0.0.1", videotest::FreePortPair(), 100};
    ASSERT_EQ(lib.api.PreOpen(nullptr, &pa), MMA_OK);
    ASSERT_EQ(lib.api.PreOpen(nullptr, &pb), MMA_OK);
    MMAOpenParams a{}, b{};
    mma_loopback_params(&a, 0, "PCMU", nullptr, pa.port, pb.port);
    mma_loopback_params(&b, 0, "PCMU", nullptr, pb.port, pa.port);
    MMAHandle ha = nullptr, hb = nullptr;
    ASSERT_EQ(lib.api.Open(&ha, &a), MMA_OK);
    ASSERT_EQ(lib.api.Open(&hb, &b), MMA_OK);
    ASSERT_EQ(lib.api.Stop(hb, MMA_SEND), MMA_OK);
    // B's recording: what it hears of A (its own side is silent).
    const std::string path = c.g729 ? w / "call.wav" : w / "call.MP3";
    if (c.g729) {
        ASSERT_EQ(lib.api.RecordWavfileStart(hb, path.c_str(), MMA_RECORD_BOTH), MMA_OK);
    } else {
        MMARecordRequest r{path.c_str(), MMA_RECORD_BOTH};
        ASSERT_EQ(lib.api.RecordStart(hb, &r), MMA_OK);
    }
    std::this_thread::sleep_for(std::chrono::seconds(10));
    ASSERT_EQ(c.g729 ? lib.api.RecordWavfileStop(hb) : lib.api.RecordStop(hb), MMA_OK);
    EXPECT_EQ(lib.api.Close(ha), MMA_OK);
    EXPECT_EQ(lib.api.Close(hb), MMA_OK);

    const std::string info = w / "probe.txt";
    ASSERT_EQ(voxtest::run({"ffprobe", "-v", "error", "-show_entries",
                            "stream=codec_name,sample_rate,channels,bit_rate", "-of",
                            "default=noprint_wrappers=1", path},
                           info),
              0)
        << voxtest::readText(info);
    const std::string probe = voxtest::readText(info);
    EXPECT_NE(probe.find(c.g729 ? "codec_name=g729" : "codec_name=mp3"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=8000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=1"), std::string::npos) << probe;
    const std::string decoded = w / "decoded.wav";
    if (c.g729) {
        EXPECT_NE(probe.find("bit_rate=8000"), std::string::npos) << probe;
        ASSERT_EQ(voxtest::run({"ffmpeg", "-v", "error", "-y", "-i", path, decoded}, w / "ffmpeg.log"), 0)
            << voxtest::readText(w / "ffmpeg.log");
    } else {
        EXPECT_NE(probe.find("bit_rate=16000"), std::string::npos) << probe;
        // The encoder's information tag fills the first frame.
        const std::string head = voxtest::readText(path).substr(0, 400);
        EXPECT_NE(head.find("Info"), std::string::npos);
        EXPECT_NE(head.find("LAME"), std::string::npos);
        ASSERT_EQ(voxtest::run({"lame", "--quiet", "--decode", path, decoded}, w / "lame.log"), 0)
            << voxtest::readText(w / "lame.log");
    }
    std::vector<int16_t> back;
    ASSERT_TRUE(audiodev::readWav(decoded, back));
    EXPECT_NEAR(static_cast<double>(back.size()) / 8000, 10, 1.5);
    EXPECT_GT(voxtest::bestCorrelation(speech, back, 8000), 0.3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Files, CallRecording,
                         ::testing::Values(RecordCase{"Mp3", false}, RecordCase{"G729Wav", true}),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(AudioFilesEndToEnd, RingSoundPlaysAndTheFirstPacketEndsIt)
{
    Workspace w;
    const std::string ring = w / "ring.wav", heard = w / "heard.wav";
    {
        audiodev::WavWriter writer;
        ASSERT_TRUE(writer.open(ring));
        const auto tone = voxtest::tone(1000, 4000, 8000);
        ASSERT_TRUE(writer.write(tone.data(), tone.size()));
        ASSERT_TRUE(writer.close());
    }
    setenv("MIREL_AUDIO_DEVICE", ("file:," + heard).c_str(), 1);
    {
        // The ring sound reaches the speaker, repeated, until it is stopped.
        LibraryCopy lib("libaudio.so");
        ASSERT_EQ(lib.init(), MMA_OK);
        int32_t handle = 0, playing = 0;
        MMAPlayFileParams play{0, ring.c_str(), 2};
        ASSERT_EQ(lib.api.PlayFile(&handle, &play), MMA_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(lib.api.PlayWavfileIsPlaying(handle, &playing), MMA_OK);
        EXPECT_EQ(playing, 1);  // past its end, repeated
        // A WAV file played once has finished after its half second.
        int32_t prompt = 0;
        ASSERT_EQ(lib.api.PlayWavfileStart(ring.c_str(), &prompt), MMA_OK);
        EXPECT_TRUE(WaitFor(
            [&] { return lib.api.PlayWavfileIsPlaying(prompt, &playing) == MMA_OK && playing == 0; }, 10000));
        EXPECT_EQ(lib.api.PlayWavfileStop(prompt), MMA_OK);
        lib.api.Exit();
        lib.initialised = false;
    }
    std::vector<int16_t> out;
    ASSERT_TRUE(audiodev::readWav(heard, out));
    ASSERT_GT(out.size(), 8000u);
    EXPECT_GT(toneShare(out, 1000), 0.5);

    // The first packet of a call ends it.
    LibraryCopy lib("libaudio.so");
    ASSERT_EQ(lib.init(), MMA_OK);
    int32_t handle = 0, playing = 0;
    MMAPlayFileParams play{0, ring.c_str(), 2};
    ASSERT_EQ(lib.api.PlayFile(&handle, &play), MMA_OK);
    const uint16_t pa = videotest::FreePortPair(), pb = videotest::FreePortPair();
    MMAOpenParams a{}, b{};
    mma_loopback_params(&a, 8, "PCMA", nullptr, pa, pb);
    mma_loopback_params(&b, 8, "PCMA", nullptr, pb, pa);
    MMAHandle ha = nullptr, hb = nullptr;
    ASSERT_EQ(lib.api.Open(&ha, &a), MMA_OK);
    ASSERT_EQ(lib.api.PlayWavfileIsPlaying(handle, &playing), MMA_OK);
    EXPECT_EQ(playing, 1);  // no packet yet: A's peer is not there
    ASSERT_EQ(lib.api.Open(&hb, &b), MMA_OK);
    EXPECT_TRUE(WaitFor(
        [&] { return lib.api.PlayWavfileIsPlaying(handle, &playing) == MMA_OK && playing == 0; }, 20000));
    EXPECT_EQ(lib.api.PlayFile(&handle, nullptr), MMA_OK);
    EXPECT_EQ(lib.api.Close(ha), MMA_OK);
    EXPECT_EQ(lib.api.Close(hb), MMA_OK);
}

TEST(AudioFilesEndToEnd, LoopTestPlaysTheMicrophone)
{
    Workspace w;
    const std::string speechPath = w / "speech.wav", heard = w / "heard.wav";
    ASSERT_TRUE(makeSpeech(w, speechPath));
    std::vector<int16_t> speech;
    ASSERT_TRUE(audiodev::readWav(speechPath, speech));
    setenv("MIREL_AUDIO_DEVICE", ("file:" + speechPath + "," + heard).c_str(), 1);
    {
        LibraryCopy lib("libaudio.so");
        ASSERT_EQ(lib.init(), MMA_OK);
        MMAOpenParams p{};
        ASSERT_EQ(lib.api.LoopStart(&p), MMA_OK);
        EXPECT_EQ(lib.api.LoopStart(&p), MMA_BAD_PARAM);
        std::this_thread::sleep_for(std::chrono::milliseconds(speech.size() / 8 + 500));
        ASSERT_EQ(lib.api.LoopStop(), MMA_OK);
        lib.api.Exit();
        lib.initialised = false;
    }
    std::vector<int16_t> out;
    ASSERT_TRUE(audiodev::readWav(heard, out));
    // The engine's loop copies the microphone to the speaker; the loop's channel, which sends to
    // itself, adds a later copy through its codec.
    EXPECT_GT(voxtest::bestCorrelation(speech, out, 8000), 0.5);
}

}  // namespace
