// The demuxer of FLV files and streams: H.264 frames one per packet, AAC frames behind ADTS
// headers gathered into packets of about 300 ms; the metadata gives duration, file size, picture
// size and rates, and seeking is proportional to the file size.
#pragma once

#include "media/vidora/Demuxer/Common/TmxAudioAggregate.h"
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Flv/TmxFlvParse.h"

class TmxFlvDemuxer : public TmxDemuxer
{
public:
    TmxFlvDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxFlvDemuxer() override;

    bool Ready() const { return m_ready; }

    bool Seek(int32_t ms) override;
    bool Reset() override;
    // False while a packet the engine refused is still held, or for a block that can't be taken.
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    const TmxFlvInfo& Info() const { return m_context.info; }
    static constexpr int32_t kAudioPacketMs = 300;

private:
    static int32_t OnFrame(void* user, const uint8_t* data, int32_t length, int32_t timestamp, int32_t codec,
                           int32_t frameType);
    int32_t Video(const uint8_t* data, int32_t length, int32_t timestamp, int32_t frameType,
                  int32_t durationMs);
    int32_t Audio(const uint8_t* data, int32_t length, int32_t timestamp, int32_t durationMs);
    // Hands a packet over; when the engine is not taking packets it becomes the spare packet.
    // kFlvNone when delivered, kFlvStop when held.
    int32_t HandOver(TmxPacket* packet);

    TmxFlvContext m_context{};
    bool m_ready = false;
    int m_flags = 3;  // bit 0: a key frame was seen since the last reset
    bool m_end = false;
    int32_t m_previousAudioOffset = -1;
    int32_t m_audioTimeBase = -1;
    bool m_audioDescribed = false;
    int32_t m_previousVideo = 0;
    int32_t m_videoCount = 0;
    int32_t m_audioLimit = kAudioPacketMs;
    TmxPacket* m_pending = nullptr;
    TmxPacket* m_spare = nullptr;  // made while the base already held a refused packet  // the stream's first
                                   // H.264 frame when it is not a key frame
    TmxAudioAggregator m_aggregator{&m_aggregation};
};
