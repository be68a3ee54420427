// The demuxer of the engine's own streaming container: a header describing at most one audio and
// one video track, an optional index of key-frame times and positions, then `$` packets of one
// access unit each with a millisecond timestamp. Audio frames are gathered into packets of about
// 300 ms; seeking goes through the index (or in proportion for audio-only streams).
#pragma once

#include "media/vidora/Demuxer/Common/TmxAudioAggregate.h"
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

#include <cstdint>

class TmxTmxmDemuxer : public TmxDemuxer
{
public:
    TmxTmxmDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxTmxmDemuxer() override;

    bool Ready() const { return m_buffer != nullptr && m_aggregation.aggData != nullptr; }

    bool Seek(int32_t ms) override;
    bool Reset() override;
    // The source reconnected and the stream starts again from its header, on a shifted timeline.
    void OnProtocolConnTime(int32_t ms) override;
    void OnProtocolAVTimeStamp(int32_t audio, int32_t video) override;
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    // The position of the index entry nearer to `ms` (the earlier on a tie); -1 without entries.
    int64_t IndexLookup(int32_t ms) const;
    int32_t StreamDuration() const { return m_duration; }

    static constexpr int32_t kBufferSize = 307200;
    static constexpr int32_t kHeaderSize = 7;
    static constexpr int32_t kMaxVideoPacket = 25000;  // plausible lengths when resynchronising
    static constexpr int32_t kMaxAudioPacket = 1000;
    static constexpr int64_t kVideoWrapMs = 47721000;  // floor((2^32 - 1) / 90000) * 1000

private:
    // A plausible packet start in [start, start + n - 1): its offset from the buffer, -1 for none.
    int32_t Resync(int32_t start, int32_t n) const;
    bool Dispatch(const uint8_t* packet, int32_t length);
    bool VideoPacket(uint32_t trackId, int32_t timestamp, const uint8_t* payload, int32_t length);
    bool AudioPacket(uint32_t trackId, int32_t timestamp, const uint8_t* payload, int32_t length);
    void Offer(TmxPacket* packet);
    int ReadHeader();  // 1 parsed, 0 more data, -1 fatal
    int ReadIndex();   // 1 read, 0 more data

    uint8_t* m_buffer = nullptr;
    int32_t m_read = 0;
    int32_t m_fill = 0;
    bool m_headerParsed = false;
    bool m_indexRead = false;
    int32_t m_trackCount = 0;
    uint32_t m_audio[7] = {};
    uint32_t m_video[7] = {};
    int64_t m_indexCount = -1;    // -1 until the count is read
    uint32_t* m_index = nullptr;  // time, position pairs
    int32_t m_keyScan = 0;
    bool m_aacProbed = false;
    int32_t m_audioFirst = 0, m_videoFirst = 0;
    bool m_audioFirstSet = false, m_videoFirstSet = false;
    int32_t m_audioPrevious = 0, m_videoPrevious = 0;
    bool m_audioPreviousSet = false, m_videoPreviousSet = false;
    int32_t m_videoCount = 0;
    int32_t m_audioOffset = 0, m_videoOffset = 0;
    int32_t m_duration = 0;
    bool m_durationSet = false;
    int m_live = 0;  // 3 while waiting for the first video configuration frame
    int32_t m_audioLimit = 300;
    TmxPacket* m_held = nullptr;
    TmxAudioAggregator m_aggregator{&m_aggregation};
};
