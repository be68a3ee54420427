// The base of every demuxer: the engine hands it the source bytes with Input, it answers with the
// stream description and the packets through TmxNotify. A packet the engine refuses is kept and
// offered again before any new byte is parsed.
#pragma once

#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>

class TmxMemPool;
class TmxNotify;
class TmxPacket;

// The demuxer kinds; the kind is also field 0 (`container`) of the demuxer's TmxMediaInfo.
enum TmxDemuxerKind : int32_t {
    kTmxDemuxMp4 = 1,
    kTmxDemuxAac = 3,
    kTmxDemuxMpegAudio = 4,
    kTmxDemuxAmr = 5,
    kTmxDemuxAmrWb = 6,  // recognised, no demuxer
    kTmxDemuxTmxm = 7,
    kTmxDemuxMpegTs = 8,
    kTmxDemuxFlv = 9,
    kTmxDemuxH264 = 10,
    kTmxDemuxWav = 11,
    kTmxDemuxRtp = 0x100,  // chosen by the URL's scheme, before the suffix table
    kTmxDemuxUnknown = 4095,
};

// Where audio demuxers gather frames into one packet.
struct TmxAggregation
{
    uint8_t* aggData;     // kTmxAggregationSize bytes
    int32_t aggLength;    // bytes gathered
    int32_t aggCount;     // sequence number of the next audio packet
    int32_t aggTrackId;   // track of the gathered frames
    int32_t aggTime;      // ms of the gathered packet, -1 for none
    int32_t aggDuration;  // ms gathered so far
};
constexpr int32_t kTmxAggregationSize = 30000;

class TmxDemuxer
{
public:
    TmxDemuxer(TmxMemPool* pool, TmxNotify* notify, int32_t kind);
    virtual ~TmxDemuxer();
    TmxDemuxer(const TmxDemuxer&) = delete;
    TmxDemuxer& operator=(const TmxDemuxer&) = delete;

    virtual bool Seek(int32_t ms) = 0;
    // Asks the engine to move the source to `position`.
    virtual bool SeekToByte(int64_t position);
    // Drops the kept packet and takes packets again; subclasses call it first.
    virtual bool Reset();
    virtual uint8_t IsAccepting();
    virtual void OnProtocolConnTime(int32_t ms);
    virtual void OnProtocolAVTimeStamp(int32_t audio, int32_t video);
    virtual void OnNewSegment();
    virtual bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) = 0;

    // One block of the source. A block at a position >= 0 whose end reaches the total ends the
    // source (position -1: a block without a place, which never does). While a refused packet is kept the
    // block is not parsed: the kept packet is offered again and the answer is false, so that the caller
    // delivers the same block again later.
    bool Input(const uint8_t* data, int32_t length, int64_t position, int64_t total);

    const TmxMediaInfo& MediaInfo() const { return m_mediaInfo; }
    bool EndReached() const { return m_endReached != 0; }

protected:
    // Hands a packet to the engine. False when the engine is not taking packets (the packet stays
    // with the caller); otherwise true, and the demuxer owns the packet: destroyed when accepted,
    // kept when refused.
    bool SubmitPacket(TmxPacket* packet);

    TmxMemPool* m_pool;
    TmxNotify* m_notify;
    TmxMediaInfo m_mediaInfo{};
    TmxContentInfo* m_contentInfo = nullptr;
    TmxAggregation m_aggregation{};
    int64_t m_totalSize = 0;
    TmxPacket* m_kept = nullptr;
    uint8_t m_accepting = 1;
    uint8_t m_endReached = 0;
};

// The kind of demuxer for a lower-cased URL (the table of suffixes and substrings).
int32_t TmxDemuxerKindOf(const char* lowerUrl);
