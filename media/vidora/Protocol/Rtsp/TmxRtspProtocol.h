// The source for rtsp:// URLs: it runs the RTSP streaming client on its own 50 ms timer (5 ms until
// the session plays: the client takes one answer a tick, so the start's exchanges would otherwise
// cost 50 ms each), takes the
// audio and video frames the client has rebuilt from RTP (keeping the two streams within 20 s of
// each other), hands each to the engine as one frame record (StreamerFrame followed by nothing:
// the record points at its payload) and turns the client's status into the source result codes.
//
// Pause, Resume, Seek and Close come from the engine's worker and only set what the tick reads;
// both run under the engine's lock.
#pragma once

#include "media/vidora/Protocol/File/TmxProtocol.h"

#include <cstdint>

struct StreamerSession;
struct StreamerFrame;
class TmxTimer;

class TmxRtspProtocol : public TmxProtocol, public TmxNotify
{
public:
    static constexpr uint32_t kTickMs = 50;
    static constexpr uint32_t kStartTickMs = 5;
    static constexpr int kFramesPerTick = 8;
    static constexpr int32_t kIdleLimitMs = 60000;
    static constexpr int32_t kMaxGapMs = 20000;
    static constexpr int32_t kResyncMs = 5000;
    // Redirects followed in a row before the source gives up (100).
    static constexpr int kMaxRedirects = 8;

    TmxRtspProtocol(TmxNotify* owner, const char* url);
    ~TmxRtspProtocol() override;

    bool Open() override;
    bool Seek(int32_t positionMs) override;
    bool Pause() override;
    bool Resume() override;
    bool Close() override;
    bool SetBitrate(uint32_t bitsPerSecond) override;
    int OnTime() override;

    int32_t Rate() const { return m_rate; }
    StreamerSession* Client() const { return m_client; }
    bool Stopped() const { return m_stopped != 0; }

private:
    enum Track { kVideo = 0, kAudio = 1 };
    bool PrepareBuffers();
    // 1 taken, 0 not.
    int TakeFrame(int track);
    void TakeFrames();
    void Report(int code) { m_owner->OnProtocolEvent(code); }
    void Stop() { m_stopped = 1; }
    void Arm(uint32_t ms);
    int EndResult(int status);

    TmxNotify* m_tickOwner;
    TmxTimer* m_timer = nullptr;
    StreamerSession* m_client = nullptr;
    StreamerFrame* m_frames[2] = {nullptr, nullptr};
    int32_t m_rate = 64;
    int32_t m_idle[2] = {0, 0};
    int64_t m_first[2] = {-1, -1};
    int64_t m_last[2] = {0, 0};
    uint8_t m_stopped = 0;
    uint32_t m_stepMs = kTickMs;  // the time the armed tick stands for
    uint8_t m_ready[2] = {0, 0};
    int m_redirects = 0;
};

// The RTSP source for `url`, or null.
TmxProtocol* TmxRtspProtocolCreate(const char* url, TmxNotify* owner);
