// An x264-made CIF MP4 played end to end through the player interface (file source, MP4 demuxer,
// H.264 decoder, video renderer and its converter, window device) into a registered memory window
// that keeps every frame, at the renderer sizes 352x288, 704x576 and 288x352 (turned). Every
// frame it receives is libswscale's conversion of ffmpeg's decode of one of the clip's pictures,
// in order and up to the last: within 3 levels at the picture's own size (also when turned, the
// reference turned on the test side), and close in PSNR when doubled.
#include "media/vidora/Interface/Engine/TmxEngineApi.h"
#include "platform/videowindow/VideoWindow.h"
#include "tests/media/vidora/Interface/Engine/TmxEngineRig.h"
#include "tests/media/vidora/imgconvert/SwsReference.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <mutex>
#include <string>
#include <vector>

using tmxengine::Recorder;
using tmxengine::Rig;

namespace {

constexpr int kW = 352;
constexpr int kH = 288;
constexpr int kFrames = 50;  // 5 s at 10 frames a second

// A memory window under a made-up handle that keeps a copy of every frame drawn into it.
class KeepingWindow : public videowindow::Sink
{
public:
    explicit KeepingWindow(videowindow::Handle handle) : m_handle(handle)
    {
        videowindow::Register(handle, this);
    }
    ~KeepingWindow() override { videowindow::Remove(this); }
    bool Has(videowindow::Handle window) override { return window == m_handle; }
    bool Draw(videowindow::Handle window, const videowindow::Frame& frame, int, int) override
    {
        if (window != m_handle)
            return false;
        std::vector<uint32_t> pixels(size_t(frame.width) * frame.height);
        for (int r = 0; r < frame.height; ++r)
            std::memcpy(&pixels[size_t(r) * frame.width], frame.pixels + size_t(r) * frame.stride,
                        frame.width * 4);
        std::lock_guard<std::mutex> guard(m_lock);
        m_frames.push_back({frame.width, frame.height, std::move(pixels)});
        return true;
    }
    struct Kept
    {
        int width, height;
        std::vector<uint32_t> pixels;
    };
    std::vector<Kept> Frames()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_frames;
    }

private:
    videowindow::Handle m_handle;
    std::mutex m_lock;
    std::vector<Kept> m_frames;
};

// The clip's pictures as ffmpeg decodes them, I420.
std::vector<QByteArray> Decoded(const QString& clip, std::string* error)
{
    const QByteArray raw =
        tmxmedia::Ffmpeg({"-i", clip, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, error);
    std::vector<QByteArray> pictures;
    for (int at = 0; at + kW * kH * 3 / 2 <= raw.size(); at += kW * kH * 3 / 2)
        pictures.push_back(raw.mid(at, kW * kH * 3 / 2));
    return pictures;
}

// swscale's picture at the renderer's size: its own size nearest, doubled bilinear, turned
// clockwise on the test side.
std::vector<uint32_t> Reference(const QByteArray& picture, int outW, int outH)
{
    const auto* y = reinterpret_cast<const uint8_t*>(picture.constData());
    const uint8_t* u = y + kW * kH;
    const uint8_t* v = u + kW * kH / 4;
    if (outW == 2 * kW)
        return imgref::SwsConvertBlockChroma(y, u, v, kW, kW, kH, outW, outH, SWS_BILINEAR);
    auto own = imgref::SwsConvert(y, u, v, kW, kW, kH, kW, kH, SWS_POINT);
    if (outW == kW)
        return own;
    std::vector<uint32_t> turned(own.size());
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
            turned[size_t(c) * kH + (kH - 1 - r)] = own[size_t(r) * kW + c];
    return turned;
}

class ConverterPlay : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(ConverterPlay, EveryFrameIsSwscalesConversionOfTheDecode)
{
    const int outW = GetParam().first, outH = GetParam().second;
    Rig rig;
    std::string error;
    const QString clip = rig.folder.FilePath("clip.mp4");
    tmxmedia::Ffmpeg(
        {"-f",   "lavfi",   "-i",         QString("testsrc2=size=%1x%2:rate=10:duration=5").arg(kW).arg(kH),
         "-f",   "lavfi",   "-i",         "sine=frequency=440:sample_rate=44100:duration=5",
         "-c:v", "libx264", "-profile:v", "baseline",
         "-g",   "10",      "-pix_fmt",   "yuv420p",
         "-c:a", "aac",     "-b:a",       "64k",
         "-f",   "mp4",     clip},
        &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<QByteArray> decoded = Decoded(clip, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(decoded.size(), size_t(kFrames));

    int32_t handle = -777001 - outW;
    KeepingWindow window(handle);
    Recorder codes;
    TmxMediaPlayer* player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
    ASSERT_NE(player, nullptr);
    TmxConfig config = tmxengine::PlayConfig();
    config.window = &handle;
    config.field[kTmxCfgOutWidth] = outW;
    config.field[kTmxCfgOutHeight] = outH;
    config.field[kTmxCfgKeepOutSize] = 1;
    ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
    ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + clip).toUtf8().constData()), 0);
    ASSERT_EQ(TmxMediaPlayer_SetBuffTime(player, 300), 0);
    ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
    EXPECT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }));
    EXPECT_FALSE(codes.Has(kTmxUserError));
    if (TmxMediaPlayer_Stop(player) == 0)
        rig.RunUntil([&] { return codes.Has(kTmxUserClosed); });
    EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);

    // Each frame is the best match among the pictures after the last one matched.
    const auto frames = window.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(frames.size() + 3, decoded.size());
    size_t next = 0;
    double worst = 99;
    int largest = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i].width, outW);
        ASSERT_EQ(frames[i].height, outH);
        size_t best = decoded.size();
        imgref::Difference bestDiff{0, 255};
        for (size_t k = next; k < decoded.size() && k < next + 4; ++k) {
            const auto want = Reference(decoded[k], outW, outH);
            const auto d = imgref::Compare(frames[i].pixels.data(), outW, 0, 0, want.data(), outW, outH);
            if (d.psnr > bestDiff.psnr)
                best = k, bestDiff = d;
        }
        ASSERT_LT(best, decoded.size()) << "frame " << i << " is none of the next pictures";
        // Doubled: the 2x kernel anchors its phases at the source pixels where swscale centres
        // them, about 30 dB on this pattern; a wrong or misplaced picture is far below.
        if (outW == 2 * kW)
            EXPECT_GE(bestDiff.psnr, 26.0) << "frame " << i << " as picture " << best;
        else
            EXPECT_LE(bestDiff.largest, 3) << "frame " << i << " as picture " << best;
        worst = std::min(worst, bestDiff.psnr);
        largest = std::max(largest, bestDiff.largest);
        next = best + 1;
    }
    EXPECT_EQ(next, decoded.size()) << "the last frame is not the last picture";
    std::printf("%dx%d: %zu frames, worst %.1f dB, largest difference %d\n", outW, outH, frames.size(), worst,
                largest);
}

