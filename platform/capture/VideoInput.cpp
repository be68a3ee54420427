#include "platform/capture/VideoInput.h"

#include "platform/capture/V4l2Devices.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace capture {

const char kSyntheticCameraName[] = "Synthetic camera";

class VideoInput::Device
{
public:
    virtual ~Device() = default;
    // One frame into `buffer` (width x height x 3 bytes, bottom-up BGR); false when none came.
    virtual bool read(uint8_t* buffer, int timeoutMs) = 0;
    int width = 0;
    int height = 0;
};

namespace {

bool UsableSize(int width, int height)
{
    return width % 2 == 0 && height % 2 == 0 && width >= kMinFrameSide && width <= kMaxFrameSide &&
           height >= kMinFrameSide && height <= kMaxFrameSide;
}

bool ParsePositive(const std::string& text, int* value)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::atoi(text.c_str());
    return *value > 0;
}

// ---- synthetic camera ----------------------------------------------------------------------------

class SyntheticDevice : public VideoInput::Device
{
public:
    explicit SyntheticDevice(const SyntheticCamera& options)
        : m_options(options), m_start(std::chrono::steady_clock::now())
    {
    }
    bool read(uint8_t* buffer, int timeoutMs) override
    {
        ++m_copies;
        if (m_options.vanishAfter > 0 && m_copies > m_options.vanishAfter)
            return false;
        // Frame k is there from k / fps seconds after the set-up on; the newest one not handed out
        // yet is taken, waiting for it when needed.
        const auto now = std::chrono::steady_clock::now();
        const int64_t elapsedUs =
            std::chrono::duration_cast<std::chrono::microseconds>(now - m_start).count();
        int64_t frame = elapsedUs * m_options.fps / 1000000;
        if (frame <= m_last) {
            frame = m_last + 1;
            const auto due = m_start + std::chrono::microseconds(frame * 1000000 / m_options.fps);
            if (due - now > std::chrono::milliseconds(std::max(timeoutMs, 0))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::max(timeoutMs, 0)));
                return false;
            }
            std::this_thread::sleep_until(due);
        }
        m_last = frame;
        if (m_options.failEvery > 0 && m_copies % m_options.failEvery == 0)
            return false;
        if (m_options.shortEvery > 0 && frame % m_options.shortEvery == 0)
            return false;
        drawSyntheticFrame(static_cast<uint64_t>(frame), width, height, buffer);
        return true;
    }

private:
    SyntheticCamera m_options;
    std::chrono::steady_clock::time_point m_start;
    int64_t m_last = -1;
    int m_copies = 0;
};

// ---- V4L2 camera ---------------------------------------------------------------------------------

