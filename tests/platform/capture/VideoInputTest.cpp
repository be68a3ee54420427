// The recorder's cameras: the MIREL_VIDEO_DEVICE spellings, the synthetic camera's numbered frames
// at its rate (the newest one, never one handed out before), the sizes a camera may choose, its
// injected failures, and copies that never write past the caller's buffer.
#include "platform/capture/CaptureSource.h"
#include "platform/capture/VideoInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using capture::SyntheticCamera;
using capture::VideoInput;

// The picture number of a bottom-up BGR frame, read from its green bytes in top-down order.
int32_t FrameNumber(const std::vector<uint8_t>& bgr, int width, int height)
{
    std::vector<uint8_t> luma(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            luma[static_cast<size_t>(y) * width + x] =
                bgr[(static_cast<size_t>(height - 1 - y) * width + x) * 3 + 1];
    return capture::readTestPatternIndex(luma.data(), width, height, width);
}

TEST(VideoInput, DeviceSpellings)
{
    const struct
    {
        const char* spec;
        bool synthetic;
        int fps, width, height, fail, shortEvery, vanish;
        bool broken;
    } cases[] = {
        {"synthetic", true, 30, 0, 0, 0, 0, 0, false},
        {"synthetic:fps=15", true, 15, 0, 0, 0, 0, 0, false},
        {"synthetic:size=176x144,fail=3,short=4,vanish=9", true, 30, 176, 144, 3, 4, 9, false},
        {"synthetic:broken", true, 30, 0, 0, 0, 0, 0, true},
        {"synthetic:fps=0", false, 0, 0, 0, 0, 0, 0, false},
        {"synthetic:fps=-5", false, 0, 0, 0, 0, 0, 0, false},
        {"synthetic:size=176", false, 0, 0, 0, 0, 0, 0, false},
        {"synthetic:colour=red", false, 0, 0, 0, 0, 0, 0, false},
        {"synthetic:", false, 0, 0, 0, 0, 0, 0, false},
        {"syntheticx", false, 0, 0, 0, 0, 0, 0, false},
        {"v4l2", false, 0, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        SyntheticCamera camera;
        ASSERT_EQ(capture::parseSyntheticCamera(c.spec, &camera), c.synthetic);
        if (!c.synthetic)
            continue;
        EXPECT_EQ(camera.fps, c.fps);
        EXPECT_EQ(camera.width, c.width);
        EXPECT_EQ(camera.height, c.height);
        EXPECT_EQ(camera.failEvery, c.fail);
        EXPECT_EQ(camera.shortEvery, c.shortEvery);
        EXPECT_EQ(camera.vanishAfter, c.vanish);
        EXPECT_EQ(camera.broken, c.broken);
    }

    VideoInput none("none");
    EXPECT_EQ(none.deviceCount(), 0);
    EXPECT_FALSE(none.setupDevice(0, 320, 240));
    VideoInput synthetic("synthetic");
    EXPECT_EQ(synthetic.deviceCount(), 1);
    EXPECT_EQ(synthetic.deviceName(0), capture::kSyntheticCameraName);
    EXPECT_EQ(synthetic.deviceName(1), "");
    EXPECT_FALSE(synthetic.showSettingsWindow(0));
}

TEST(VideoInput, SizesAskedAndChosen)
{
    const struct
    {
        const char* spec;
        int askedWidth, askedHeight;
        bool ok;
        int width, height;
    } cases[] = {
        {"synthetic", 320, 240, true, 320, 240},
        {"synthetic", 16, 16, true, 16, 16},
        {"synthetic", 1920, 1080, true, 1920, 1080},
        {"synthetic", 321, 240, false, 0, 0},   // odd
        {"synthetic", 14, 240, false, 0, 0},    // too small
        {"synthetic", 1922, 240, false, 0, 0},  // too large
        {"synthetic", 0, 0, false, 0, 0},
        {"synthetic:size=176x144", 320, 240, true, 176, 144},  // the camera's own size
        {"synthetic:size=175x144", 320, 240, false, 0, 0},     // one that cannot be used
        {"synthetic:size=4000x3000", 320, 240, false, 0, 0},
        {"synthetic:broken", 320, 240, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spec << " " << c.askedWidth << "x" << c.askedHeight);
        VideoInput input(c.spec);
        ASSERT_EQ(input.setupDevice(0, c.askedWidth, c.askedHeight), c.ok);
        EXPECT_EQ(input.isDeviceSetup(0), c.ok);
        if (!c.ok) {
            EXPECT_EQ(input.getSize(0), 0);
            continue;
        }
        EXPECT_EQ(input.getWidth(0), c.width);
        EXPECT_EQ(input.getHeight(0), c.height);
        EXPECT_EQ(input.getSize(0), c.width * c.height * 3);
        input.stopDevice(0);
        EXPECT_FALSE(input.isDeviceSetup(0));
    }
}

TEST(VideoInput, SyntheticFramesAreNewAndNewestAtTheirRate)
{
    VideoInput input("synthetic:fps=50");
    ASSERT_TRUE(input.setupDevice(0, 320, 240));
    std::vector<uint8_t> frame(320 * 240 * 3);
    ASSERT_TRUE(input.getPixels(0, frame.data(), frame.size()));
    int32_t last = FrameNumber(frame, 320, 240);
    ASSERT_GE(last, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(input.getPixels(0, frame.data(), frame.size()));
        const int32_t number = FrameNumber(frame, 320, 240);
        EXPECT_GT(number, last);  // never a frame handed out before
        last = number;
    }
    // Ten new frames at 50 a second take at least 180 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(170));
    // After a pause the next copy is the newest frame, not the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(input.getPixels(0, frame.data(), frame.size()));
    EXPECT_GE(FrameNumber(frame, 320, 240), last + 8);

    // A buffer smaller than a frame is refused and left alone.
    std::vector<uint8_t> small(320 * 240 * 3 - 1, 0xEE);
    EXPECT_FALSE(input.getPixels(0, small.data(), small.size()));
    for (uint8_t b : small)
        ASSERT_EQ(b, 0xEE);
}

TEST(VideoInput, InjectedFailures)
{
    std::vector<uint8_t> frame(64 * 48 * 3);
    {
        VideoInput input("synthetic:fps=200,fail=3");
        ASSERT_TRUE(input.setupDevice(0, 64, 48));
        std::vector<bool> results;
        for (int i = 0; i < 6; ++i)
            results.push_back(input.getPixels(0, frame.data(), frame.size()));
        EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true, false}));
    }
    {
        VideoInput input("synthetic:fps=200,vanish=2");
        ASSERT_TRUE(input.setupDevice(0, 64, 48));
        EXPECT_TRUE(input.getPixels(0, frame.data(), frame.size()));
        EXPECT_TRUE(input.getPixels(0, frame.data(), frame.size()));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(input.getPixels(0, frame.data(), frame.size()));
    }
    {
        // Short frames (every second one) are refused, the others come whole.
        VideoInput input("synthetic:fps=200,short=2,size=176x144");
        ASSERT_TRUE(input.setupDevice(0, 320, 240));
        std::vector<uint8_t> whole(176 * 144 * 3);
        int good = 0;
        for (int i = 0; i < 20; ++i) {
            if (!input.getPixels(0, whole.data(), whole.size()))
                continue;
            ++good;
            EXPECT_EQ(FrameNumber(whole, 176, 144) % 2, 1);
        }
        EXPECT_GT(good, 0);
        EXPECT_LT(good, 20);
    }
}

