// Gathering audio frames into packets of about 300 ms in the base's aggregation record, for the
// demuxers whose frames arrive one by one (TMXM, FLV, RTP): an aggregate that reaches 300 ms is
// sent with the current frame; one that passes it is sent without it, and that frame starts the
// next aggregate. A single frame longer than the packet duration limit raises the limit.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

#include <cstdint>

class TmxAudioAggregator
{
public:
    explicit TmxAudioAggregator(TmxAggregation* record) : m_record(record) {}

    enum Step {
        kGathered,  // the frame waits in the aggregate
        kDropped,   // the frame did not fit
        kPacket,    // aggData[0, aggLength) is a packet of aggDuration ms from aggTime
    };
    struct Frame
    {
        int32_t length;
        int32_t time;      // ms
        int32_t duration;  // ms
        int32_t trackId;
    };
    // Adds a frame: `data` is copied behind the aggregate, or, when null, the frame is already
    // written there. `atEnd`: the stream ends, every frame goes out at once. `limitRaised` is set
    // when a single frame passed `*limit`, which then becomes its duration.
    Step Add(const uint8_t* data, const Frame& frame, bool atEnd, int32_t* limit, bool* limitRaised);
    // After the packet was made: the frame held back starts the next aggregate.
    void Sent();
    // The packet could not be made: the frame held back goes back in, the aggregate stays.
    void Unsent();
    // Empties the aggregate (the packet counter restarts).
    void Empty();

    static constexpr int32_t kPacketMs = 300;

private:
    TmxAggregation* m_record;
    bool m_carry = false;
    Frame m_carried{};
};
