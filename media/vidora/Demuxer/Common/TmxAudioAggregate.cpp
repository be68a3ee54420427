/*
 * Gathers short audio frames in a record until they last kPacketMs. When Add answers kPacket, the
 * caller reports the outcome through Sent or Unsent before adding more, because a frame held over
 * lies just behind the packet's end, where the next Add would write.
 */
#include "media/vidora/Demuxer/Common/TmxAudioAggregate.h"

#include <climits>
#include <cstring>

namespace {

// Durations come from stream timestamps: sums saturate instead of overflowing.
int32_t Saturated(int64_t v)
{
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

}  // namespace

TmxAudioAggregator::Step TmxAudioAggregator::Add(const uint8_t* data, const Frame& frame, bool atEnd,
                                                 int32_t* limit, bool* limitRaised)
{
    TmxAggregation& r = *m_record;
    *limitRaised = false;
    // Comparing with the room left avoids overflowing a sum; a dropped frame leaves the record
    // unchanged.
    if (!r.aggData || frame.length <= 0 || frame.length > kTmxAggregationSize - r.aggLength)
        return kDropped;
    if (data)
        std::memcpy(r.aggData + r.aggLength, data, frame.length);
    r.aggLength += frame.length;
    // -1 means no time yet, so the packet keeps the time of its first frame.
    if (r.aggTime == -1)
        r.aggTime = frame.time;
    r.aggTrackId = frame.trackId;
    r.aggDuration = Saturated(int64_t(r.aggDuration) + frame.duration);
    m_carry = false;
    if (!atEnd) {
        if (r.aggDuration < kPacketMs)
            return kGathered;
        if (r.aggDuration > kPacketMs) {
            // The frame that overshoots is taken back out by count only. With 900 bytes gathered
            // and 300 added, the length returns to 900 and the 300 bytes stay at offset 900.
            if (r.aggLength > frame.length) {
                r.aggLength -= frame.length;
                r.aggDuration = Saturated(int64_t(r.aggDuration) - frame.duration);
                m_carry = true;
                m_carried = frame;
            } else if (frame.duration > *limit) {
                *limit = frame.duration;
                *limitRaised = true;
            }
        }
    }
    return kPacket;
}

void TmxAudioAggregator::Sent()
{
    TmxAggregation& r = *m_record;
    if (m_carry) {
        // The held frame may be longer than the packet before it, so the ranges can overlap.
        std::memmove(r.aggData, r.aggData + r.aggLength, m_carried.length);
        r.aggTime = m_carried.time;
        r.aggDuration = m_carried.duration;
        r.aggLength = m_carried.length;
    } else {
        r.aggTime = -1;
        r.aggDuration = 0;
        r.aggLength = 0;
    }
    m_carry = false;
    ++r.aggCount;
}

void TmxAudioAggregator::Unsent()
{
    TmxAggregation& r = *m_record;
    // The held frame's bytes never moved, so counting them again restores the whole gathering.
    if (m_carry) {
        r.aggLength += m_carried.length;
        r.aggDuration = Saturated(int64_t(r.aggDuration) + m_carried.duration);
    }
    m_carry = false;
}

void TmxAudioAggregator::Empty()
{
    TmxAggregation& r = *m_record;
    r.aggLength = 0;
    // Unlike Sent, this also restarts the packet count.
    r.aggCount = 0;
    r.aggTime = -1;
    r.aggDuration = 0;
    m_carry = false;
}
