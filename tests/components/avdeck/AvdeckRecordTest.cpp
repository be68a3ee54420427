// Recordings made as the session controller makes them (Prepare, Start, Stop, Release) from the
// synthetic microphone (a 440 Hz sine), checked with ffprobe and ffmpeg: ".amr" decodes to the sine,
// ".aac" and an audio-only ".mp4" carry what the players and other programs expect.
#include "components/avdeck/MediaFileContainer.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaRecorder.h"
#include "components/avdeck/mp4.h"
#include "tests/components/avdeck/AvdeckTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using avdecktest::Output;
using avdecktest::ReadBytes;
using avdecktest::TempDir;

using avdecktest::Reports;

class AvdeckRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("MIREL_AUDIO_DEVICE", "sine:440:8000", 1); }
    void TearDown() override { unsetenv("MIREL_AUDIO_DEVICE"); }

    // Records `ms` of the microphone into `path` with `codec`; the recorder's Prepare result.
    int Record(const std::string& path, int codec, int ms)
    {
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SetOutFilePath(path);
        recorder.SetAudioEncoder(codec);
        recorder.SignalRecordStatus.connect(&reports, &Reports::OnStatus);
        recorder.SignalRecordComplete.connect(&reports, &Reports::OnComplete);
        const int rc = recorder.Prepare();
        if (rc == 0) {
            recorder.Start();
            // The length of the recording, not a wait for a result.
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        recorder.Stop();
        recorder.Release();
        return rc;
    }

    TempDir dir;
    Reports reports;
};

TEST_F(AvdeckRecordTest, ThreeSecondsOfAmrDecodeToTheSine)
{
    const std::string path = dir.File("voice.amr");
    ASSERT_EQ(Record(path, AVDECK::kCodecAmr, 3000), 0);

    ASSERT_EQ(reports.statuses.size(), 1u);
    EXPECT_EQ(reports.statuses[0], path + " 1 0 1");
    ASSERT_EQ(reports.completes.size(), 1u);
    EXPECT_EQ(reports.completes[0], path + " 1");

    // 32 bytes per 20 ms after the magic, and the reported time says how many frames there are.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "#!AMR\n", 6));
    EXPECT_EQ(bytes.size(), 6u + size_t(reports.time / 20) * 32);
    EXPECT_NEAR(reports.time, 3000, 40);

    EXPECT_EQ(
        Output("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of default=nw=1 '" +
               path + "'"),
        "codec_name=amr_nb\nsample_rate=8000\nchannels=1\n");
    const std::string raw = dir.File("voice.raw");
    Output("ffmpeg -v error -y -i '" + path + "' -f s16le -ac 1 -ar 8000 '" + raw + "'");
    const std::vector<int16_t> decoded = avdecktest::AsSamples(ReadBytes(raw));
    EXPECT_EQ(decoded.size(), size_t(reports.time / 20) * 160);
    double amplitude = 0;
    EXPECT_GT(avdecktest::SineSnr(decoded, 440.0, 800, &amplitude), 10.0);
    EXPECT_NEAR(amplitude, 8000.0, 2500.0);
}

TEST_F(AvdeckRecordTest, AacFileIsAdtsAacLowComplexity)
{
    const std::string path = dir.File("voice.aac");
    ASSERT_EQ(Record(path, AVDECK::kCodecAac, 3000), 0);
    ASSERT_EQ(reports.completes.size(), 1u);
    EXPECT_EQ(Output("ffprobe -v error -show_entries stream=codec_name,profile,sample_rate,channels -of "
                     "default=nw=1 '" +
                     path + "'"),
              "codec_name=aac\nprofile=LC\nsample_rate=8000\nchannels=1\n");
    // 128 ms per frame; the encoder's held frames are drained into the file.
    const std::string packets = Output(
        "ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" + path + "'");
    EXPECT_EQ(std::atoi(packets.c_str()) * 128, reports.time);
    EXPECT_NEAR(reports.time, 3000, 300);
    const std::string raw = dir.File("voice.raw");
    Output("ffmpeg -v error -y -i '" + path + "' -f s16le -ac 1 -ar 8000 '" + raw + "'");
    // 8 kbit/s AAC keeps the tone, with more noise than AMR at 12.2 kbit/s.
    EXPECT_GT(avdecktest::SineSnr(avdecktest::AsSamples(ReadBytes(raw)), 440.0, 2048), 6.0);
}

