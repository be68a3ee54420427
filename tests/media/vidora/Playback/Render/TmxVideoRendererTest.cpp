// The video renderers over the window device: an ffmpeg-made H.264 clip decoded by its decode
// engine and rendered into a memory window shows every picture of ffmpeg's decode of it in the
// engine's colours, placed and clipped by the geometry; render mode 2; the colour spaces and
// windows a renderer cannot open on.
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"
#include "media/vidora/System/Output/TmxVideoDevice.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"
#include "tests/media/vidora/TmxFrameReference.h"
#include "tests/media/vidora/TmxLogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Host for the renderer and the decode engine: their timers run on the manual clock, which Play
// moves, so decoding advances in step with rendering. Frame events and reported sizes are recorded
// for the tests.
class PictureEngine : public TmxNotify
{
public:
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    // The comma operator counts the event and then returns 0, not the count.
    int OnVideoFrame() override { return ++frameEvents, 0; }
    int OnVideoSize(int width, int height) override
    {
        sizes.push_back({width, height});
        return 0;
    }
    TmxManualClock clock;
    TmxManualTimerServer server{&clock};
    int frameEvents = 0;
    std::vector<std::pair<int, int>> sizes;
};

// An H.264 clip (320x240, 15 fps, Annex B), its access units, and the pictures it should show.
class VideoRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString stream = folder.FilePath("clip.264");
        std::string error;
        // Five seconds at 15 fps make 75 pictures, with a key picture at least every 15. The
        // baseline profile has no B-pictures, so decoding order is display order and Play can give
        // the units rising timestamps as they come.
        tmxmedia::Ffmpeg(
            {"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=15").arg(kWidth).arg(kHeight), "-t",
             QString::number(seconds), "-c:v", "libx264", "-profile:v", "baseline", "-g", "15", "-pix_fmt",
             "yuv420p", "-bsf:v", "h264_mp4toannexb", "-f", "h264", stream},
            &error);
        ASSERT_TRUE(error.empty()) << error;
        reference = tmxmedia::ConvertedFrames(stream, kWidth, kHeight, &error);
        ASSERT_TRUE(error.empty()) << error;
        QFile file(stream);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        units = tmxmedia::H264AccessUnits(file.readAll());
        // Play feeds one unit per picture and the tests compare picture by picture, so the split
        // must yield exactly as many units as ffmpeg decoded pictures.
        ASSERT_EQ(units.size(), reference.crcs.size());
        track.reset(TmxTrack::Create(&engine, &trackPool, 0, kTmxVideoH264));
        decode = std::make_unique<TmxVideoDecodeEngine>(&engine, &decodePool, track.get(), 1);
        ASSERT_TRUE(decode->ReserveOutput());
    }

    // Feeds the clip's pictures 66 ms apart and renders on a clock that moves with the manual one,
    // until `pictures` have been written or the bound is reached.
    void Play(TmxVideoRenderer& renderer, const std::function<int()>& written, int pictures)
    {
        TmxMediaInfo info{};
        info.videoCodec = kTmxVideoH264;
        info.width = kWidth;
        info.height = kHeight;
        ASSERT_TRUE(renderer.Attach(decode.get()));
        decode->Start();
        size_t fed = 0;
        int32_t clock = 0;
        // The bound of 20000 steps is 100 s of clock time for a 5 s clip: if pictures go missing
        // the loop still ends, and the caller's comparison fails instead of the test hanging.
        for (int step = 0; step < 20000 && written() < pictures; ++step) {
            while (fed < units.size()) {
                const QByteArray& unit = units[fed];
                // A start code followed by 0x65 is an H.264 IDR slice, which marks the unit as a
                // key picture. The explicit length 4 is needed because the pattern begins with
                // zero bytes and would otherwise be taken as empty.
                const bool key = unit.indexOf(QByteArray("\x00\x00\x01\x65", 4)) >= 0;
                // Sequence numbers start at 1 and timestamps at 0: the unit at index 15 gets
                // sequence 16 and 990 ms. 66 ms is the 15 fps picture interval rounded down.
                TmxPacket packet(nullptr, kTmxVideoH264, 1, key ? 1 : 0, 0, static_cast<int32_t>(fed + 1),
                                 unit.size(), 66, static_cast<int32_t>(fed * 66),
                                 reinterpret_cast<const uint8_t*>(unit.constData()), &info);
                // A refused unit is not counted as fed, so the same one is offered again on the
                // next step, after rendering and the timers have had a chance to make room.
                if (!track->Add(&packet))
                    break;
                ++fed;
            }
            // The render clock and the timers' clock both move 5 ms per step. If the render clock
            // ran ahead of the decoder, pictures would be late and skipped, and the checksums
            // would no longer match.
            renderer.Render(&clock);
            engine.server.AdvanceMs(5);
            clock += 5;
        }
    }

    static constexpr int seconds = 5;
    // Members are destroyed in reverse order: the decode engine goes before the track it was built
    // on, and both go before the pools and the host they point to.
    PictureEngine engine;
    TmxMemPool trackPool{16 << 20};
    TmxMemPool decodePool{16 << 20};
    mireltest::TempFolder folder;
    tmxmedia::ReferenceFrames reference;
    std::vector<QByteArray> units;
    std::unique_ptr<TmxTrack> track;
    std::unique_ptr<TmxVideoDecodeEngine> decode;
};

