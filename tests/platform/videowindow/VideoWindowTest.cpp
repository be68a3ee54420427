// The video windows: handles looked up in the sinks (a handle's own before the default one),
// sinks removed while players draw from other threads, and pictures clipped to the window.
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using videowindow::Frame;
using videowindow::Handle;

// A default sink that knows the handles from 1 to 9 and counts its frames; each draw may take a
// while, as a window system's would.
class CountingSink : public videowindow::Sink
{
public:
    bool Has(Handle window) override { return window > 0 && window < 10; }
    bool Draw(Handle window, const Frame&, int, int) override
    {
        if (!Has(window))
            return false;
        inDraw = true;
        std::this_thread::sleep_for(std::chrono::microseconds(drawUs));
        ++frames;
        inDraw = false;
        return true;
    }
    std::atomic<int> frames{0};
    std::atomic<bool> inDraw{false};
    int drawUs = 0;
};

// A frame of width x height whose pixel (x, y) is 0x00yyxx01 + value.
std::vector<uint8_t> Pattern(int width, int height, uint32_t value)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value + 1 + (static_cast<uint32_t>(x) << 8) + (static_cast<uint32_t>(y) << 16);
            std::memcpy(&pixels[(static_cast<size_t>(y) * width + x) * 4], &v, 4);
        }
    return pixels;
}

uint32_t PixelAt(const std::vector<uint8_t>& canvas, int width, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, &canvas[(static_cast<size_t>(y) * width + x) * 4], 4);
    return v;
}

TEST(VideoWindows, HandlesAreLookedUpInTheirOwnSinkBeforeTheDefault)
{
    const auto pixels = Pattern(2, 2, 0);
    const Frame frame{pixels.data(), 2, 2, 8};
    CountingSink fallback;
    EXPECT_FALSE(videowindow::IsWindow(3));
    EXPECT_FALSE(videowindow::Draw(3, frame, 0, 0));

    videowindow::SetDefaultSink(&fallback);
    EXPECT_TRUE(videowindow::IsWindow(3));
    EXPECT_FALSE(videowindow::IsWindow(12));
    EXPECT_TRUE(videowindow::Draw(3, frame, 0, 0));
    EXPECT_FALSE(videowindow::Draw(12, frame, 0, 0));  // a handle nobody knows draws nothing
    EXPECT_EQ(fallback.frames, 1);

    {
        videowindow::OffscreenWindow memory(4, 4, 3, nullptr);  // the handle's own sink
        EXPECT_TRUE(videowindow::Draw(3, frame, 1, 1));
        EXPECT_EQ(memory.Count(), 1);
        EXPECT_EQ(fallback.frames, 1);
        // Empty or malformed frames reach no sink.
        EXPECT_FALSE(videowindow::Draw(3, Frame{nullptr, 2, 2, 8}, 0, 0));
        EXPECT_FALSE(videowindow::Draw(3, Frame{pixels.data(), 2, 2, 4}, 0, 0));
        EXPECT_FALSE(videowindow::Draw(3, Frame{pixels.data(), 0, 2, 8}, 0, 0));
        EXPECT_EQ(memory.Count(), 1);
    }
    // Gone with its window: the default sink has the handle again.
    EXPECT_TRUE(videowindow::Draw(3, frame, 0, 0));
    EXPECT_EQ(fallback.frames, 2);
    videowindow::Remove(&fallback);
    EXPECT_FALSE(videowindow::IsWindow(3));
}

