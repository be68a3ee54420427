#include "platform/capture/V4l2Devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace capture {

int v4l2Ioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

int v4l2OpenCapture(const std::string& path, int width, int height, uint32_t pixelFormat, v4l2_format* format)
{
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    *format = v4l2_format{};
    format->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format->fmt.pix.width = static_cast<uint32_t>(width);
    format->fmt.pix.height = static_cast<uint32_t>(height);
    format->fmt.pix.pixelformat = pixelFormat;
    format->fmt.pix.field = V4L2_FIELD_ANY;
    if (v4l2Ioctl(fd, VIDIOC_S_FMT, format) < 0 || format->fmt.pix.pixelformat != pixelFormat) {
        v4l2_close(fd);
        return -1;
    }
    return fd;
}

std::vector<V4l2Device> v4l2CaptureDevices()
{
    std::vector<V4l2Device> found;
    DIR* dir = ::opendir("/dev");
    if (!dir)
        return found;
    std::vector<std::string> paths;
    while (dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, "video", 5) == 0)
            paths.push_back(std::string("/dev/") + e->d_name);
    }
    ::closedir(dir);
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            const uint32_t caps =
                (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if (caps & V4L2_CAP_VIDEO_CAPTURE) {
                const char* card = reinterpret_cast<const char*>(cap.card);
                found.push_back({std::string(card, strnlen(card, sizeof cap.card)), path});
            }
        }
        ::close(fd);
    }
    return found;
}

}  // namespace capture
