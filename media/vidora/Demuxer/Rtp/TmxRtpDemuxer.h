// The demuxer of rtsp:// and frtsp:// URLs. It parses no bytes: the RTSP source hands over one
// frame record (StreamerFrame) per call, already rebuilt from RTP. Up to two streams become tracks
// 0 and 1; the demuxer derives the media information, rebases the timestamps to the stream's
// start, finds video key frames (holding back a first H.264 frame without a picture until the
// first key frame), frames AAC with ADTS headers and gathers audio into packets of about 300 ms.
// A live stream drops audio until its first video key frame.
#pragma once

#include "media/vidora/Demuxer/Common/TmxAudioAggregate.h"
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

#include <cstdint>

class TmxPacket;
struct StreamerFrame;

class TmxRtpDemuxer : public TmxDemuxer
{
public:
    TmxRtpDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxRtpDemuxer() override;

    bool Ready() const { return m_aggregation.aggData != nullptr; }

    uint8_t IsAccepting() override { return 1; }
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;
    bool Seek(int32_t ms) override;
    bool Reset() override;

    bool AtEnd() const { return m_end; }

private:
    struct Entry
    {
        uint32_t id;  // 0 free
        int32_t trackId;
        int32_t clockRate;
        int32_t previous;  // previous rebased time, 0 none
    };
    Entry* FindEntry(const StreamerFrame& frame);
    void Audio(Entry& entry, const StreamerFrame& frame, int64_t total);
    void Video(Entry& entry, const StreamerFrame& frame);
    void Offer(TmxPacket* packet);

    Entry m_entries[2] = {};
    int64_t m_audioBase = -1;
    int64_t m_videoBase = -1;
    bool m_hasVideo = false;
    int m_waiting = 0;  // bit 0 drops video, bit 1 audio, until a video key frame
    bool m_end = false;
    int32_t m_duration = 0;
    bool m_aacProbed = false;
    TmxPacket* m_pending = nullptr;  // a first H.264 frame without a picture
    int32_t m_audioLimit = 300;
    TmxAudioAggregator m_aggregator{&m_aggregation};
};
