/*
 * Draws decoded pictures in one of two ways: the base class converts the planes to RGB in m_frame
 * and gives that buffer to the device, while TmxYuvRenderer hands over the decoded packet itself.
 * RenderUpTo calls Write, which settles the picture size, asking the engine for a new geometry
 * when it changed, and then calls the virtual Draw. Prepare must have succeeded for the current
 * picture size before anything is converted. In mode 2 the window is left alone and the engine is
 * told of each picture, which it can fetch with GetFrame.
 */
#include "media/vidora/Playback/Render/TmxVideoRenderer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Decoder/TmxDecodeEngine.h"
#include "media/vidora/System/Output/TmxVideoDevice.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// When set, it replaces the built-in choice in TmxCreateVideoRenderer; null brings that choice
// back. Being atomic, it can be stored while another thread creates a renderer.
std::atomic<TmxVideoRendererFactory> g_factory{nullptr};

// Bytes a pixel of an RGB output colour space; 0 for the others.
int BytesPerPixel(int32_t colorSpace)
{
    switch (static_cast<uint32_t>(colorSpace)) {
        case kTmxRgb32:
        case kTmxRgb32Alt:
            return 4;
        case kTmxRgb16:
        case kTmxRgb16Alt:
            return 2;
        default:
            return 0;
    }
}

// An output size of 0 is the picture's own, rounded down to even as the conversion draws an odd
// size.
TmxRenderGeometry WithOutputSize(TmxRenderGeometry geometry)
{
    // One missing side replaces both, so a 641x361 picture gives 640x360. With no picture size
    // known the result stays 0x0, which Prepare handles on its own.
    if (geometry.outWidth == 0 || geometry.outHeight == 0) {
        geometry.outWidth = geometry.videoWidth & ~1;
        geometry.outHeight = geometry.videoHeight & ~1;
    }
    return geometry;
}

}  // namespace

TmxVideoRenderer::TmxVideoRenderer(TmxNotify* engine, TmxVideoDevice* device)
    : TmxRenderer(kTmxMediaVideo),
      m_notify(engine),
      m_device(device),
      m_process(new (std::nothrow) TmxVideoProcess)
{
}

TmxVideoRenderer::~TmxVideoRenderer()
{
    // In mode 2 Open returns before it reaches the device, so there is nothing to close. The
    // device is owned here and deleted in either case.
    if (m_device && m_mode != 2)
        m_device->Close();
    delete m_device;
}

bool TmxVideoRenderer::Prepare(const TmxRenderGeometry& requested)
{
    if (!m_device || !m_process) {
        TMX_LOG_ERROR("Video device or Process is NULL");
        return false;
    }
    const TmxRenderGeometry geometry = WithOutputSize(requested);
    if (geometry.outWidth == 0 && geometry.outHeight == 0) {
        // No picture size yet: the first picture's size prepares the frame buffer.
        m_geometry = geometry;
        m_prepared = false;
        return true;
    }
    // When only the position moved, the converter and the picture already in m_frame are kept;
    // going on would fill the buffer with zeros.
    if (m_prepared && geometry.outWidth == m_geometry.outWidth &&
        geometry.outHeight == m_geometry.outHeight && geometry.colorSpace == m_geometry.colorSpace &&
        geometry.videoWidth == m_sourceWidth && geometry.videoHeight == m_sourceHeight) {
        m_geometry = geometry;
        return true;
    }
    if (!m_process->Configure(geometry.outWidth, geometry.outHeight, geometry.colorSpace,
                              geometry.dither == 1))
        return false;
    const int bytes = BytesPerPixel(geometry.colorSpace);
    if (bytes == 0) {
        TMX_LOG_ERROR("Video Render error color space");
        return false;
    }
    // A 640x360 output with 4 bytes a pixel takes 921600 bytes. The source size is stored beside
    // it because Draw converts only pictures of exactly that size.
    m_frame.assign(static_cast<size_t>(geometry.outWidth) * geometry.outHeight * bytes, 0);
    m_geometry = geometry;
    m_sourceWidth = geometry.videoWidth;
    m_sourceHeight = geometry.videoHeight;
    m_prepared = true;
    return true;
}

bool TmxVideoRenderer::Open(void* window, const TmxRenderGeometry& geometry)
{
    if (!Prepare(geometry))
        return false;
    if (m_mode == 2)
        return true;
    return m_device->Open(window, WithOutputSize(geometry));
}

bool TmxVideoRenderer::SetGeometry(const TmxRenderGeometry& geometry, void* window)
{
    if (!Prepare(geometry))
        return false;
    if (m_mode == 2)
        return true;
    return m_device->Configure(WithOutputSize(geometry), window);
}