// Reads one 32-bit pixel from tightly packed rows; x and y must lie inside the picture. With a
// width of 300, (16, 12) is at byte (12 * 300 + 16) * 4 = 14464. The copy avoids an unaligned or
// wrongly typed read.
uint32_t PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, &pixels[(static_cast<size_t>(y) * width + x) * 4], 4);
    return v;
}

TEST_F(VideoRenderer, AClipShowsEveryPictureAsFfmpegDecodesItPlacedAndClippedInTheWindow)
{
    // The window is smaller than the picture at its place: the right and bottom edges are cut.
    constexpr int kX = 16, kY = 12, kWindowWidth = 300, kWindowHeight = 200;
    videowindow::OffscreenWindow window(kWindowWidth, kWindowHeight);
    int32_t handle = window.handle();
    TmxVideoRenderer renderer(&engine, TmxCreateVideoDevice());
    ASSERT_TRUE(renderer.Open(&handle, {kWidth, kHeight, 0, 0, kX, kY, 0, kTmxRgb32}));
    const int pictures = static_cast<int>(reference.crcs.size());
    Play(
        renderer, [&] { return window.Count(); }, pictures);
    // The window records whole pictures before clipping, so their checksums compare directly with
    // the reference; the cut edges show only in the canvas.
    EXPECT_EQ(window.Crcs(), reference.crcs);
    EXPECT_EQ(engine.frameEvents, 0);

    int width = 0, height = 0;
    EXPECT_EQ(window.LastFrame(&width, &height), reference.last);
    EXPECT_EQ(width, kWidth);
    const auto canvas = window.Canvas();
    // Window positions map to picture positions by subtracting the offset: (16, 12) is the
    // picture's (0, 0), the window's last pixel (299, 199) is (283, 187), and (100, 150) is (84,
    // 138).
    for (const auto& at : {std::make_pair(kX, kY), std::make_pair(kWindowWidth - 1, kWindowHeight - 1),
                           std::make_pair(100, 150)})
        EXPECT_EQ(PixelAt(canvas, kWindowWidth, at.first, at.second),
                  PixelAt(reference.last, kWidth, at.first - kX, at.second - kY));
    // The pixels just left of and just above the picture stay zero, so nothing was painted outside
    // its place.
    EXPECT_EQ(PixelAt(canvas, kWindowWidth, kX - 1, kY), 0u);
    EXPECT_EQ(PixelAt(canvas, kWindowWidth, kX, kY - 1), 0u);

    // The frame buffer is the last picture, and it can be drawn again.
    uint8_t* frame = nullptr;
    int length = 0;
    ASSERT_TRUE(renderer.GetFrame(&frame, &length));
    ASSERT_EQ(length, kWidth * kHeight * 4);
    EXPECT_EQ(videowindow::FrameCrc(frame, kWidth, kHeight, kWidth * 4), reference.crcs.back());
}

