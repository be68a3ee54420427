// The video renderers: they pull decoded pictures from a video decode engine and write each one as
// its time comes due on the playback clock, held back by the audio output's delay. A picture that
// carries a new size is reported to the engine (OnVideoSize) first. TmxVideoRenderer converts every
// picture into a frame buffer of the output size and colour space and hands the buffer to its
// video device, which draws it into the host's window; TmxYuvRenderer hands the planar picture to
// the device as it is. Render mode 1 draws, 2 draws nothing and raises OnVideoFrame for each
// picture (the host fetches it with GetFrame), 0 takes pictures without drawing them.
//
// Open, SetGeometry and Close come from the engine's worker or the host's thread, Write from the
// playback clock's tick; the engine never runs them at the same time.
#pragma once

#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Decoder/TmxPostProcess.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Playback/Render/TmxRenderer.h"

#include <cstdint>
#include <memory>
#include <vector>

class TmxVideoDevice;

class TmxVideoRenderer : public TmxRenderer
{
public:
    // The renderer owns `device` (null: nothing can be opened).
    explicit TmxVideoRenderer(TmxNotify* engine, TmxVideoDevice* device = nullptr);
    ~TmxVideoRenderer() override;

    // `window` is the address of the window handle. An output size of 0 is the picture's own;
    // while no picture size is known the frame buffer waits for the first picture's.
    virtual bool Open(void* window, const TmxRenderGeometry& geometry);
    virtual bool SetGeometry(const TmxRenderGeometry& geometry, void* window);
    // Closes the output device (suspend); the renderer can be opened again.
    virtual bool Close();
    // The frame buffer and its length; false when there is none.
    virtual bool GetFrame(uint8_t** frame, int* length);
    // Draws the current (or next) picture again; false without one.
    virtual bool WriteLastFrame();
    // The next picture applies the output geometry again (a new picture size).
    virtual void Invalidate();

    // A negative delay counts as none, so that a lowered audio delay never holds video back for
    // good.
    void SetAudioDelay(int32_t ms) { m_audioDelay = ms < 0 ? 0 : ms; }
    int32_t AudioDelay() const { return m_audioDelay; }
    const TmxRenderGeometry& Geometry() const { return m_geometry; }
    TmxVideoDevice* Device() const { return m_device; }

    // Renders up to the clock less the audio delay; the playback clock itself is not changed.
    bool Render(int32_t* clockMs) override;
    // Reports a new picture size, then Draws the picture.
    bool Write(const uint8_t* data, int length, TmxPacket* packet) override;

protected:
    // Writes one I420 picture of `width` x `height`: converted into the frame buffer and drawn by
    // the device as the render mode says; false when the device is full or failed (written again
    // later).
    virtual bool Draw(const TmxPlanes& planes, int width, int height, TmxPacket* packet);
    virtual bool Redraw(const uint8_t* data, int length, TmxPacket* packet);
    // Sets up conversion and frame buffer for `geometry`; false when it cannot be drawn.
    bool Prepare(const TmxRenderGeometry& geometry);
    bool TakeCurrent();
    // Render modes 0 and 2 take a picture without drawing it; 2 reports it to the engine.
    bool TakenWithoutDrawing();

    TmxNotify* m_notify;
    TmxVideoDevice* m_device;
    std::unique_ptr<TmxVideoProcess> m_process;
    std::vector<uint8_t> m_frame;
    TmxRenderGeometry m_geometry{};
    bool m_prepared = false;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int32_t m_audioDelay = 0;
};

// Passes planar pictures to its device without conversion.
class TmxYuvRenderer : public TmxVideoRenderer
{
public:
    using TmxVideoRenderer::TmxVideoRenderer;

    bool Open(void* window, const TmxRenderGeometry& geometry) override;
    bool SetGeometry(const TmxRenderGeometry& geometry, void* window) override;
    // The current picture's bytes (taking one from the decode engine when there is none).
    bool GetFrame(uint8_t** frame, int* length) override;

protected:
    bool Draw(const TmxPlanes& planes, int width, int height, TmxPacket* packet) override;
    bool Redraw(const uint8_t* data, int length, TmxPacket* packet) override;

private:
    bool NoDevice() const;
};

// The renderer for a colour space (configuration field 2) over a new video device: a YUV renderer
// for 0x3001-0x3006, a video renderer for 0x3101-0x3105; null otherwise (0x3FFF logs "Unknown
// colorspace"). A test or tool puts in its own maker with TmxSetVideoRendererFactory.
TmxVideoRenderer* TmxCreateVideoRenderer(TmxNotify* engine, int32_t colorSpace);
using TmxVideoRendererFactory = TmxVideoRenderer* (*)(TmxNotify* engine, int32_t colorSpace);
void TmxSetVideoRendererFactory(TmxVideoRendererFactory factory);
