// A camera of the machine, where it has one: the label camera runs these, and they skip with the
// reason on a machine without a V4L2 capture device (the test pattern is always device 0).
#include "platform/capture/CaptureSource.h"

#include <gtest/gtest.h>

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

}  // namespace
