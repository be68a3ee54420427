// The video output device of the play engine: a video renderer hands it finished 32-bit RGB
// frames of the output size, and the device draws each one unscaled at (x, y) of the host's window
// through a window output. Windows are the int handles of the play requests, looked up in the
// program's video windows (platform/videowindow): a handle no sink knows is not a window, and the
// device does not open on it.
//
// Lifecycle: no output -> Open/Configure (output made) -> Draw ... -> Close (no output); a geometry
// change with a live output goes through its Reconfigure, and an output that refuses it is
// replaced. Used from one renderer thread at a time; no lock of its own.
#pragma once

#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>
#include <memory>

class TmxPacket;

class TmxVideoDevice
{
public:
    virtual ~TmxVideoDevice();
    // `window` is the address of the window handle.
    virtual bool Open(void* window, const TmxRenderGeometry& geometry) = 0;
    virtual bool Close() = 0;
    // `window`: the address of the window handle, or null to keep the one known.
    virtual bool Configure(const TmxRenderGeometry& geometry, void* window) = 0;
    virtual bool Draw(const uint8_t* frame, int length) = 0;
    // Draws a picture again as its renderer passes it (planar pictures of the YUV renderer):
    // nothing to do for these devices.
    virtual bool Redraw(const uint8_t*, TmxPacket*) { return true; }
};

// Where a device's frames go: output width x output height pixels of four bytes, top row first,
// copied unscaled to (x, y) of the window's client area.
class TmxWindowOutput
{
public:
    bool Open(int32_t window, const TmxRenderGeometry& geometry);
    bool Close() { return true; }
    // `window` null keeps the window.
    bool Reconfigure(const TmxRenderGeometry& geometry, const int32_t* window);
    // False unless `length` is output width x output height x 4. A window that has gone away in
    // the meantime takes the frame and shows nothing.
    bool Draw(const uint8_t* frame, int length);

private:
    int32_t m_window = 0;
    TmxRenderGeometry m_geometry{};
};

// Makes and opens the output for `window`; null when it cannot be opened.
std::unique_ptr<TmxWindowOutput> TmxCreateVideoOutput(int32_t window, const TmxRenderGeometry& geometry);

class TmxPosixVideoDevice : public TmxVideoDevice
{
public:
    // False for a null address, when an output exists, or when the handle names no window; else
    // Configure's answer.
    bool Open(void* window, const TmxRenderGeometry& geometry) override;
    bool Close() override;
    // True at once for the geometry known; false for any colour space but 32-bit RGB (0x3101) or
    // an output size whose frame does not fit 2 GiB.
    bool Configure(const TmxRenderGeometry& geometry, void* window) override;
    // A length other than the frame's (output width x height x 4) is dropped and answered true;
    // false without an output.
    bool Draw(const uint8_t* frame, int length) override;

    int FrameBytes() const { return m_frameBytes; }
    bool HasOutput() const { return m_output != nullptr; }

private:
    int32_t m_window = 0;
    std::unique_ptr<TmxWindowOutput> m_output;
    int m_frameBytes = 0;
    TmxRenderGeometry m_geometry{};
};

TmxVideoDevice* TmxCreateVideoDevice();