bool TmxVideoRenderer::Close()
{
    if (!m_device) {
        TMX_LOG_ERROR("Video device is NULL");
        return false;
    }
    return m_mode == 2 || m_device->Close();
}

// The pointer leads into m_frame itself: the next conversion overwrites the picture, and a Prepare
// that rebuilds the buffer can make the pointer invalid.
bool TmxVideoRenderer::GetFrame(uint8_t** frame, int* length)
{
    if (m_frame.empty())
        return false;
    if (frame)
        *frame = m_frame.data();
    if (length)
        *length = static_cast<int>(m_frame.size());
    return true;
}

// The current picture, or the oldest decoded one when there is none.
bool TmxVideoRenderer::TakeCurrent()
{
    // The picture is only peeked and m_holding is left as it is, so RenderUpTo still renders it
    // when its time comes.
    if (!m_current && m_engine && (!m_engine->Peek(&m_current) || !m_current))
        m_current = nullptr;
    return m_current != nullptr;
}

// After a pass that stopped at a picture not yet due, m_current is that waiting picture, so it is
// the one drawn here. It is not released.
bool TmxVideoRenderer::WriteLastFrame()
{
    if (!m_device) {
        TMX_LOG_ERROR("TmxVideoRenderer WriteLastFrame, m_pDevice is NULL");
        return false;
    }
    if (!TakeCurrent()) {
        TMX_LOG_ERROR("TmxVideoRenderer WriteLastFrame get packet failed");
        return false;
    }
    return Redraw(m_current->GetPacketDataAddr(), m_current->GetLength(), m_current);
}

bool TmxVideoRenderer::Redraw(const uint8_t* data, int length, TmxPacket* packet)
{
    return Write(data, length, packet);
}

void TmxVideoRenderer::Invalidate()
{
    if (m_process)
        m_process->Invalidate();
}

bool TmxVideoRenderer::Render(int32_t* clockMs)
{
    // Compared without sign, as the clock's -1 (not set) lets the first picture through at once.
    if (static_cast<uint32_t>(*clockMs) <= static_cast<uint32_t>(m_audioDelay))
        return true;
    // With the clock at 1000 and a delay of 200, pictures up to 800 are drawn. RenderUpTo gets a
    // local copy, so the shared clock is not changed by the pictures.
    int32_t held = *clockMs - m_audioDelay;
    return RenderUpTo(&held);
}

// True means that the picture is taken and may be released; false makes RenderUpTo offer the same
// one again on the next tick. Pictures that can never be drawn therefore answer true, or they
// would block those behind them.
bool TmxVideoRenderer::Write(const uint8_t* data, int length, TmxPacket* packet)
{
    if (!data || length < static_cast<int>(sizeof(TmxPlanes)) || !packet)
        return true;  // nothing to show: taken
    // The data begins with a TmxPlanes record holding plane pointers and a size. It is copied out,
    // so the byte buffer needs no particular alignment.
    TmxPlanes planes;
    std::memcpy(&planes, data, sizeof planes);
    // The picture's size: the decoder's when it says, for the planes hold only that; else the one
    // the container states.
    const TmxMediaInfo& info = packet->Header().mediaInfo;
    const bool decoded = planes.width > 0 && planes.height > 0;
    const int pictureWidth = decoded ? planes.width : info.width;
    const int pictureHeight = decoded ? planes.height : info.height;
    if (pictureWidth > 0 && pictureHeight > 0 &&
        (pictureWidth != m_geometry.videoWidth || pictureHeight != m_geometry.videoHeight)) {
        if (m_notify)
            m_notify->OnVideoSize(pictureWidth, pictureHeight);  // the engine sets the new geometry
        // The engine may have called SetGeometry during OnVideoSize, so the size is compared
        // again, and only a size still unsettled is prepared here.
        if (pictureWidth != m_geometry.videoWidth || pictureHeight != m_geometry.videoHeight) {
            TmxRenderGeometry geometry = m_geometry;
            geometry.videoWidth = pictureWidth;
            geometry.videoHeight = pictureHeight;
            // Even when Prepare fails the new size is stored, so the engine is not notified again
            // for every following picture of that size.
            if (!Prepare(geometry))
                m_geometry = geometry;
        }
    }
    const int width = m_geometry.videoWidth;
    const int height = m_geometry.videoHeight;
    if (width <= 0 || height <= 0)
        return true;  // no picture size known: nothing can be drawn
    if (decoded && (width != planes.width || height != planes.height))
        return true;  // the renderer could not take the picture's size: it is dropped, not misread
    return Draw(planes, width, height, packet);
}

