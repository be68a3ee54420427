#include "media/vidora/Playback/Render/TmxVideoRenderer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxPacket.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
std::atomic<TmxVideoRendererFactory> g_factory{nullptr};
}  // namespace

bool TmxVideoRenderer::Open(void* window, const TmxRenderGeometry& geometry)
{
    return SetGeometry(geometry, window);
}

bool TmxVideoRenderer::SetGeometry(const TmxRenderGeometry& geometry, void* window)
{
    if (static_cast<uint32_t>(geometry.colorSpace) == kTmxRgbRefused) {
        TMX_LOG_ERROR("Video Render error color space");
        return false;
    }
    m_geometry = geometry;
    m_window = window;
    return true;
}

bool TmxVideoRenderer::GetFrame(uint8_t**, int*)
{
    return false;
}

bool TmxVideoRenderer::Render(int32_t* clockMs)
{
    // Compared without sign, as the clock's -1 (not set) lets the first picture through at once.
    if (static_cast<uint32_t>(*clockMs) <= static_cast<uint32_t>(m_audioDelay))
        return true;
    int32_t held = *clockMs - m_audioDelay;
    return RenderUpTo(&held);
}

bool TmxVideoRenderer::Write(const uint8_t* data, int length, TmxPacket* packet)
{
    if (!data || length < static_cast<int>(sizeof(TmxPlanes)) || !packet)
        return true;  // nothing to show: taken
    const TmxMediaInfo& info = packet->Header().mediaInfo;
    if (info.width > 0 && info.height > 0 &&
        (info.width != m_geometry.videoWidth || info.height != m_geometry.videoHeight)) {
        if (m_engine)
            m_engine->OnVideoSize(info.width, info.height);
        m_geometry.videoWidth = info.width;
        m_geometry.videoHeight = info.height;
    }
    if (m_mode == 0)
        return true;
    if (m_mode == 2) {
        if (m_engine)
            m_engine->OnVideoFrame();
        return true;
    }
    TmxPlanes planes;
    std::memcpy(&planes, data, sizeof planes);
    return Draw(planes, m_geometry.videoWidth, m_geometry.videoHeight, packet);
}

bool TmxVideoRenderer::Draw(const TmxPlanes&, int, int, TmxPacket*)
{
    return true;
}

TmxVideoRenderer* TmxCreateVideoRenderer(TmxNotify* engine, int32_t colorSpace)
{
    if (TmxVideoRendererFactory factory = g_factory.load())
        return factory(engine, colorSpace);
    const uint32_t space = static_cast<uint32_t>(colorSpace);
    if ((space >= kTmxYuvFirst && space <= kTmxYuvLast) || (space >= kTmxRgb32 && space <= kTmxRgb16Alt))
        return new (std::nothrow) TmxVideoRenderer(engine);
    if (space == kTmxColorUnknown)
        TMX_LOG_ERROR("Unknown colorspace");
    return nullptr;
}

void TmxSetVideoRendererFactory(TmxVideoRendererFactory factory)
{
    g_factory.store(factory);
}