TEST(VideoWindows, RemoveWaitsForTheDrawsInProgressAndNoneFollows)
{
    auto sink = std::make_unique<CountingSink>();
    sink->drawUs = 2000;
    videowindow::Register(5, sink.get());
    const auto pixels = Pattern(2, 2, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> players;
    for (int i = 0; i < 3; ++i)
        players.emplace_back([&] {
            while (!stop)
                if (!videowindow::Draw(5, Frame{pixels.data(), 2, 2, 8}, 0, 0))
                    ++refused;
        });
    while (sink->frames < 5)
        std::this_thread::yield();
    videowindow::Remove(sink.get());
    // No draw is inside the sink once Remove has returned, and none gets there afterwards.
    EXPECT_FALSE(sink->inDraw);
    const int frames = sink->frames;
    sink.reset();
    while (refused < 50)
        std::this_thread::yield();
    stop = true;
    for (auto& player : players)
        player.join();
    EXPECT_GE(frames, 5);
}

TEST(VideoWindows, PicturesAreClippedToTheWindow)
{
    constexpr int kWidth = 8;
    constexpr int kHeight = 6;
    const auto pixels = Pattern(4, 3, 0);
    const Frame frame{pixels.data(), 4, 3, 16};
    const struct
    {
        int x, y;
        int rows;  // rows copied
    } cases[] = {
        {0, 0, 3},           {2, 1, 3},  {6, 4, 2},  // inside, inside, over the right and bottom edges
        {-2, -1, 2},         {-4, 0, 0}, {8, 0, 0},  // over the left and top edges; beside the window
        {0, 6, 0},           {0, -3, 0}, {2147483600, 2147483600, 0},
        {-2147483600, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The target sits inside a guard area that must stay untouched.
        std::vector<uint8_t> guarded(static_cast<size_t>(kWidth) * (kHeight + 2) * 4, 0xEE);
        uint8_t* target = guarded.data() + kWidth * 4;
        std::fill(target, target + kWidth * kHeight * 4, 0);
        EXPECT_EQ(videowindow::Blit(target, kWidth, kHeight, kWidth * 4, frame, c.x, c.y), c.rows);
        for (int i = 0; i < kWidth * 4; ++i) {
            ASSERT_EQ(guarded[i], 0xEE);
            ASSERT_EQ(guarded[guarded.size() - 1 - i], 0xEE);
        }
        const std::vector<uint8_t> canvas(target, target + kWidth * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int64_t fx = static_cast<int64_t>(x) - c.x;
                const int64_t fy = static_cast<int64_t>(y) - c.y;
                const bool inside = fx >= 0 && fx < 4 && fy >= 0 && fy < 3;
                const uint32_t expected =
                    inside ? 1 + (static_cast<uint32_t>(fx) << 8) + (static_cast<uint32_t>(fy) << 16) : 0;
                ASSERT_EQ(PixelAt(canvas, kWidth, x, y), expected) << x << "," << y;
            }
    }
}

TEST(VideoWindows, AMemoryWindowKeepsEachFramesCrcAndTheLastFrame)
{
    videowindow::OffscreenWindow window(6, 4);
    EXPECT_LT(window.handle(), 0);  // never an X window's id
    EXPECT_TRUE(videowindow::IsWindow(window.handle()));
    const auto first = Pattern(3, 2, 0);
    const auto second = Pattern(3, 2, 7);
    ASSERT_TRUE(videowindow::Draw(window.handle(), Frame{first.data(), 3, 2, 12}, 0, 0));
    ASSERT_TRUE(videowindow::Draw(window.handle(), Frame{second.data(), 3, 2, 12}, 4, 3));
    ASSERT_TRUE(window.WaitForCount(2, 1000));
    const auto crcs = window.Crcs();
    ASSERT_EQ(crcs.size(), 2u);
    EXPECT_EQ(crcs[0], videowindow::FrameCrc(first.data(), 3, 2, 12));
    EXPECT_NE(crcs[0], crcs[1]);
    int width = 0, height = 0;
    EXPECT_EQ(window.LastFrame(&width, &height), second);
    EXPECT_EQ(width, 3);
    const auto canvas = window.Canvas();
    EXPECT_EQ(PixelAt(canvas, 6, 2, 1), PixelAt(first, 3, 2, 1));
    EXPECT_EQ(PixelAt(canvas, 6, 5, 3), PixelAt(second, 3, 1, 0));  // the second frame, clipped
}

}  // namespace
