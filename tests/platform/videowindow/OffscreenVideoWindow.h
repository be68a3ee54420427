// A memory window for tests: a canvas of its own size (black at first) under a handle that names no
// X window, registered with the video windows for as long as it lives. It keeps every frame's
// CRC-32, the number of frames and the last frame; what a frame puts inside the canvas is copied
// there, clipped. Made on an existing handle with a further sink, it also hands each frame on to
// that sink (to record what reaches a real window).
#pragma once

#include "platform/videowindow/VideoWindow.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace videowindow {

// CRC-32 (zlib's) of the width x 4 bytes of each row.
uint32_t FrameCrc(const uint8_t* pixels, int width, int height, int stride);

class OffscreenWindow : public Sink
{
public:
    OffscreenWindow(int width, int height);
    OffscreenWindow(int width, int height, Handle handle, Sink* next);
    ~OffscreenWindow() override;
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    Handle handle() const { return m_handle; }
    bool Has(Handle window) override;
    bool Draw(Handle window, const Frame& frame, int x, int y) override;

    int Count() const;
    std::vector<uint32_t> Crcs() const;
    // The last frame's pixels (width x 4 bytes a row) and size.
    std::vector<uint8_t> LastFrame(int* width = nullptr, int* height = nullptr) const;
    // The canvas, width x 4 bytes a row.
    std::vector<uint8_t> Canvas() const;
    // Waits up to `timeoutMs` for at least `count` frames.
    bool WaitForCount(int count, int timeoutMs) const;

private:
    int m_width;
    int m_height;
    Handle m_handle;
    Sink* m_next = nullptr;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_drawn;
    std::vector<uint8_t> m_canvas;
    std::vector<uint8_t> m_last;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    std::vector<uint32_t> m_crcs;
};

}  // namespace videowindow
