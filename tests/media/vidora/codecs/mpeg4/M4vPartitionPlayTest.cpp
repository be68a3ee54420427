// Data-partitioned MPEG-4 in an MP4 file end to end: ffmpeg's file plays through the player
// interface on the manual clock into a memory window registered for the player's handle, which
// keeps every frame with the clock time it arrived at. Every frame ffprobe lists arrives, at its
// time stamp, in order, and each is libavcodec's decoding of the file within the PSNR bounds once
// both are put through the engine's colour arithmetic. The same file with texture bytes flipped
// every 10 frames plays to the end with the same number of frames, none of another size.
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "platform/videowindow/VideoWindow.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"
#include "tests/media/vidora/imgconvert/ColourFormula.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <mutex>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

constexpr int kWidth = 176, kHeight = 144;

// A window of the video windows that keeps every frame drawn into it.
class KeepingWindow : public videowindow::Sink
{
public:
    struct Frame
    {
        int width = 0, height = 0;
        uint32_t clockMs = 0;
        std::vector<uint8_t> pixels;  // width x 4 bytes a row
    };

    KeepingWindow(videowindow::Handle handle, const TmxManualClock* clock) : m_handle(handle), m_clock(clock)
    {
        videowindow::Register(handle, this);
    }
    ~KeepingWindow() override { videowindow::Remove(this); }

    bool Has(videowindow::Handle window) override { return window == m_handle; }
    bool Draw(videowindow::Handle window, const videowindow::Frame& frame, int, int) override
    {
        if (window != m_handle || !frame.pixels)
            return false;
        Frame kept;
        kept.width = frame.width;
        kept.height = frame.height;
        kept.clockMs = m_clock->NowMs();
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t* row = frame.pixels + static_cast<size_t>(y) * frame.stride;
            kept.pixels.insert(kept.pixels.end(), row, row + 4 * frame.width);
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_frames.push_back(std::move(kept));
        return true;
    }
    std::vector<Frame> Frames() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_frames;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_frames.size();
    }

private:
    videowindow::Handle m_handle;
    const TmxManualClock* m_clock;
    mutable std::mutex m_lock;
    std::vector<Frame> m_frames;
};

// ffprobe's time stamps of the video frames, in milliseconds.
std::vector<int> FrameTimes(const QString& path, std::string* error)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "frame=pts_time", "-of",
                            "csv=p=0", path});
    std::vector<int> times;
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        *error = "ffprobe failed: " + probe.readAllStandardError().toStdString();
        return times;
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            times.push_back(int(std::lround(line.trimmed().toDouble() * 1000)));
    }
    return times;
}

// libavcodec's pictures of the file in the engine's 32-bit layout (blue, green, red, unused).
std::vector<std::vector<uint8_t>> ReferencePictures(const QString& path, std::string* error)
{
    const QByteArray raw =
        tmxmedia::Ffmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, error);
    std::vector<std::vector<uint8_t>> out;
    const int size = kWidth * kHeight * 3 / 2;
    for (int at = 0; at + size <= raw.size(); at += size) {
        const auto* y = reinterpret_cast<const uint8_t*>(raw.constData()) + at;
        const std::vector<uint32_t> words =
            imgref::Rgb32Picture(y, y + kWidth * kHeight, y + kWidth * kHeight * 5 / 4, kWidth, kHeight);
        std::vector<uint8_t> bytes(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i)
            for (int b = 0; b < 4; ++b)
                bytes[4 * i + b] = uint8_t(words[i] >> (8 * b));
        out.push_back(std::move(bytes));
    }
    return out;
}

// The PSNR of colour channel c (0 blue, 1 green, 2 red) of two 32-bit pictures.
double ChannelPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int c)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(c); i < a.size() && i < b.size(); i += 4, ++n)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

class PartitionPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<KeepingWindow>(handle, &rig.clock);
        player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        config = tmxengine::PlayConfig();
        config.window = &handle;
        ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
    }
    void TearDown() override
    {
        if (player) {
            if (TmxMediaPlayer_Stop(player) == 0)
                rig.RunUntil([&] { return codes.Has(kTmxUserClosed); });
            EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
        }
        window.reset();
    }

    // Plays `path` to the end. The pictures are drawn by the engine's timer ticks, which run when
    // the clock moves; each step of the clock waits (up to a while) for every frame due `slackMs`
    // ago to have arrived, so a loaded machine slows the clock down instead of making frames late.
    void PlayToTheEnd(const QString& path, const std::vector<int>& times, int slackMs)
    {
        ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + path).toStdString().c_str()), 0);
        ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
        ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
        ASSERT_TRUE(rig.RunUntil([&] { return window->Count() > 0 || codes.Has(kTmxUserError); }));
        ASSERT_GT(window->Count(), 0u) << ::testing::PrintToString(codes.Codes());
        const uint32_t start = window->Frames()[0].clockMs - uint32_t(times[0]);
        while (!codes.Has(kTmxUserComplete) && !codes.Has(kTmxUserError)) {
            const int now = int(rig.clock.NowMs() - start);
            const size_t due =
                size_t(std::count_if(times.begin(), times.end(), [&](int t) { return t + slackMs <= now; }));
            mireltest::WaitFor([&] { return window->Count() >= due; }, 500);
            rig.server->AdvanceMs(5);
            ASSERT_LT(now, times.back() + 60000) << "the player does not come to the end";
        }
        EXPECT_FALSE(codes.Has(kTmxUserError));
        startMs = start;
    }

    Rig rig;
    Recorder codes;
    videowindow::Handle handle = 0x4D345650;
    std::unique_ptr<KeepingWindow> window;
    TmxConfig config{};
    TmxMediaPlayer* player = nullptr;
    uint32_t startMs = 0;
};

