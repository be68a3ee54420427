// The capture layer: the picture sources a video engine can read from. Every source hands out I420
// pictures (Y plane, then U and V at half width and height) at the size it was opened with. Two
// kinds: the synthetic test pattern, always present, so that everything above runs without a
// camera, and the V4L2 cameras of the machine (read through libv4l2, which converts their formats).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace capture {

// The name of the synthetic source as it appears in the device list.
extern const char kTestPatternName[];

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> i420;
};

class CaptureSource
{
public:
    virtual ~CaptureSource() = default;
    // Reads the next picture into `frame` (sized by the source); false when the device failed.
    // A camera blocks until its next picture, at most `timeoutMs`; the test pattern returns at
    // once, and its caller paces it.
    virtual bool read(Frame& frame, int timeoutMs) = 0;
    // True when read() returns at once and the caller keeps the frame rate.
    virtual bool paced() const = 0;
    int width() const { return m_width; }
    int height() const { return m_height; }

protected:
    int m_width = 0;
    int m_height = 0;
};

// The test pattern first, then each V4L2 capture device as "<card> (<path>)".
std::vector<std::string> deviceNames();
// Opens the named device for pictures of about width x height at `fps` (a camera may choose a
// near size: the source then reports it); null when it is unknown or cannot be opened. Sizes are
// rounded down to even numbers.
std::unique_ptr<CaptureSource> openDevice(const std::string& name, int width, int height, double fps);

// Draws picture number `index` of the test pattern: eight colour bars moving 4 pixels a picture to
// the right, and the picture number in 16 blocks of 8 x 8 pixels along the top left (white for a
// one bit, black for a zero, most significant first), which readTestPatternIndex reads back.
void drawTestPattern(uint64_t index, int width, int height, uint8_t* i420);
// The picture number in a (possibly coded and decoded) test pattern picture's Y plane; -1 when the
// blocks are not clear black or white.
int32_t readTestPatternIndex(const uint8_t* y, int width, int height, int stride);

}  // namespace capture