INSTANTIATE_TEST_SUITE_P(RendererSizes, ConverterPlay,
                         ::testing::Values(std::pair{352, 288}, std::pair{704, 576}, std::pair{288, 352}));

// A clip of 64x48 pictures whose avc1 entry says 320x240, as a peer could send it.
QString MisSizedClip(const Rig& rig, std::string* error)
{
    const QString clip = rig.folder.FilePath("missized.mp4");
    tmxmedia::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1", "-c:v", "libx264", "-threads", "1",
         "-profile:v", "baseline", "-g", "10", "-pix_fmt", "yuv420p", "-f", "mp4", clip},
        error);
    if (!error->empty())
        return {};
    QFile file(clip);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = "cannot open the clip";
        return {};
    }
    QByteArray bytes = file.readAll();
    const int entry = bytes.indexOf("avc1", bytes.indexOf("stsd"));
    if (entry < 0 || entry + 32 > bytes.size()) {
        *error = "no avc1 entry";
        return {};
    }
    // Type, 6 reserved bytes, data reference index, 16 bytes of zeros: then width and height.
    const char size[4] = {0x01, 0x40, 0x00, char(0xF0)};
    bytes.replace(entry + 28, 4, size, 4);
    file.seek(0);
    file.write(bytes);
    return clip;
}

TEST(MisSizedPictures, EveryRendererDrawsThePictureAtItsDecodedSize)
{
    // The window renderer at the picture's own size, and a renderer that reads the planes at the
    // size it is given (the engine suites' MD5 renderer): both see 64x48 and read no further.
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window renderer" : "planes renderer");
        Rig rig;
        std::string error;
        const QString clip = MisSizedClip(rig, &error);
        ASSERT_TRUE(error.empty()) << error;
        int32_t handle = -777100;
        KeepingWindow keeping(handle);
        tmxengine::Md5VideoRenderer::Drawn().clear();
        if (!window)
            TmxSetVideoRendererFactory(&tmxengine::Md5VideoRenderer::Make);
        Recorder codes;
        TmxMediaPlayer* player = TmxMediaPlayerCreateWith(&Recorder::Take, &codes, &rig.setup);
        ASSERT_NE(player, nullptr);
        TmxConfig config = tmxengine::PlayConfig();
        config.window = &handle;
        ASSERT_EQ(TmxMediaPlayer_SetConfig(player, &config), 0);
        ASSERT_EQ(TmxMediaPlayer_SetUrl(player, ("file://" + clip).toUtf8().constData()), 0);
        ASSERT_EQ(TmxMediaPlayer_Start(player, -1), 0);
        EXPECT_TRUE(rig.RunUntil([&] { return codes.Has(kTmxUserComplete) || codes.Has(kTmxUserError); }));
        TmxMediaInfo media{};
        EXPECT_EQ(TmxMediaPlayer_GetMediaInfo(player, &media), 0);
        if (TmxMediaPlayer_Stop(player) == 0)
            rig.RunUntil([&] { return codes.Has(kTmxUserClosed); });
        EXPECT_EQ(TmxMediaPlayer_Release(&player), 0);
        TmxSetVideoRendererFactory(nullptr);
        EXPECT_EQ(media.width, 64);
        EXPECT_EQ(media.height, 48);
        if (window) {
            const auto frames = keeping.Frames();
            ASSERT_GE(frames.size(), 8u);
            for (const auto& f : frames) {
                EXPECT_EQ(f.width, 64);
                EXPECT_EQ(f.height, 48);
            }
        } else {
            EXPECT_GE(tmxengine::Md5VideoRenderer::Drawn().size(), 8u);
        }
    }
}

}  // namespace