QString MakeClip(const Rig& rig, std::string* error)
{
    const QString clip = rig.folder.FilePath("parts.mp4");
    tmxmedia::Ffmpeg({"-f",
                      "lavfi",
                      "-i",
                      QString("testsrc2=size=%1x%2:rate=25:duration=4").arg(kWidth).arg(kHeight),
                      "-c:v",
                      "mpeg4",
                      "-bf",
                      "0",
                      "-g",
                      "25",
                      "-q:v",
                      "3",
                      "-data_partitioning",
                      "1",
                      "-ps",
                      "300",
                      "-fflags",
                      "+bitexact",
                      "-map_metadata",
                      "-1",
                      "-f",
                      "mp4",
                      clip},
                     error);
    return clip;
}

TEST_F(PartitionPlay, EveryFrameArrivesAtItsTimeWithinTheBounds)
{
    std::string error;
    const QString clip = MakeClip(rig, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int> times = FrameTimes(clip, &error);
    ASSERT_TRUE(error.empty()) << error;
    const auto reference = ReferencePictures(clip, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(reference.size(), times.size());
    ASSERT_EQ(times.size(), 100u);

    constexpr int kSlack = 40;  // one frame period
    PlayToTheEnd(clip, times, kSlack);
    const auto frames = window->Frames();
    ASSERT_EQ(frames.size(), times.size());
    double sum = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(frames[f].width, kWidth);
        ASSERT_EQ(frames[f].height, kHeight);
        const int at = int(frames[f].clockMs - startMs);
        EXPECT_GE(at, times[f]) << "frame " << f << " is early";
        EXPECT_LE(at, times[f] + kSlack + 5) << "frame " << f << " is late";
        double least = 99;
        for (int c = 0; c < 3; ++c)
            least = std::min(least, ChannelPsnr(frames[f].pixels, reference[f], c));
        EXPECT_GE(least, 50.0) << "frame " << f;
        sum += ChannelPsnr(frames[f].pixels, reference[f], 1);
    }
    EXPECT_GE(sum / double(frames.size()), 55.0);
}

TEST_F(PartitionPlay, DamagedTexturePlaysToTheEndWithEveryFrame)
{
    std::string error;
    const QString clip = MakeClip(rig, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int> times = FrameTimes(clip, &error);
    ASSERT_TRUE(error.empty()) << error;
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<uint8_t> bytes = m4vtest::Bytes(file.readAll());
    file.close();
    // Every 10th picture: a byte three quarters into the picture's data, in its last packet's
    // texture, flipped.
    std::vector<size_t> vops;
    for (size_t at = m4vtest::FindStartCode(bytes, 0xB6); at < bytes.size();
         at = m4vtest::FindStartCode(bytes, 0xB6, at + 4))
        vops.push_back(at);
    ASSERT_EQ(vops.size(), times.size());
    int flipped = 0;
    for (size_t k = 5; k + 1 < vops.size(); k += 10) {
        size_t at = vops[k] + (vops[k + 1] - vops[k]) * 3 / 4;
        while (bytes[at] == 0 || bytes[at] == 0xFF)
            ++at;
        bytes[at] ^= 0xFF;
        ++flipped;
    }
    ASSERT_GE(flipped, 9);
    const QString damaged = rig.folder.FilePath("damaged.mp4");
    ASSERT_TRUE(tmxengine::WriteFile(
        damaged, QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()))));

    const auto intact = ReferencePictures(clip, &error);
    ASSERT_TRUE(error.empty()) << error;

    PlayToTheEnd(damaged, times, 40);
    const auto frames = window->Frames();
    EXPECT_EQ(frames.size(), times.size());
    size_t concealed = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(frames[f].width, kWidth) << "frame " << f;
        EXPECT_EQ(frames[f].height, kHeight) << "frame " << f;
        concealed += f < intact.size() && ChannelPsnr(frames[f].pixels, intact[f], 1) < 50.0;
    }
    // The damage shows (and the pictures after a damaged one until the next key frame with it).
    EXPECT_GE(concealed, size_t(flipped));
}

}  // namespace