// The DecoderConfigDescriptor fields of the first esds box: buffer size, maximum, average.
bool EsdsRates(const std::vector<uint8_t>& file, uint32_t* buffer, uint32_t* maximum, uint32_t* average)
{
    for (size_t i = 0; i + 40 < file.size(); ++i) {
        if (std::memcmp(&file[i], "esds", 4) != 0)
            continue;
        for (size_t j = i + 8; j + 20 < file.size() && j < i + 40; ++j) {
            if (file[j] != 0x04)
                continue;
            size_t k = j + 1;  // the descriptor length: up to four bytes, high bit "more"
            while (k < j + 4 && (file[k] & 0x80))
                ++k;
            if (file[k + 1] == 0x40) {
                const uint8_t* d = &file[k + 1];
                *buffer = (d[2] << 16) | (d[3] << 8) | d[4];
                *maximum = (uint32_t(d[5]) << 24) | (d[6] << 16) | (d[7] << 8) | d[8];
                *average = (uint32_t(d[9]) << 24) | (d[10] << 16) | (d[11] << 8) | d[12];
                return true;
            }
        }
    }
    return false;
}

TEST_F(AvdeckRecordTest, AudioOnlyMp4StoresAudioFromTheFirstSample)
{
    const std::string path = dir.File("clip.mp4");
    // The recording replaces a longer file already at the path.
    std::ofstream(path, std::ios::binary) << std::string(4 << 20, '\xAB');
    ASSERT_EQ(Record(path, AVDECK::kCodecAac, 3000), 0);
    ASSERT_EQ(reports.statuses.size(), 1u);
    EXPECT_EQ(reports.statuses[0], path + " 1 0 2");
    ASSERT_EQ(reports.completes.size(), 1u);
    EXPECT_EQ(reports.completes[0], path + " 2");

    const std::string quoted = " '" + path + "'";
    EXPECT_EQ(Output("ffprobe -v error -show_entries format_tags=major_brand,minor_version -of default=nw=1" +
                     quoted),
              "TAG:major_brand=mp42\nTAG:minor_version=0\n");
    EXPECT_EQ(
        Output("ffprobe -v error -show_entries stream=codec_name,profile,sample_rate,channels,time_base,"
               "extradata -show_data -of default=nw=1" +
               quoted)
            .find("codec_name=aac\nprofile=LC\nsample_rate=8000\nchannels=1\ntime_base=1/8000\n"),
        0u);
    EXPECT_NE(Output("ffprobe -v error -show_streams -show_data" + quoted).find("1588"), std::string::npos);

    // Samples from time 0, 1024 ticks apart, and the bit rates computed from them.
    const std::string packets =
        Output("ffprobe -v error -show_entries packet=pts,duration,size -of csv=p=0" + quoted);
    std::vector<int> sizes;
    std::vector<int64_t> times;
    int64_t expected = 0;
    for (size_t at = 0; at < packets.size();) {
        const size_t end = packets.find('\n', at);
        long pts = 0, duration = 0, size = 0;
        ASSERT_EQ(sscanf(packets.c_str() + at, "%ld,%ld,%ld", &pts, &duration, &size), 3);
        EXPECT_EQ(pts, expected);
        EXPECT_EQ(duration, 1024);
        times.push_back(pts);
        sizes.push_back(static_cast<int>(size));
        expected += 1024;
        at = end == std::string::npos ? packets.size() : end + 1;
    }
    ASSERT_GT(sizes.size(), 15u);
    EXPECT_EQ(reports.time, int(expected * 1000 / 8000));
    const AVDECK::Mp4BitRates rates = AVDECK::mp4_bit_rates(sizes, times, expected, 8000);
    uint32_t buffer = 0, maximum = 0, average = 0;
    ASSERT_TRUE(EsdsRates(ReadBytes(path), &buffer, &maximum, &average));
    EXPECT_EQ(buffer, rates.bufferSize);
    EXPECT_EQ(maximum, rates.maxBitRate);
    EXPECT_EQ(average, rates.avgBitRate);
    EXPECT_GT(average, 0u);

    // Profile levels 0 (audio) and 0x15 (visual) in the object descriptor; no edit list.
    const std::vector<uint8_t> file = ReadBytes(path);
    const auto box = [&](const char* type) {
        for (size_t i = 4; i + 4 <= file.size(); ++i)
            if (std::memcmp(&file[i], type, 4) == 0)
                return i - 4;
        return std::string::npos;
    };
    const size_t iods = box("iods");
    ASSERT_NE(iods, std::string::npos);
    size_t k = iods + 13;  // the length after the header, version and flags and tag 0x10
    while (k < iods + 16 && (file[k] & 0x80))
        ++k;
    // then descriptor id and flags (2 bytes), OD and scene profiles, audio and visual profiles
    EXPECT_EQ(file[k + 5], 0x00);
    EXPECT_EQ(file[k + 6], 0x15);
    EXPECT_EQ(box("elst"), std::string::npos);

    // The top-level boxes fill the file exactly: nothing of the old file is left behind them.
    size_t end = 0;
    while (end + 8 <= file.size()) {
        const uint32_t size = (uint32_t(file[end]) << 24) | (uint32_t(file[end + 1]) << 16) |
                              (uint32_t(file[end + 2]) << 8) | file[end + 3];
        ASSERT_GE(size, 8u);
        end += size;
    }
    EXPECT_EQ(end, file.size());
}

