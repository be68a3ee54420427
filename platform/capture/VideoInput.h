// Cameras for a recorder: each camera, set up at a size, hands out its newest frame as 24-bit
// pixels in the order blue, green, red, rows from the bottom of the picture to the top and
// width x 3 bytes a row (the layout of a bottom-up device-independent bitmap), waiting for a frame
// that has not been handed out yet.
//
// Which cameras there are follows MIREL_VIDEO_DEVICE:
//   unset or "v4l2"          the V4L2 capture devices /dev/video* in path order, read through
//                            libv4l2 (which converts the camera's own format to BGR24) with mmap
//                            streaming; each is named by its driver's card name;
//   "none"                   no camera;
//   "synthetic[:OPTIONS]"    one synthetic camera, "Synthetic camera", that draws
//                            drawSyntheticFrame() pictures at a steady rate of real time. OPTIONS,
//                            comma-separated: fps=N (frames a second, default 30); size=WxH (the
//                            one size it gives, whatever is asked for, as a driver may); fail=N
//                            (every Nth copy fails); short=N (every Nth frame comes short and is
//                            refused); vanish=N (every copy after the Nth fails); broken (the set-up
//                            fails).
// A size that a device chooses in place of the asked one is used when it is even and within
// 16..1920 in both directions; else the set-up fails.
//
// The settings window of a camera has no counterpart here: showSettingsWindow opens nothing.
//
// Threads: one VideoInput is set up, read and stopped by its owner; getPixels may run on another
// thread than setupDevice and stopDevice, but not at the same time as them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace capture {

extern const char kSyntheticCameraName[];

// The sizes a device may give (in place of the asked ones).
constexpr int kMinFrameSide = 16;
constexpr int kMaxFrameSide = 1920;

// The options of a synthetic camera (see above); zero means "not set".
struct SyntheticCamera
{
    int fps = 30;
    int width = 0;
    int height = 0;
    int failEvery = 0;
    int shortEvery = 0;
    int vanishAfter = 0;
    bool broken = false;
};

// Parses "synthetic[:OPTIONS]"; false for any other text or a malformed option.
bool parseSyntheticCamera(const std::string& spec, SyntheticCamera* camera);

// Picture number `index` of the synthetic camera into `bgr` (width x height x 3 bytes, rows bottom
// up): eight colour bars moving 4 pixels a picture to the right over a vertical brightness ramp,
// and along the top left the picture number in 16 blocks of 8 x 8 pixels (white for a one bit,
// black for a zero, most significant first), which readTestPatternIndex (CaptureSource.h) reads
// back from the picture's luma. Width and height even.
void drawSyntheticFrame(uint64_t index, int width, int height, uint8_t* bgr);

class VideoInput
{
public:
    // The cameras MIREL_VIDEO_DEVICE names.
    VideoInput();
    // The cameras `spec` names (see above).
    explicit VideoInput(const std::string& spec);
    virtual ~VideoInput();
    VideoInput(const VideoInput&) = delete;
    VideoInput& operator=(const VideoInput&) = delete;

    // How many cameras there are and their names (empty beyond the count).
    int deviceCount() const;
    std::string deviceName(int index) const;
    static int listDevices();
    static std::string getDeviceName(int index);

    // Opens camera `index` for frames of width x height (the camera may give another size: see
    // above); false when there is no such camera or it cannot be opened at a usable size. A camera
    // set up already is stopped first.
    bool setupDevice(int index, int width, int height);
    bool isDeviceSetup(int index) const;
    // The size a set-up camera gives, and its frame's bytes (width x height x 3); 0 when not set up.
    int getWidth(int index) const;
    int getHeight(int index) const;
    int getSize(int index) const;
    // Waits up to `timeoutMs` for a frame not handed out before and copies the newest one into
    // `buffer`, which holds `capacity` bytes; false when the camera is not set up, failed, gave a
    // short frame, no frame came in time or the buffer is smaller than getSize (nothing is then
    // written beyond `capacity`).
    bool getPixels(int index, uint8_t* buffer, size_t capacity, int timeoutMs = 500);
    // Closes a set-up camera.
    void stopDevice(int index);
    // There is no settings window for a camera here: nothing opens, and the answer is false.
    virtual bool showSettingsWindow(int index);

    class Device;

private:
    struct Camera
    {
        std::string name;
        std::string path;  // a V4L2 node; empty for the synthetic camera
    };
    std::string m_spec;
    std::vector<Camera> m_cameras;
    std::vector<std::unique_ptr<Device>> m_devices;
};

}  // namespace capture
