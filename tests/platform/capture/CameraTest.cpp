// A camera of the machine, where it has one: the label camera runs these, and they skip with the
// reason on a machine without a V4L2 capture device (the test pattern is always device 0).
#include "platform/capture/CaptureSource.h"
#include "platform/capture/VideoInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Camera, DeliversPicturesAtTheSizeItReports)
{
    const auto names = capture::deviceNames();
    if (names.size() < 2)
        GTEST_SKIP() << "no V4L2 capture device on this machine";
    auto camera = capture::openDevice(names[1], 320, 240, 15);
    ASSERT_NE(camera, nullptr);
    capture::Frame frame;
    ASSERT_TRUE(camera->read(frame, 3000));
    EXPECT_EQ(frame.i420.size(), static_cast<size_t>(camera->width()) * camera->height() * 3 / 2);
}

TEST(Camera, HandsOutBottomUpFramesOfTheSizeItChose)
{
    capture::VideoInput input("v4l2");
    if (input.deviceCount() < 1)
        GTEST_SKIP() << "no V4L2 capture device on this machine";
    EXPECT_FALSE(input.deviceName(0).empty());
    ASSERT_TRUE(input.setupDevice(0, 320, 240));
    const int size = input.getSize(0);
    EXPECT_EQ(size, input.getWidth(0) * input.getHeight(0) * 3);
    std::vector<uint8_t> frame(static_cast<size_t>(size));
    bool got = false;
    for (int i = 0; i < 6 && !got; ++i)
        got = input.getPixels(0, frame.data(), frame.size(), 1000);
    EXPECT_TRUE(got);
    input.stopDevice(0);
}

}  // namespace