bool TmxVideoRenderer::TakenWithoutDrawing()
{
    // Draw of the base class converts before it calls this, so the engine finds the new picture in
    // m_frame when the event arrives.
    if (m_mode == 2 && m_notify)
        m_notify->OnVideoFrame();
    return m_mode == 0 || m_mode == 2;
}

bool TmxVideoRenderer::Draw(const TmxPlanes& planes, int width, int height, TmxPacket*)
{
    if (!m_device || !m_process) {
        TMX_LOG_ERROR("TmxVideoRenderer::Write NULL");
        return false;
    }
    int length = 0;
    // m_frame and the converter fit only the prepared source size, so any other size skips the
    // conversion and leaves the length at 0.
    if (!m_prepared || width != m_sourceWidth || height != m_sourceHeight ||
        !m_process->Convert(planes.y, planes.u, planes.v, width, height, m_frame.data(), &length))
        length = 0;
    if (TakenWithoutDrawing())
        return true;
    if (length == 0)
        return true;  // nothing converted: the picture is dropped
    return m_device->Draw(m_frame.data(), length);
}

bool TmxYuvRenderer::NoDevice() const
{
    if (m_device)
        return false;
    TMX_LOG_ERROR("Video device is NULL");
    return true;
}

bool TmxYuvRenderer::Open(void* window, const TmxRenderGeometry& geometry)
{
    if (NoDevice())
        return false;
    // Only the picture size is kept, for the comparison in Write; no RGB buffer is prepared, as
    // the device receives the decoded data as it is.
    m_geometry.videoWidth = geometry.videoWidth;
    m_geometry.videoHeight = geometry.videoHeight;
    return m_mode == 2 || m_device->Open(window, geometry);
}

bool TmxYuvRenderer::SetGeometry(const TmxRenderGeometry& geometry, void* window)
{
    if (NoDevice())
        return false;
    m_geometry.videoWidth = geometry.videoWidth;
    m_geometry.videoHeight = geometry.videoHeight;
    return m_mode == 2 || m_device->Configure(geometry, window);
}

bool TmxYuvRenderer::GetFrame(uint8_t** frame, int* length)
{
    const bool have = TakeCurrent();
    // The address belongs to the packet and holds only until that packet is released. With no
    // picture the outputs are set to null and 0.
    if (frame)
        *frame = have ? m_current->GetPacketDataAddr() : nullptr;
    if (length)
        *length = have ? m_current->GetLength() : 0;
    return have;
}

bool TmxYuvRenderer::Draw(const TmxPlanes&, int, int, TmxPacket* packet)
{
    if (!m_device) {
        TMX_LOG_ERROR("TmxYuvRenderer::Write NULL");
        return false;
    }
    if (TakenWithoutDrawing())
        return true;
    return m_device->Draw(packet->GetPacketDataAddr(), packet->GetLength());
}

bool TmxYuvRenderer::Redraw(const uint8_t* data, int, TmxPacket* packet)
{
    return !NoDevice() && m_device->Redraw(data, packet);
}

TmxVideoRenderer* TmxCreateVideoRenderer(TmxNotify* engine, int32_t colorSpace)
{
    if (TmxVideoRendererFactory factory = g_factory.load())
        return factory(engine, colorSpace);
    const uint32_t space = static_cast<uint32_t>(colorSpace);
    const bool yuv = space >= kTmxYuvFirst && space <= kTmxYuvLast;
    // Colour space 0 means no video renderer and fails without a message. kTmxRgbRefused lies
    // inside the accepted range, so a renderer is created, but BytesPerPixel gives 0 for it and
    // Prepare then fails once a size is known.
    if (!yuv && !(space >= kTmxRgb32 && space <= kTmxRgb16Alt)) {
        if (space == kTmxColorUnknown)
            TMX_LOG_ERROR("Unknown colorspace");
        return nullptr;
    }
    TmxVideoDevice* device = TmxCreateVideoDevice();
    if (!device)
        return nullptr;
    TmxVideoRenderer* renderer = yuv ? new (std::nothrow) TmxYuvRenderer(engine, device)
                                     : new (std::nothrow) TmxVideoRenderer(engine, device);
    // The renderer's destructor deletes the device, so it is deleted here only when no renderer
    // was created to own it.
    if (!renderer)
        delete device;
    return renderer;
}

void TmxSetVideoRendererFactory(TmxVideoRendererFactory factory)
{
    g_factory.store(factory);
}