TEST_F(AvdeckRecordTest, RefusedSettingsLeaveNoRecording)
{
    const struct
    {
        const char* name;
        int codec;
        int rc;
    } cases[] = {
        {"voice.wav", AVDECK::kCodecAmr, 1504},  // unsupported extension
        {"clip.MP4", AVDECK::kCodecAmr, 1504},   // AMR frames under an AAC description
        {"clip.3gp", AVDECK::kCodecPcm, 1504},
    };
    for (const auto& c : cases) {
        Reports local;
        AVDECK::CMediaRecorderImpl recorder;
        recorder.SetOutFilePath(dir.File(c.name));
        recorder.SetAudioEncoder(c.codec);
        recorder.SignalRecordComplete.connect(&local, &Reports::OnComplete);
        EXPECT_EQ(recorder.Prepare(), c.rc) << c.name;
        EXPECT_EQ(recorder.Start(), 0);
        EXPECT_EQ(recorder.Stop(), 0);
        EXPECT_EQ(recorder.Release(), 0);
        EXPECT_TRUE(local.completes.empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.File(c.name))) << c.name;
    }
    // Never prepared at all.
    AVDECK::CMediaRecorderImpl idle;
    EXPECT_EQ(idle.Stop(), 0);
    EXPECT_EQ(idle.Release(), 0);
}

TEST_F(AvdeckRecordTest, ExtensionsChooseTheFormatWithoutRegardToCase)
{
    const struct
    {
        const char* path;
        int format;
    } cases[] = {{"/a/b.pcm", 0}, {"/a/b.AMR", 1}, {"b.aac", 2},  {"b.M4a", 2},     {"/x.y/b.Mp4", 3},
                 {"b.3GP", 3},    {"b.h264", 4},   {"b.wav", -1}, {"/x.mp4/b", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(AVDECK::OutputFormatOfPath(c.path), c.format) << c.path;
}

TEST_F(AvdeckRecordTest, StopRightAfterStartStillCompletes)
{
    const std::string path = dir.File("short.pcm");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Record(path, AVDECK::kCodecPcm, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_EQ(reports.completes.size(), 1u);
    EXPECT_EQ(ReadBytes(path).size(), size_t(reports.time / 20) * 320);
}

// PortAudio on a machine without a sound device (as CI runs): the recording fails cleanly with 1516
// and the device list is empty.
TEST_F(AvdeckRecordTest, NoSoundDeviceFailsTheRecording)
{
    if (std::filesystem::exists("/dev/snd"))
        GTEST_SKIP() << "this machine has a sound device";
    setenv("MIREL_AUDIO_DEVICE", "portaudio", 1);
    const int rc = Record(dir.File("voice.amr"), AVDECK::kCodecAmr, 0);
    EXPECT_EQ(rc, 1516);
    EXPECT_TRUE(reports.completes.empty());
    AVDECK::CMediaCapsParam caps;
    EXPECT_EQ(AVDECK::CMediaAudioRecorder::GetDeviceList(&caps), 0);
    EXPECT_TRUE(caps.inputs.empty());
}

}  // namespace
