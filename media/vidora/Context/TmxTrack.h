// A track: the jitter buffer of one elementary stream, indexed by packet sequence number. The
// engine files each demuxed packet into it (Add); it hands them out in sequence order (Get) with
// timestamps kept monotonic, measures the playing time it holds, and seeks inside what it holds.
//
// The window: `capacity` slots hold the sequence numbers base .. base + capacity - 1; the packets
// from readSeq to lastSeq lie inside it. A new track's window starts at 0; after Clear the next
// packet's number starts it wherever it lies (`restart`). Add returns 1 (stored), 0 (refused for
// now: the caller offers it again) or -1 (dropped: late, duplicate or empty).
//
// A video track (TmxVideoTrack) adds a key-frame index for seeking and hands out nothing after a
// lost packet until the next Seek or Clear.
#pragma once

#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <cstdint>

class TmxTrack
{
public:
    static constexpr int32_t kCapacity = 1000;

    // A TmxVideoTrack for a video packet type, else a TmxTrack.
    static TmxTrack* Create(TmxNotify* engine, TmxMemPool* pool, uint32_t trackId, uint32_t type);
    TmxTrack(TmxNotify* engine, TmxMemPool* pool, uint32_t trackId, uint32_t type);
    virtual ~TmxTrack();
    TmxTrack(const TmxTrack&) = delete;
    TmxTrack& operator=(const TmxTrack&) = delete;

    // True when the packet was stored or dropped, false when it is refused for now.
    virtual bool Add(TmxPacket* packet);
    // The next packet in sequence order into `packet`; false when there is none.
    virtual bool Get(TmxPacket* packet);
    // Moves the read position to *timeMs (in) and gives the timestamp of the read position (out).
    virtual bool Seek(int32_t* timeMs);
    virtual bool Clear();

    // 1 stored, 0 refused for now, -1 dropped.
    int AddPacket(TmxPacket* packet);

    void SetRenderer(void* renderer) { m_renderer = renderer; }
    void* Renderer() const { return m_renderer; }
    void SetDecodeEngine(void* engine) { m_decodeEngine = engine; }
    void* DecodeEngine() const { return m_decodeEngine; }
    void SetDecodedTime(int32_t ms) { m_decodedMs = ms; }
    void SetDecodedCount(int32_t n) { m_decodedCount = n; }
    uint32_t MediaType() const { return m_codec & 0xFF00; }
    uint32_t Codec() const { return m_codec; }
    // Play time held: from the read position to the end of the last packet, plus what is decoded.
    int32_t BufferedTime() const;
    int32_t BufferedCount() const;
    // A packet was played: counts towards the next OnTrackBuffered.
    void OnRendered(const TmxPacket* packet);
    // Media added between two reports of what the track holds: 1000 ms, or less for a player that
    // starts with less buffered (it would otherwise wait for the first whole second).
    void SetReportStep(int32_t ms) { m_reportMs = ms > 0 && ms < 1000 ? ms : 1000; }

    int32_t ReadSeq() const { return m_readSeq; }
    int32_t LastSeq() const { return m_lastSeq; }
    int32_t Base() const { return m_base; }

protected:
    TmxPacketSlot* Slot(int32_t seq) const { return &m_slots[seq - m_base]; }
    int32_t SlotTimestamp(int32_t seq) const { return TmxPacket::SlotTimestamp(*Slot(seq)); }
    void ReleaseSlot(TmxPacketSlot* slot);
    // Returns the data of the slots before readSeq to the pool and zeroes them; tells the engine.
    void FlushBeforeRead();
    // Seeks readSeq by time over the slots; the shared part of Seek.
    bool SeekSlots(int32_t timeMs);

    TmxNotify* m_engine;
    TmxMemPool* m_pool;
    uint32_t m_trackId;
    uint32_t m_codec;
    void* m_renderer = nullptr;
    void* m_decodeEngine = nullptr;
    bool m_restart = false;
    TmxPacketSlot* m_slots = nullptr;
    int32_t m_base = 0;
    int32_t m_readSeq = 0;
    int32_t m_lastSeq = 0;
    int32_t m_decodedMs = 0;
    int32_t m_decodedCount = 0;
    int32_t m_addedMs = 0;
    int32_t m_takenMs = 0;
    int32_t m_reportMs = 1000;
};

class TmxVideoTrack : public TmxTrack
{
public:
    static constexpr int32_t kKeyCapacity = 100;

    TmxVideoTrack(TmxNotify* engine, TmxMemPool* pool, uint32_t trackId, uint32_t type);
    ~TmxVideoTrack() override;
    bool Add(TmxPacket* packet) override;
    // Refuses unless the next packet follows the one handed out last.
    bool Get(TmxPacket* packet) override;
    // Seeks to the last key frame at or before *timeMs.
    bool Seek(int32_t* timeMs) override;
    bool Clear() override;

private:
    void ClearKeys();
    TmxKeyEntry* m_keys = nullptr;
    int32_t m_keyRead = 0;
    int32_t m_keyCount = 0;
    TmxPacketHeader m_lastOut{};
};
