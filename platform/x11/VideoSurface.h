// Pictures in windows for the video library: drawing 24-bit blue-green-red pictures scaled into an
// X11 window (XPutImage, scaling through libswscale), reading a window's pixels back (XGetImage),
// and memory surfaces: pictures under made-up window ids that take the place of windows wherever a
// window id is taken, so that drawing and grabbing run without an X server.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct SwsContext;

namespace x11video {

using WindowId = unsigned long;

// A memory surface of width x height pixels, black at first; its id never names an X window.
WindowId createMemorySurface(int width, int height);
void destroyMemorySurface(WindowId id);
bool isMemorySurface(WindowId id);
// Writes a BGR24 picture (top row first) of the surface's size into the surface.
bool fillMemorySurface(WindowId id, const uint8_t* bgr, int stride);

// The window's size: a memory surface's, or an X window's (XGetWindowAttributes).
bool windowSize(WindowId window, int& width, int& height);
// Reads the rectangle of the window (clipped to it: what lies outside stays black) as BGR24 rows
// of width * 3 bytes, top row first.
bool readWindow(WindowId window, int x, int y, int width, int height, std::vector<uint8_t>& bgr);

// Scales BGR24 pictures; keeps its scaler between calls of the same sizes. Not thread-safe.
class Scaler
{
public:
    Scaler() = default;
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;
    ~Scaler();
    bool scale(const uint8_t* src, int srcWidth, int srcHeight, int srcStride, uint8_t* dst, int dstWidth,
               int dstHeight, int dstStride);

private:
    SwsContext* m_context = nullptr;
    int m_sizes[4] = {0, 0, 0, 0};
    std::vector<uint8_t> m_padded;  // the source rows, with room behind the last for the scaler's reads
};

// Draws pictures of one source size into a rectangle of one window.
class Drawer
{
public:
    Drawer() = default;
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;
    ~Drawer() { end(); }
    // Binds the window and the sizes; false for a window that is neither a memory surface nor an
    // X window (no X server), or sizes that are not positive.
    bool begin(WindowId window, int dstWidth, int dstHeight, int srcWidth, int srcHeight);
    void end();
    bool active() const { return m_window != 0; }
    // Draws the BGR24 picture of the source size (bottomUp: its last row is the top row) scaled to
    // the destination size at (x, y) of the window.
    bool draw(const uint8_t* pixels, int stride, bool bottomUp, int x, int y);

private:
    WindowId m_window = 0;
    int m_dstWidth = 0, m_dstHeight = 0, m_srcWidth = 0, m_srcHeight = 0;
    Scaler m_scaler;
    std::vector<uint8_t> m_scaled;
};

}  // namespace x11video
