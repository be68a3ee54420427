/*
 * Records drawn frames in memory. Construction registers the window under its handle, and from
 * then on Draw may be entered from other threads. Draw updates the canvas, the packed copy of the
 * last frame and the checksum list under one mutex, then wakes waiters and passes the frame to the
 * next sink, if there is one. The readers take the same mutex and return copies, so a test can
 * look while drawing goes on.
 */
#include "tests/platform/videowindow/OffscreenVideoWindow.h"

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>

namespace videowindow {

namespace {

// Made-up handles count down from -1000: X window ids are positive.
Handle NewHandle()
{
    // Atomic, so windows made on different threads get different handles: -1000, then -1001.
    static std::atomic<Handle> next{-1000};
    return next--;
}

}  // namespace

uint32_t FrameCrc(const uint8_t* pixels, int width, int height, int stride)
{
    // Chaining row by row leaves out the bytes between width * 4 and stride, so equal pictures
    // match whatever their padding.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (int row = 0; row < height; ++row)
        crc = crc32(crc, pixels + static_cast<size_t>(row) * stride, static_cast<uInt>(width) * 4);
    return static_cast<uint32_t>(crc);
}

OffscreenWindow::OffscreenWindow(int width, int height) : OffscreenWindow(width, height, NewHandle(), nullptr)
{
}

OffscreenWindow::OffscreenWindow(int width, int height, Handle handle, Sink* next)
    : m_width(width),
      m_height(height),
      m_handle(handle),
      m_next(next),
      m_canvas(static_cast<size_t>(width) * height * 4, 0)
{
    // Done in the body, when all members exist, since a draw may arrive at once.
    Register(m_handle, this);
}

OffscreenWindow::~OffscreenWindow()
{
    // Runs before the members are destroyed, so no draw can find a dead canvas or mutex.
    Remove(this);
}

bool OffscreenWindow::Has(Handle window)
{
    return window == m_handle && (!m_next || m_next->Has(window));
}

bool OffscreenWindow::Draw(Handle window, const Frame& frame, int x, int y)
{
    if (window != m_handle)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Blit(m_canvas.data(), m_width, m_height, m_width * 4, frame, x, y);
        // Stored without padding: a frame 3 wide with stride 16 is kept as rows of 12 bytes.
        m_last.resize(static_cast<size_t>(frame.width) * frame.height * 4);
        for (int row = 0; row < frame.height; ++row)
            std::memcpy(m_last.data() + static_cast<size_t>(row) * frame.width * 4,
                        frame.pixels + static_cast<size_t>(row) * frame.stride,
                        static_cast<size_t>(frame.width) * 4);
        m_lastWidth = frame.width;
        m_lastHeight = frame.height;
        m_crcs.push_back(FrameCrc(frame.pixels, frame.width, frame.height, frame.stride));
    }
    // The lock is already released, so a slow next sink does not hold up readers. The frame stays
    // recorded even if that sink returns false.
    m_drawn.notify_all();
    return !m_next || m_next->Draw(window, frame, x, y);
}

int OffscreenWindow::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_crcs.size());
}

std::vector<uint32_t> OffscreenWindow::Crcs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_crcs;
}

std::vector<uint8_t> OffscreenWindow::LastFrame(int* width, int* height) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (width)
        *width = m_lastWidth;
    if (height)
        *height = m_lastHeight;
    return m_last;
}

std::vector<uint8_t> OffscreenWindow::Canvas() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_canvas;
}

bool OffscreenWindow::WaitForCount(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The count is tested before sleeping, so frames drawn earlier satisfy the wait at once; a
    // timeout gives false.
    return m_drawn.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [&] { return static_cast<int>(m_crcs.size()) >= count; });
}

}  // namespace videowindow
