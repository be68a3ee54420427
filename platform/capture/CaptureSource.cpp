#include "platform/capture/CaptureSource.h"

#include "platform/capture/V4l2Devices.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace capture {

const char kTestPatternName[] = "Test pattern";

namespace {

constexpr int kBlocks = 16;
constexpr int kBlock = 8;

struct Yuv
{
    uint8_t y, u, v;
};
// The eight bars: white, yellow, cyan, green, magenta, red, blue, black (studio range).
const Yuv kBars[8] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                      {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

class TestPatternSource : public CaptureSource
{
public:
    TestPatternSource(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    bool read(Frame& frame, int) override
    {
        frame.width = m_width;
        frame.height = m_height;
        frame.i420.resize(static_cast<size_t>(m_width) * m_height * 3 / 2);
        drawTestPattern(m_index++, m_width, m_height, frame.i420.data());
        return true;
    }
    bool paced() const override { return true; }

private:
    uint64_t m_index = 0;
};

class V4l2Source : public CaptureSource
{
public:
    ~V4l2Source() override
    {
        if (m_fd >= 0)
            v4l2_close(m_fd);
    }
    bool open(const std::string& path, int width, int height, double fps)
    {
        v4l2_format format;
        m_fd = v4l2OpenCapture(path, width, height, V4L2_PIX_FMT_YUV420, &format);
        if (m_fd < 0)
            return false;
        m_width = static_cast<int>(format.fmt.pix.width) & ~1;
        m_height = static_cast<int>(format.fmt.pix.height) & ~1;
        m_stride = static_cast<int>(format.fmt.pix.bytesperline);
        if (m_width <= 0 || m_height <= 0 || m_stride < m_width)
            return false;
        m_buffer.resize(format.fmt.pix.sizeimage);
        if (fps > 0) {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe.numerator = 1000;
            parm.parm.capture.timeperframe.denominator = static_cast<uint32_t>(fps * 1000);
            v4l2Ioctl(m_fd, VIDIOC_S_PARM, &parm);  // a camera without frame-rate control keeps its own
        }
        return true;
    }
    bool read(Frame& frame, int timeoutMs) override
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        const ssize_t n = v4l2_read(m_fd, m_buffer.data(), m_buffer.size());
        const size_t needed = static_cast<size_t>(m_stride) * m_height * 3 / 2;
        if (n < 0 || static_cast<size_t>(n) < needed)
            return false;
        // Rows of the device (bytesperline apart) into a packed picture.
        frame.width = m_width;
        frame.height = m_height;
        frame.i420.resize(static_cast<size_t>(m_width) * m_height * 3 / 2);
        const uint8_t* in = m_buffer.data();
        uint8_t* out = frame.i420.data();
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane ? m_width / 2 : m_width, h = plane ? m_height / 2 : m_height;
            const int inStride = plane ? m_stride / 2 : m_stride;
            const int inHeight = plane ? m_height / 2 : m_height;
            for (int row = 0; row < h; ++row)
                std::memcpy(out + static_cast<size_t>(row) * w, in + static_cast<size_t>(row) * inStride,
                            static_cast<size_t>(w));
            out += static_cast<size_t>(w) * h;
            in += static_cast<size_t>(inStride) * inHeight;
        }
        return true;
    }
    bool paced() const override { return false; }

private:
    int m_fd = -1;
    int m_stride = 0;
    std::vector<uint8_t> m_buffer;
};

// A camera as the device list names it: "<card> (<path>)".
std::string SourceName(const V4l2Device& device)
{
    return device.card + " (" + device.path + ")";
}

}  // namespace

std::vector<std::string> deviceNames()
{
    std::vector<std::string> names{kTestPatternName};
    for (const V4l2Device& c : v4l2CaptureDevices())
        names.push_back(SourceName(c));
    return names;
}

std::unique_ptr<CaptureSource> openDevice(const std::string& name, int width, int height, double fps)
{
    width &= ~1;
    height &= ~1;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return nullptr;
    if (name == kTestPatternName)
        return std::make_unique<TestPatternSource>(width, height);
    for (const V4l2Device& c : v4l2CaptureDevices()) {
        if (SourceName(c) != name)
            continue;
        auto source = std::make_unique<V4l2Source>();
        if (source->open(c.path, width, height, fps))
            return source;
        return nullptr;
    }
    return nullptr;
}

void drawTestPattern(uint64_t index, int width, int height, uint8_t* i420)
{
    uint8_t* yPlane = i420;
    uint8_t* uPlane = yPlane + static_cast<size_t>(width) * height;
    uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int barWidth = std::max(1, width / 8);
    const int shift = static_cast<int>((index * 4) % static_cast<uint64_t>(barWidth * 8));
    for (int x = 0; x < width; ++x) {
        const Yuv& c = kBars[((x + barWidth * 8 - shift) / barWidth) % 8];
        for (int y = 0; y < height; ++y)
            yPlane[static_cast<size_t>(y) * width + x] = c.y;
        if ((x & 1) == 0) {
            for (int y = 0; y < height / 2; ++y) {
                uPlane[static_cast<size_t>(y) * (width / 2) + x / 2] = c.u;
                vPlane[static_cast<size_t>(y) * (width / 2) + x / 2] = c.v;
            }
        }
    }
    // The picture number: a grey strip with the 16 blocks, neutral chroma under it.
    const int strip = std::min(height, kBlock);
    for (int b = 0; b < kBlocks && (b + 1) * kBlock <= width; ++b) {
        const bool one = (index >> (kBlocks - 1 - b)) & 1;
        for (int y = 0; y < strip; ++y)
            std::memset(yPlane + static_cast<size_t>(y) * width + b * kBlock, one ? 235 : 16, kBlock);
        for (int y = 0; y < strip / 2; ++y) {
            std::memset(uPlane + static_cast<size_t>(y) * (width / 2) + b * kBlock / 2, 128, kBlock / 2);
            std::memset(vPlane + static_cast<size_t>(y) * (width / 2) + b * kBlock / 2, 128, kBlock / 2);
        }
    }
}

int32_t readTestPatternIndex(const uint8_t* y, int width, int height, int stride)
{
    if (width < kBlocks * kBlock || height < kBlock)
        return -1;
    int32_t index = 0;
    for (int b = 0; b < kBlocks; ++b) {
        // The block's centre 4 x 4, away from the coding's edge ringing.
        int sum = 0;
        for (int row = 2; row < 6; ++row)
            for (int col = 2; col < 6; ++col)
                sum += y[static_cast<size_t>(row) * stride + b * kBlock + col];
        const int mean = sum / 16;
        if (mean > 60 && mean < 190)
            return -1;
        index = (index << 1) | (mean >= 190 ? 1 : 0);
    }
    return index;
}

}  // namespace capture
