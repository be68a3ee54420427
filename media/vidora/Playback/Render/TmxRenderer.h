// The output end of the pipeline: TmxRenderer pulls decoded packets from a track's decode engine and
// writes everything due up to a time to its output device; TmxAudioRenderer plays PCM through a
// TmxAudioDevice. Renderers run on the engine's timer thread, one tick at a time, together with
// their decode engines.
#pragma once

#include "media/vidora/Decoder/TmxPostProcess.h"
#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>
#include <memory>

class TmxAudioDevice;
class TmxDecodeEngine;
class TmxPacket;

class TmxRenderer
{
public:
    static constexpr int kMaxPasses = 100;
    static constexpr int32_t kLateMs = 100;

    explicit TmxRenderer(uint32_t type) : m_type(type) {}
    virtual ~TmxRenderer();
    TmxRenderer(const TmxRenderer&) = delete;
    TmxRenderer& operator=(const TmxRenderer&) = delete;

    // Null logs "Render Attach NULL DecodeEngine failed" and fails.
    virtual bool Attach(TmxDecodeEngine* engine);
    virtual bool Detach();
    // Writes what is due up to the clock (*clockMs; -1 = not set yet, set by the first packet).
    virtual bool Render(int32_t* clockMs);
    virtual bool Pause() { return true; }
    // Returns the current packet to the decode engine.
    virtual bool Release();
    virtual void SetMode(int mode) { m_mode = mode; }
    uint32_t GetType() const { return m_type; }
    virtual bool FillSilence(int32_t) { return true; }
    // Hands the output whatever it still holds back and says whether everything written has been
    // played (renderers without a queued output: at once).
    virtual bool Drain() { return true; }
    // Clock advance after a pass (audio: the device's delay; video: 0).
    virtual int GetClockAdvance() { return 0; }
    // Writes one packet; false when the device is full or failed (written again later).
    virtual bool Write(const uint8_t* data, int length, TmxPacket* packet) = 0;

    // Steps through the decoded packets due up to *timeMs (see the class comment).
    bool RenderUpTo(int32_t* timeMs);
    // Whether a decoded packet waits to be rendered (the decode engine is started when idle).
    bool HasPending();

protected:
    TmxDecodeEngine* m_engine = nullptr;
    TmxPacket* m_current = nullptr;
    uint32_t m_type;
    int m_mode = 1;
    bool m_holding = false;
    int32_t m_lastTime = 0;
    int32_t m_lastDuration = 0;
    int m_lateCount = 0;
};

class TmxAudioRenderer : public TmxRenderer
{
public:
    static constexpr int32_t kSilenceMinMs = 10;

    // The renderer owns `device`.
    explicit TmxAudioRenderer(TmxAudioDevice* device);
    ~TmxAudioRenderer() override;

    bool Open(const TmxAudioFormat& format);
    bool Close();
    bool Pause() override;
    bool Write(const uint8_t* data, int length, TmxPacket* packet) override;
    bool FillSilence(int32_t timeMs) override;
    bool Drain() override;
    int GetClockAdvance() override;
    int GetOutputDelay();
    bool SetVolume(int volume);
    bool SetSpectrum(int on, const int32_t* setup);
    bool GetSpectrum(int32_t** levels);
    // `record` is the 44-byte equaliser record; off (or null) leaves the stored state.
    bool SetEqualizer(int on, const TmxEqRecord* record);

    TmxAudioDevice* Device() const { return m_device; }

private:
    bool NoDevice() const;
    TmxAudioDevice* m_device;
    std::unique_ptr<TmxAudioProcess> m_process;
    TmxAudioFormat m_format{};
    int m_frameBytes = 0;
    bool m_equalizerOn = false;
    TmxEqRecord m_equalizer{};
};