TEST_F(VideoRenderer, ModeTwoRaisesAnEventPerPictureAndDrawsNothing)
{
    videowindow::OffscreenWindow window(kWidth, kHeight);
    int32_t handle = window.handle();
    TmxVideoRenderer renderer(&engine, TmxCreateVideoDevice());
    renderer.SetMode(2);
    // A sound output that reports less than the lowered delay gives a negative one: nothing is held.
    renderer.SetAudioDelay(-300);
    EXPECT_EQ(renderer.AudioDelay(), 0);
    int32_t unknown = handle - 1000;  // not looked at in this mode
    ASSERT_TRUE(renderer.Open(&unknown, {kWidth, kHeight, 0, 0, 0, 0, 0, kTmxRgb32}));
    const int pictures = static_cast<int>(reference.crcs.size());
    // No picture reaches the window in this mode, so Play counts frame events to know when the
    // clip is done.
    Play(
        renderer, [&] { return engine.frameEvents; }, pictures);
    EXPECT_EQ(engine.frameEvents, pictures);
    EXPECT_EQ(window.Count(), 0);
    uint8_t* frame = nullptr;
    int length = 0;
    ASSERT_TRUE(renderer.GetFrame(&frame, &length));  // what the host fetches at event 26
    EXPECT_EQ(videowindow::FrameCrc(frame, kWidth, kHeight, kWidth * 4), reference.crcs.back());
}

TEST(VideoRendererOpen, ColourSpacesAndWindowsItCannotOpenOn)
{
    // The do-nothing base is enough as host, since these cases only create and open renderers and
    // never play.
    TmxNotify engine;
    videowindow::OffscreenWindow window(64, 64);
    int32_t handle = window.handle();
    int32_t unknown = handle - 1000;
    const TmxRenderGeometry rgb{32, 16, 0, 0, 0, 0, 0, kTmxRgb32};
    const struct
    {
        const char* what;
        int32_t colorSpace;
        int32_t* window;
        bool opens;
        // Null means that the case expects no particular message, and the log is not checked.
        const char* logged;
    } cases[] = {
        {"32-bit RGB in a known window", kTmxRgb32, &handle, true, nullptr},
        {"a window nobody knows", kTmxRgb32, &unknown, false, nullptr},
        {"no window", kTmxRgb32, nullptr, false, nullptr},
        {"the refused RGB space", kTmxRgbRefused, &handle, false, "SetOutType error"},
        {"RGB the window device does not take", kTmxRgb16, &handle, false, nullptr},
        {"planar YUV: the window device takes no YUV", kTmxYuvFirst, &handle, false, nullptr},
    };
    // Each case gets its own renderer and log capture, so a message from an earlier case cannot
    // satisfy a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TmxLogCapture log;
        std::unique_ptr<TmxVideoRenderer> renderer(TmxCreateVideoRenderer(&engine, c.colorSpace));
        // The factory makes a renderer even for the spaces that cannot be opened; in these cases
        // the refusal comes from Open.
        ASSERT_NE(renderer, nullptr);
        TmxRenderGeometry geometry = rgb;
        geometry.colorSpace = c.colorSpace;
        EXPECT_EQ(renderer->Open(c.window, geometry), c.opens);
        if (c.logged) {
            EXPECT_TRUE(log.Has(c.logged));
        }
    }
    TmxLogCapture log;
    // For these two values the factory itself refuses and returns null, so there is no renderer to
    // open.
    EXPECT_EQ(TmxCreateVideoRenderer(&engine, kTmxColorUnknown), nullptr);
    EXPECT_TRUE(log.Has("Unknown colorspace"));
    EXPECT_EQ(TmxCreateVideoRenderer(&engine, 0), nullptr);
    // Built without a device, the renderer refuses even the geometry and window that opened in the
    // first case, and it has no last frame to write.
    TmxVideoRenderer deviceless(&engine);
    EXPECT_FALSE(deviceless.Open(&handle, rgb));
    EXPECT_TRUE(log.Has("Video device or Process is NULL"));
    EXPECT_FALSE(deviceless.WriteLastFrame());
}

}  // namespace
