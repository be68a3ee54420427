// MPEG-4 and H.263 files end to end: ffmpeg's mpeg4 in an MP4 (with AAC) and h263 in a 3GP (with
// AMR-NB) play through the player interface on the manual clock into a memory window at the
// pictures' own size. Every picture ffprobe lists reaches the renderer, in order, with its time
// stamp and on time on the clock; the planes handed to the picture conversion are within the PSNR
// bounds of libavcodec's decode of the file; and the window is given each of them in the engine's
// colours.
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "media/vidora/System/Output/TmxVideoDevice.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/TmxFrameReference.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

struct Kept
{
    int32_t timestamp;  // the packet's, ms
    uint32_t clockMs;   // the manual clock when it was drawn
    std::vector<uint8_t> planes;
};

// The shipped renderer and video device, keeping a copy of every picture on its way into the
// conversion; a picture drawn again (the device was full) is kept once.
class KeepingRenderer : public TmxVideoRenderer
{
public:
    KeepingRenderer(TmxNotify* engine, TmxVideoDevice* device) : TmxVideoRenderer(engine, device) {}
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<Kept>& Pictures()
    {
        static std::vector<Kept> pictures;
        return pictures;
    }
    static TmxManualClock*& Clock()
    {
        static TmxManualClock* clock = nullptr;
        return clock;
    }
    static TmxVideoRenderer* Make(TmxNotify* engine, int32_t)
    {
        return new KeepingRenderer(engine, TmxCreateVideoDevice());
    }

protected:
    bool Draw(const TmxPlanes& planes, int width, int height, TmxPacket* packet) override
    {
        {
            std::lock_guard<std::mutex> guard(Lock());
            const int32_t time = packet ? packet->GetTimestamp() : -1;
            if (Pictures().empty() || Pictures().back().timestamp != time) {
                Kept k{time, Clock()->NowMs(), {}};
                const size_t luma = size_t(width) * size_t(height);
                k.planes.assign(planes.y, planes.y + luma);
                k.planes.insert(k.planes.end(), planes.u, planes.u + luma / 4);
                k.planes.insert(k.planes.end(), planes.v, planes.v + luma / 4);
                Pictures().push_back(std::move(k));
            }
        }
        return TmxVideoRenderer::Draw(planes, width, height, packet);
    }
};

struct Clip
{
    const char* name;
    const char* codec;  // ffmpeg's encoder
    const char* size;
    int width, height;
    int rate;
    const char* format;
    int32_t videoCodec;
};

class Mpeg4Play : public ::testing::TestWithParam<Clip>
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> guard(KeepingRenderer::Lock());
            KeepingRenderer::Pictures().clear();
            KeepingRenderer::Clock() = &rig.clock;
        }
        TmxSetVideoRendererFactory(&KeepingRenderer::Make);
        player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        handle = window.handle();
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
        TmxSetVideoRendererFactory(nullptr);
    }

    Rig rig;
    videowindow::OffscreenWindow window{400, 300};
    int32_t handle = 0;
    Recorder codes;
    TmxConfig config{};
    TmxMediaPlayer* player = nullptr;
};

// The presentation times ffprobe lists for the file's video frames, in whole ms.
std::vector<int32_t> ProbedTimes(const QString& path, std::string* error)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of",
                            "csv=p=0", path});
    std::vector<int32_t> times;
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        *error = probe.readAllStandardError().toStdString();
        return times;
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            times.push_back(int32_t(std::floor(line.trimmed().toDouble() * 1000.0 + 1e-6)));
    }
    return times;
}

}  // namespace