class V4l2Camera : public VideoInput::Device
{
public:
    ~V4l2Camera() override
    {
        if (m_fd < 0)
            return;
        if (m_streaming) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            v4l2Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
        }
        for (const Mapping& m : m_mappings)
            v4l2_munmap(m.start, m.length);
        v4l2_close(m_fd);
    }

    bool open(const std::string& path, int askedWidth, int askedHeight)
    {
        v4l2_format format;
        m_fd = v4l2OpenCapture(path, askedWidth, askedHeight, V4L2_PIX_FMT_BGR24, &format);
        if (m_fd < 0)
            return false;
        // The driver's size, if it chose another one, is the size of every frame from here on.
        if (format.fmt.pix.width > static_cast<uint32_t>(kMaxFrameSide) ||
            format.fmt.pix.height > static_cast<uint32_t>(kMaxFrameSide))
            return false;
        width = static_cast<int>(format.fmt.pix.width);
        height = static_cast<int>(format.fmt.pix.height);
        if (!UsableSize(width, height))
            return false;
        m_stride = std::max<size_t>(format.fmt.pix.bytesperline, static_cast<size_t>(width) * 3);

        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (v4l2Ioctl(m_fd, VIDIOC_REQBUFS, &request) < 0 || request.count < 1)
            return false;
        for (uint32_t i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (v4l2Ioctl(m_fd, VIDIOC_QUERYBUF, &buffer) < 0)
                return false;
            void* start =
                v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
            if (start == MAP_FAILED)
                return false;
            m_mappings.push_back({start, buffer.length});
            if (v4l2Ioctl(m_fd, VIDIOC_QBUF, &buffer) < 0)
                return false;
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (v4l2Ioctl(m_fd, VIDIOC_STREAMON, &type) < 0)
            return false;
        m_streaming = true;
        return true;
    }

    bool read(uint8_t* out, int timeoutMs) override
    {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(m_fd, &fds);
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        int ready;
        do {
            ready = ::select(m_fd + 1, &fds, nullptr, nullptr, &timeout);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return false;
        // The newest of the frames that are ready: older ones go back to the driver at once.
        v4l2_buffer frame{};
        bool have = false;
        for (;;) {
            v4l2_buffer next{};
            next.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            next.memory = V4L2_MEMORY_MMAP;
            if (v4l2Ioctl(m_fd, VIDIOC_DQBUF, &next) < 0)
                break;
            if (next.index >= m_mappings.size())
                continue;
            if (have)
                v4l2Ioctl(m_fd, VIDIOC_QBUF, &frame);
            frame = next;
            have = true;
        }
        if (!have)
            return false;
        // A frame shorter than its rows (a driver that delivers less than it announced) is skipped.
        const size_t row = static_cast<size_t>(width) * 3;
        const size_t needed = m_stride * static_cast<size_t>(height - 1) + row;
        const Mapping& mapping = m_mappings[frame.index];
        const size_t used = frame.bytesused ? frame.bytesused : frame.length;
        const bool whole = used >= needed && mapping.length >= needed && !(frame.flags & V4L2_BUF_FLAG_ERROR);
        if (whole) {
            // Top-down rows of the device into bottom-up rows.
            const uint8_t* in = static_cast<const uint8_t*>(mapping.start);
            for (int y = 0; y < height; ++y)
                std::memcpy(out + static_cast<size_t>(height - 1 - y) * row, in + m_stride * y, row);
        }
        v4l2Ioctl(m_fd, VIDIOC_QBUF, &frame);
        return whole;
    }

private:
    struct Mapping
    {
        void* start;
        size_t length;
    };
    int m_fd = -1;
    size_t m_stride = 0;
    bool m_streaming = false;
    std::vector<Mapping> m_mappings;
};

}  // namespace

