// What the capture layer's V4L2 sources share: the capture devices of the machine and ioctl calls
// through libv4l2 that are repeated when a signal interrupts them.
#pragma once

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

}  // namespace capture
