/*
 * Checks finished frames against a configured geometry and passes them to a host window.
 * TmxPosixVideoDevice resolves the window handle, validates the geometry and owns at most one
 * TmxWindowOutput, which does the drawing through videowindow. Frames are accepted only after Open
 * or Configure has made that output, and Close drops it.
 */
#include "media/vidora/System/Output/TmxVideoDevice.h"

#include "platform/videowindow/VideoWindow.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

bool SameGeometry(const TmxRenderGeometry& a, const TmxRenderGeometry& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Output width x height x 4, or -1 when a side is negative or the frame would not fit an int.
int64_t FrameBytesOf(const TmxRenderGeometry& geometry)
{
    if (geometry.outWidth < 0 || geometry.outHeight < 0)
        return -1;
    // The product is taken in 64 bits so that the limit can be tested: 320 x 240 gives 307200
    // bytes, while 40000 x 20000 would need 3200000000 and yields -1. A zero side gives 0, which
    // Configure accepts but the output's Draw refuses.
    const int64_t bytes = static_cast<int64_t>(geometry.outWidth) * geometry.outHeight * 4;
    return bytes > std::numeric_limits<int>::max() ? -1 : bytes;
}

}  // namespace

TmxVideoDevice::~TmxVideoDevice() = default;

bool TmxWindowOutput::Open(int32_t window, const TmxRenderGeometry& geometry)
{
    m_window = window;
    return Reconfigure(geometry, nullptr);
}

bool TmxWindowOutput::Reconfigure(const TmxRenderGeometry& geometry, const int32_t* window)
{
    m_geometry = geometry;
    if (window)
        m_window = *window;
    return true;
}

bool TmxWindowOutput::Draw(const uint8_t* frame, int length)
{
    const int64_t expected = FrameBytesOf(m_geometry);
    if (!frame || expected <= 0 || length != expected)
        return false;
    const videowindow::Frame picture{frame, m_geometry.outWidth, m_geometry.outHeight,
                                     m_geometry.outWidth * 4};
    videowindow::Draw(m_window, picture, m_geometry.x, m_geometry.y);
    return true;
}

std::unique_ptr<TmxWindowOutput> TmxCreateVideoOutput(int32_t window, const TmxRenderGeometry& geometry)
{
    std::unique_ptr<TmxWindowOutput> output(new (std::nothrow) TmxWindowOutput);
    if (!output || !output->Open(window, geometry))
        return nullptr;
    return output;
}

bool TmxPosixVideoDevice::Open(void* window, const TmxRenderGeometry& geometry)
{
    if (!window || m_output)
        return false;
    m_window = *static_cast<const int32_t*>(window);
    if (!videowindow::IsWindow(m_window)) {
        // The unknown handle is forgotten, so a later Configure without a window cannot pick it
        // up.
        m_window = 0;
        return false;
    }
    return Configure(geometry, window);
}

bool TmxPosixVideoDevice::Configure(const TmxRenderGeometry& geometry, void* window)
{
    if (m_output && SameGeometry(geometry, m_geometry))
        return true;
    if (static_cast<uint32_t>(geometry.colorSpace) != kTmxRgb32)
        return false;
    // This and the colour space test come before any member changes, so a refused geometry leaves
    // a live output drawing with the old one.
    const int64_t bytes = FrameBytesOf(geometry);
    if (bytes < 0)
        return false;
    if (window)
        m_window = *static_cast<const int32_t*>(window);
    if (m_output) {
        if (m_output->Reconfigure(geometry, &m_window)) {
            m_frameBytes = static_cast<int>(bytes);
            m_geometry = geometry;
            return true;
        }
        m_output.reset();
    }
    m_output = TmxCreateVideoOutput(m_window, geometry);
    if (!m_output)
        return false;
    // Size and geometry are recorded only once the output exists, which keeps Draw's length test
    // in step with what the output expects.
    m_frameBytes = static_cast<int>(bytes);
    m_geometry = geometry;
    return true;
}

bool TmxPosixVideoDevice::Draw(const uint8_t* frame, int length)
{
    if (!m_output)
        return false;
    if (length != m_frameBytes)
        return true;  // not a frame of this geometry: dropped
    return m_output->Draw(frame, length);
}

bool TmxPosixVideoDevice::Close()
{
    if (m_output)
        m_output->Close();
    // The geometry stays behind, but Configure's shortcut also asks for a live output, so opening
    // again with the same geometry makes a new one.
    m_output.reset();
    return true;
}

TmxVideoDevice* TmxCreateVideoDevice()
{
    return new (std::nothrow) TmxPosixVideoDevice;
}
