// The video renderer: pulls decoded pictures from a video decode engine and writes each one as its
// time comes due on the playback clock, held back by the audio output's delay. A picture that
// carries a new size is reported to the engine (OnVideoSize) first; in render mode 2 nothing is
// drawn and the engine hears OnVideoFrame for each picture, in render mode 0 pictures are taken
// and dropped. What drawing means is Draw's: this base has no output device and takes every
// picture without drawing it (the null video output), so that video tracks play in step and the
// clock keeps running until the window outputs exist; a renderer with a device overrides Open,
// SetGeometry, Close, Draw, GetFrame and WriteLastFrame.
#pragma once

#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Playback/Render/TmxRenderer.h"

#include <cstdint>

class TmxVideoRenderer : public TmxRenderer
{
public:
    explicit TmxVideoRenderer(TmxNotify* engine) : TmxRenderer(kTmxMediaVideo), m_engine(engine) {}

    virtual bool Open(void* window, const TmxRenderGeometry& geometry);
    virtual bool SetGeometry(const TmxRenderGeometry& geometry, void* window);
    // Closes the output device (suspend); the renderer can be opened again.
    virtual bool Close() { return true; }
    // The last picture's bytes and length; false when there is none.
    virtual bool GetFrame(uint8_t** frame, int* length);
    // Draws the last picture again.
    virtual bool WriteLastFrame() { return false; }
    // The next picture applies the output geometry again (a new picture size).
    virtual void Invalidate() {}

    // A negative delay counts as none, so that a lowered audio delay never holds video back for
    // good.
    void SetAudioDelay(int32_t ms) { m_audioDelay = ms < 0 ? 0 : ms; }
    int32_t AudioDelay() const { return m_audioDelay; }
    const TmxRenderGeometry& Geometry() const { return m_geometry; }
    void* Window() const { return m_window; }

    // Renders up to the clock less the audio delay; the playback clock itself is not changed.
    bool Render(int32_t* clockMs) override;
    bool Write(const uint8_t* data, int length, TmxPacket* packet) override;

protected:
    // Draws one picture of `width` x `height`; false when the device is full (drawn again later).
    virtual bool Draw(const TmxPlanes& planes, int width, int height, TmxPacket* packet);

    TmxNotify* m_engine;
    TmxRenderGeometry m_geometry{};
    void* m_window = nullptr;
    int32_t m_audioDelay = 0;
};

// The renderer for a colour space (configuration field 2): a video renderer for the YUV spaces
// 0x3001-0x3006 and the RGB spaces 0x3101-0x3105; null otherwise (0x3FFF logs "Unknown colorspace").
// A program with window outputs puts in its own maker with TmxSetVideoRendererFactory.
TmxVideoRenderer* TmxCreateVideoRenderer(TmxNotify* engine, int32_t colorSpace);
using TmxVideoRendererFactory = TmxVideoRenderer* (*)(TmxNotify* engine, int32_t colorSpace);
void TmxSetVideoRendererFactory(TmxVideoRendererFactory factory);