bool parseSyntheticCamera(const std::string& spec, SyntheticCamera* camera)
{
    static const char kPrefix[] = "synthetic";
    if (spec.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return false;
    std::string rest = spec.substr(sizeof kPrefix - 1);
    SyntheticCamera parsed;
    if (!rest.empty()) {
        if (rest[0] != ':')
            return false;
        rest = rest.substr(1);
        size_t begin = 0;
        while (begin <= rest.size()) {
            size_t end = rest.find(',', begin);
            if (end == std::string::npos)
                end = rest.size();
            const std::string option = rest.substr(begin, end - begin);
            const size_t eq = option.find('=');
            const std::string key = option.substr(0, eq);
            const std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
            bool ok = false;
            if (key == "broken" && eq == std::string::npos) {
                parsed.broken = ok = true;
            } else if (key == "fps") {
                ok = ParsePositive(value, &parsed.fps) && parsed.fps <= 1000;
            } else if (key == "fail") {
                ok = ParsePositive(value, &parsed.failEvery);
            } else if (key == "short") {
                ok = ParsePositive(value, &parsed.shortEvery);
            } else if (key == "vanish") {
                ok = ParsePositive(value, &parsed.vanishAfter);
            } else if (key == "size") {
                const size_t x = value.find('x');
                ok = x != std::string::npos && ParsePositive(value.substr(0, x), &parsed.width) &&
                     ParsePositive(value.substr(x + 1), &parsed.height);
            }
            if (!ok)
                return false;
            begin = end + 1;
        }
    }
    *camera = parsed;
    return true;
}

void drawSyntheticFrame(uint64_t index, int width, int height, uint8_t* bgr)
{
    // Bars in the order white, yellow, cyan, green, magenta, red, blue, black: bit 2 red, bit 1
    // green, bit 0 blue.
    static const int kBars[8] = {7, 6, 3, 2, 5, 4, 1, 0};
    constexpr int kBlocks = 16;
    constexpr int kBlock = 8;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const int barWidth = std::max(1, width / 8);
    const int period = barWidth * 8;
    const int shift = static_cast<int>((index * 4) % static_cast<uint64_t>(period));
    std::vector<uint8_t> bars(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        bars[x] = static_cast<uint8_t>(kBars[((x + period - shift) / barWidth) % 8]);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bgr + static_cast<size_t>(height - 1 - y) * rowBytes;  // picture row y
        const int ramp = y * 64 / height;
        for (int x = 0; x < width; ++x) {
            const int bar = bars[x];
            row[3 * x] = static_cast<uint8_t>((bar & 1 ? 191 : 0) + ramp);
            row[3 * x + 1] = static_cast<uint8_t>((bar & 2 ? 191 : 0) + ramp);
            row[3 * x + 2] = static_cast<uint8_t>((bar & 4 ? 191 : 0) + ramp);
        }
        if (y < kBlock) {
            for (int b = 0; b < kBlocks && (b + 1) * kBlock <= width; ++b) {
                const bool one = (index >> (kBlocks - 1 - b)) & 1;
                std::memset(row + static_cast<size_t>(b) * kBlock * 3, one ? 255 : 0, kBlock * 3);
            }
        }
    }
}

VideoInput::VideoInput()
    : VideoInput(std::getenv("MIREL_VIDEO_DEVICE") ? std::getenv("MIREL_VIDEO_DEVICE") : "")
{
}

VideoInput::VideoInput(const std::string& spec) : m_spec(spec)
{
    SyntheticCamera synthetic;
    if (spec == "none") {
    } else if (parseSyntheticCamera(spec, &synthetic)) {
        m_cameras.push_back({kSyntheticCameraName, std::string()});
    } else {
        for (const V4l2Device& device : v4l2CaptureDevices())
            m_cameras.push_back({device.card, device.path});
    }
    m_devices.resize(m_cameras.size());
}

VideoInput::~VideoInput() = default;

int VideoInput::deviceCount() const
{
    return static_cast<int>(m_cameras.size());
}

std::string VideoInput::deviceName(int index) const
{
    return index >= 0 && index < deviceCount() ? m_cameras[index].name : std::string();
}

int VideoInput::listDevices()
{
    return VideoInput().deviceCount();
}

std::string VideoInput::getDeviceName(int index)
{
    return VideoInput().deviceName(index);
}

bool VideoInput::setupDevice(int index, int width, int height)
{
    if (index < 0 || index >= deviceCount() || !UsableSize(width, height))
        return false;
    m_devices[index].reset();
    const Camera& camera = m_cameras[index];
    if (camera.path.empty()) {
        SyntheticCamera options;
        parseSyntheticCamera(m_spec, &options);
        if (options.broken)
            return false;
        auto device = std::make_unique<SyntheticDevice>(options);
        device->width = options.width ? options.width : width;
        device->height = options.height ? options.height : height;
        if (!UsableSize(device->width, device->height))
            return false;
        m_devices[index] = std::move(device);
        return true;
    }
    auto device = std::make_unique<V4l2Camera>();
    if (!device->open(camera.path, width, height))
        return false;
    m_devices[index] = std::move(device);
    return true;
}

bool VideoInput::isDeviceSetup(int index) const
{
    return index >= 0 && index < deviceCount() && m_devices[index];
}

int VideoInput::getWidth(int index) const
{
    return isDeviceSetup(index) ? m_devices[index]->width : 0;
}

int VideoInput::getHeight(int index) const
{
    return isDeviceSetup(index) ? m_devices[index]->height : 0;
}

int VideoInput::getSize(int index) const
{
    return getWidth(index) * getHeight(index) * 3;
}

bool VideoInput::getPixels(int index, uint8_t* buffer, size_t capacity, int timeoutMs)
{
    if (!isDeviceSetup(index) || !buffer || capacity < static_cast<size_t>(getSize(index)))
        return false;
    return m_devices[index]->read(buffer, timeoutMs);
}

void VideoInput::stopDevice(int index)
{
    if (isDeviceSetup(index))
        m_devices[index].reset();
}

bool VideoInput::showSettingsWindow(int)
{
    return false;
}

}  // namespace capture
