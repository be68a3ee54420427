// Controls of the voice engine for tests and benchmarks, beside its C interface: the media clock
// (a manual clock that advances only when step() is called, or the real one at a chosen speed) and
// the channels' packet counters.
#pragma once

#include <cstdint>

namespace voxcore {

// Set before TS_Init. Manual: no media thread; step() runs the 20 ms turns on the caller's thread.
void setManualClock(bool manual);
// Speed of the real clock, 1.0 real time; 10.0 runs ten turns in 20 ms. Set before TS_Init.
void setClockSpeed(double speed);
// Runs `turns` 20 ms turns of the engine (manual clock only); false without TS_Init.
bool step(int turns);

struct ChannelCounters
{
    uint64_t rtpSent = 0;
    uint64_t rtcpSent = 0;
    uint64_t rtpReceived = 0;
    uint64_t rtcpReceived = 0;
    uint64_t dropped = 0;         // malformed, foreign payload type, or arrived too late
    uint64_t eventsReceived = 0;  // RFC 2833 packets
};
bool channelCounters(int32_t channel, ChannelCounters& counters);

}  // namespace voxcore

namespace voxcore {

struct VideoCounters
{
    uint64_t rtpSent = 0;
    uint64_t rtcpSent = 0;
    uint64_t rtpReceived = 0;
    uint64_t rtcpReceived = 0;
    uint64_t dropped = 0;       // malformed, foreign payload type, or past the inbox
    uint64_t srtpRejected = 0;  // failed SRTP authentication or replay check, or no key to check
    uint64_t picturesSent = 0;
    uint64_t keyPicturesSent = 0;
    uint64_t picturesDecoded = 0;
    uint64_t picturesBroken = 0;  // lost or malformed packets: the picture was not decoded
};
bool videoChannelCounters(int32_t channel, VideoCounters& counters);
// Takes in the received datagrams of every video channel now, on the caller's thread (the video
// thread does the same every few milliseconds); for the fuzz target.
void drainVideoInboxes();

}  // namespace voxcore