TEST_P(Mpeg4Play, EveryPictureArrivesOnTimeAsLibavcodecDecodesIt)
{
    const Clip c = GetParam();
    std::string error;
    const QString clip = rig.folder.FilePath(QString("clip.") + c.format);
    QStringList args{"-f", "lavfi", "-i",
                     QString("testsrc2=size=%1:rate=%2:duration=3").arg(c.size).arg(c.rate)};
    if (QString(c.format) == "3gp") {
        QByteArray pcm;
        const QString amr = rig.folder.FilePath("tone.amr");
        ASSERT_TRUE(tmxengine::MakeAmr(amr, 150, &pcm));
        args << "-i" << amr << "-map"
             << "0:v"
             << "-map"
             << "1:a"
             << "-c:a"
             << "copy"
             << "-shortest";
    } else {
        args << "-f"
             << "lavfi"
             << "-i"
             << "sine=frequency=440:sample_rate=44100:duration=3"
             << "-c:a"
             << "aac"
             << "-b:a"
             << "64k"
             << "-bf"
             << "0";
    }
    args << "-c:v" << c.codec << "-g"
         << "12"
         << "-fflags"
         << "+bitexact"
         << "-f" << c.format << clip;
    tmxmedia::Ffmpeg(args, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<int32_t> times = ProbedTimes(clip, &error);
    ASSERT_TRUE(error.empty()) << error;
    const QByteArray reference =
        tmxmedia::Ffmpeg({"-i", clip, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, &error);
    ASSERT_TRUE(error.empty()) << error;
    const size_t frame = size_t(c.width * c.height * 3 / 2), luma = size_t(c.width * c.height);
    ASSERT_EQ(size_t(reference.size()) / frame, times.size());
    ASSERT_GE(times.size(), size_t(2 * c.rate));

    ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + clip).toUtf8().constData()), 0);
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }))
        << ::testing::PrintToString(codes.Codes());
    EXPECT_FALSE(codes.Has(kTmxUserError));
    TmxMediaInfo media{};
    ASSERT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
    EXPECT_EQ(media.videoCodec, c.videoCodec);
    EXPECT_EQ(media.width, c.width);
    EXPECT_EQ(media.height, c.height);
    ASSERT_EQ(TmxMediaPlayer_Stop(player), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserClosed); }));

    std::lock_guard<std::mutex> guard(KeepingRenderer::Lock());
    const std::vector<Kept>& kept = KeepingRenderer::Pictures();
    ASSERT_EQ(kept.size(), times.size());
    // Each is drawn when the playback clock reaches its time stamp, on the engine's render ticks:
    // how late each one comes varies by less than the renderer's bound for late pictures (100 ms),
    // over the whole file.
    int64_t earliest = INT64_MAX, latest = INT64_MIN;
    for (size_t f = 0; f < kept.size(); ++f) {
        const int64_t late =
            int64_t(kept[f].clockMs) - int64_t(kept[0].clockMs) - (kept[f].timestamp - kept[0].timestamp);
        earliest = std::min(earliest, late);
        latest = std::max(latest, late);
    }
    EXPECT_LE(latest - earliest, 100);
    std::vector<uint32_t> converted;
    std::vector<uint8_t> rgb;
    for (size_t f = 0; f < kept.size(); ++f) {
        SCOPED_TRACE("picture " + std::to_string(f));
        EXPECT_EQ(kept[f].timestamp, times[f]);
        ASSERT_EQ(kept[f].planes.size(), frame);
        const auto* ref = reinterpret_cast<const uint8_t*>(reference.constData()) + f * frame;
        const double y = m4vtest::Psnr(kept[f].planes.data(), ref, luma);
        const double u = m4vtest::Psnr(kept[f].planes.data() + luma, ref + luma, luma / 4);
        const double v = m4vtest::Psnr(kept[f].planes.data() + luma * 5 / 4, ref + luma * 5 / 4, luma / 4);
        EXPECT_GE(std::min({y, u, v}), 50.0) << "Y " << y << " U " << u << " V " << v;
        converted.push_back(tmxmedia::ConvertedPicture(kept[f].planes.data(), c.width, c.height, &rgb));
    }
    // The window was given every picture, converted at 1:1.
    EXPECT_EQ(window.Crcs(), converted);
    int width = 0, height = 0;
    EXPECT_EQ(window.LastFrame(&width, &height), rgb);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mpeg4Play,
    ::testing::Values(Clip{"mpeg4_mp4", "mpeg4", "352x288", 352, 288, 25, "mp4", int32_t(kTmxVideoMpeg4)},
                      Clip{"h263_3gp", "h263", "176x144", 176, 144, 15, "3gp", int32_t(kTmxVideoH263)}),
    [](const ::testing::TestParamInfo<Clip>& p) { return std::string(p.param.name); });