TEST(VideoInput, SyntheticPictureLayout)
{
    // Bottom-up rows: the number blocks are in the last rows of the buffer; the bars move 4 pixels
    // a picture to the right.
    const int w = 160, h = 32;
    std::vector<uint8_t> a(w * h * 3), b(w * h * 3);
    capture::drawSyntheticFrame(0x8001, w, h, a.data());
    capture::drawSyntheticFrame(0x8002, w, h, b.data());
    EXPECT_EQ(FrameNumber(a, w, h), 0x8001);
    EXPECT_EQ(FrameNumber(b, w, h), 0x8002);
    const uint8_t* topLeft = &a[static_cast<size_t>(h - 1) * w * 3];  // block 0: bit 15, white
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[3 * 8], 0);  // block 1: black
    const size_t bottomRow = 0;
    for (int x = 0; x + 4 < w; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(b[bottomRow + (x + 4) * 3 + c], a[bottomRow + x * 3 + c]) << x;
    // Picture 0 starts with its bars in place: white, yellow (no blue), cyan (no red), each bar an
    // eighth of the width; a channel that is off keeps only the ramp.
    std::vector<uint8_t> still(w * h * 3);
    capture::drawSyntheticFrame(0, w, h, still.data());
    const uint8_t* white = &still[0];
    const uint8_t* yellow = &still[20 * 3];
    const uint8_t* cyan = &still[40 * 3];
    EXPECT_GT(white[0], 190);
    EXPECT_GT(white[2], 190);
    EXPECT_LT(yellow[0], 64);
    EXPECT_GT(yellow[2], 190);
    EXPECT_GT(cyan[0], 190);
    EXPECT_LT(cyan[2], 64);
}

}  // namespace
