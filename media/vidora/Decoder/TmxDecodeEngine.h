// The decode engines: driven by a timer of the engine's timer service, each tick takes one packet
// from its track, decodes it through its decoder into the next free item of a small output list
// (3 items for audio, 1 for video), and the renderer peeks and pops decoded items from it.
//
// States: 1 idle (no tick pending) -> Start -> 2 started (first tick in 1 ms) -> first tick -> 4
// running -> Stop -> 3 stopping -> next tick -> 1. A full output list also makes the engine idle;
// the renderer's next Peek starts it again. Next ticks: 1 ms after a packet (decoded or not), 50 ms
// when the track is empty, 100 ms after an invalid packet.
#pragma once

#include "media/vidora/Common/TmxList.h"
#include "media/vidora/Context/TmxTrack.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <cstdint>

class TmxTimer;

class TmxDecodeEngine : public TmxNotify
{
public:
    enum State { kIdle = 1, kStarted = 2, kStopping = 3, kRunning = 4 };

    ~TmxDecodeEngine() override;
    TmxDecodeEngine(const TmxDecodeEngine&) = delete;
    TmxDecodeEngine& operator=(const TmxDecodeEngine&) = delete;

    // The timer's tick.
    int OnTime() override;
    virtual bool Start();
    virtual bool Stop();
    // Drops what is decoded and starts again.
    virtual bool Flush();
    // The oldest decoded item (starting the engine when idle).
    virtual bool Peek(TmxPacket** packet);
    // Frees the oldest decoded item and clears *packet.
    virtual bool Pop(TmxPacket** packet);
    // 0 decoded (*produced set), 1 the callee decided about the next tick, 2 failed (next in 1 ms).
    virtual int DecodePacket(const uint8_t* input, int length, uint8_t* output, int* produced) = 0;

    int State() const { return m_state; }
    int OutCount() const { return m_outCount; }
    int32_t DecodedMs() const { return m_decodedMs; }
    TmxDecoder* Decoder() const { return m_decoder; }

protected:
    TmxDecodeEngine(TmxNotify* engine, TmxMemPool* decodePool, TmxTrack* track, int32_t selector, bool audio);
    void Schedule(uint32_t ms);
    const char* Name() const { return m_audio ? "AudioDecodeEngine" : "VideoDecodeEngine"; }

    TmxNotify* m_engine;
    TmxTrack* m_track;
    TmxTimer* m_timer = nullptr;
    int m_state = kIdle;
    int m_outCapacity;
    int m_outCount = 0;
    int32_t m_decodedMs = 0;
    TmxPacket m_current;
    TmxPacketList m_output;
    TmxMediaInfo* m_formatCopy = nullptr;
    TmxDecoder* m_decoder = nullptr;
    bool m_audio;
};

class TmxAudioDecodeEngine : public TmxDecodeEngine
{
public:
    static constexpr int32_t kMaxPacketMs = 600;
    TmxAudioDecodeEngine(TmxNotify* engine, TmxMemPool* decodePool, TmxTrack* track, int32_t selector);
    int DecodePacket(const uint8_t* input, int length, uint8_t* output, int* produced) override;
    // Sizes the output items for `ms` of `rate` Hz `channels` PCM (4 bytes a sample, as for 32-bit
    // output); false when an argument is 0.
    bool SetFormat(int32_t rate, int32_t channels, int32_t ms);
    int32_t ItemSize() const { return m_itemSize; }

private:
    int32_t m_maxMs = 0;
    int32_t m_itemSize = 0;
};

class TmxVideoDecodeEngine : public TmxDecodeEngine
{
public:
    TmxVideoDecodeEngine(TmxNotify* engine, TmxMemPool* decodePool, TmxTrack* track, int32_t selector);
    int DecodePacket(const uint8_t* input, int length, uint8_t* output, int* produced) override;
    // The output item holds one TmxPlanes record.
    bool ReserveOutput();
};
