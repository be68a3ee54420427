// What the capture layer's V4L2 sources share: the capture devices of the machine and ioctl calls
// through libv4l2 that are repeated when a signal interrupts them.
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

struct V4l2Device
{
    std::string card;  // the driver's name for it (VIDIOC_QUERYCAP)
    std::string path;  // /dev/videoN
};

// The /dev/video* nodes that capture video, in path order.
std::vector<V4l2Device> v4l2CaptureDevices();
// v4l2_ioctl, repeated on EINTR.
int v4l2Ioctl(int fd, unsigned long request, void* arg);
// Opens the node through libv4l2 (non-blocking) and asks for pictures of width x height in
// `pixelFormat`; the descriptor with the format the device agreed to in *format, or -1 (nothing
// left open) when it cannot be opened or does not give that pixel format.
int v4l2OpenCapture(const std::string& path, int width, int height, uint32_t pixelFormat,
                    v4l2_format* format);

}  // namespace capture
