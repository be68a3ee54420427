// The window video device: it opens only on a handle a sink knows, draws frames of its geometry
// unscaled at (x, y) and drops others, keeps one output across geometry changes, and refuses every
// colour space but 32-bit RGB.
#include "media/vidora/System/Output/TmxVideoDevice.h"
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TmxRenderGeometry Geometry(int width, int height, int x, int y, int32_t colorSpace = kTmxRgb32)
{
    return {width, height, width, height, x, y, 0, colorSpace};
}

std::vector<uint8_t> Solid(int width, int height, uint32_t pixel)
{
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < frame.size(); i += 4)
        std::memcpy(&frame[i], &pixel, 4);
    return frame;
}

uint32_t PixelAt(const std::vector<uint8_t>& canvas, int width, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, &canvas[(static_cast<size_t>(y) * width + x) * 4], 4);
    return v;
}

TEST(VideoDevice, OpensOnlyOnAKnownWindowAndInRgb32)
{
    videowindow::OffscreenWindow window(16, 16);
    int32_t handle = window.handle();
    int32_t unknown = window.handle() - 500;
    const struct
    {
        const char* what;
        void* window;
        TmxRenderGeometry geometry;
        bool opens;
    } cases[] = {
        {"no handle", nullptr, Geometry(4, 4, 0, 0), false},
        {"a handle no sink knows", &unknown, Geometry(4, 4, 0, 0), false},
        {"32-bit RGB in a known window", &handle, Geometry(4, 4, 0, 0), true},
        {"RGB in the other byte order", &handle, Geometry(4, 4, 0, 0, kTmxRgb32Alt), false},
        {"16-bit RGB", &handle, Geometry(4, 4, 0, 0, kTmxRgb16), false},
        {"planar YUV", &handle, Geometry(4, 4, 0, 0, kTmxYuvFirst), false},
        {"a negative size", &handle, Geometry(-4, 4, 0, 0), false},
        {"a frame beyond 2 GiB", &handle, Geometry(40000, 40000, 0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TmxPosixVideoDevice device;
        EXPECT_EQ(device.Open(c.window, c.geometry), c.opens);
        EXPECT_EQ(device.HasOutput(), c.opens);
    }
    TmxPosixVideoDevice device;
    ASSERT_TRUE(device.Open(&handle, Geometry(4, 4, 0, 0)));
    EXPECT_FALSE(device.Open(&handle, Geometry(4, 4, 0, 0)));  // it has its output already
}

TEST(VideoDevice, DrawsFramesOfItsGeometryAtTheirPlaceAndDropsOthers)
{
    auto window = std::make_unique<videowindow::OffscreenWindow>(10, 8);
    int32_t handle = window->handle();
    TmxPosixVideoDevice device;
    ASSERT_TRUE(device.Open(&handle, Geometry(4, 2, 3, 1)));
    EXPECT_EQ(device.FrameBytes(), 4 * 2 * 4);

    const auto red = Solid(4, 2, 0xFFFF0000u);
    EXPECT_TRUE(device.Draw(red.data(), static_cast<int>(red.size()) - 4));  // a wrong length: dropped
    EXPECT_EQ(window->Count(), 0);
    ASSERT_TRUE(device.Draw(red.data(), static_cast<int>(red.size())));
    ASSERT_EQ(window->Count(), 1);
    auto canvas = window->Canvas();
    EXPECT_EQ(PixelAt(canvas, 10, 3, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(canvas, 10, 6, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(canvas, 10, 7, 1), 0u);
    EXPECT_EQ(PixelAt(canvas, 10, 2, 1), 0u);

    // The same geometry again changes nothing; a new one takes frames of its own size, clipped at
    // the window's edge.
    EXPECT_TRUE(device.Configure(Geometry(4, 2, 3, 1), nullptr));
    EXPECT_FALSE(device.Configure(Geometry(6, 6, 0, 0, kTmxRgb32Alt), nullptr));
    ASSERT_TRUE(device.Configure(Geometry(6, 6, 7, 5), nullptr));
    EXPECT_EQ(device.FrameBytes(), 6 * 6 * 4);
    EXPECT_TRUE(device.Draw(red.data(), static_cast<int>(red.size())));  // the old size: dropped
    EXPECT_EQ(window->Count(), 1);
    const auto green = Solid(6, 6, 0xFF00FF00u);
    ASSERT_TRUE(device.Draw(green.data(), static_cast<int>(green.size())));
    canvas = window->Canvas();
    EXPECT_EQ(PixelAt(canvas, 10, 9, 7), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(canvas, 10, 6, 5), 0u);

    // Its window gone, the device takes frames and shows them nowhere; closed, it takes none.
    window.reset();
    EXPECT_TRUE(device.Draw(green.data(), static_cast<int>(green.size())));
    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.HasOutput());
    EXPECT_FALSE(device.Draw(green.data(), static_cast<int>(green.size())));
}

TEST(VideoDevice, TheFactoryMakesTheWindowDevice)
{
    std::unique_ptr<TmxVideoDevice> device(TmxCreateVideoDevice());
    ASSERT_NE(dynamic_cast<TmxPosixVideoDevice*>(device.get()), nullptr);
}

}  // namespace
