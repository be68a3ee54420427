// What the voice side of the engine needs of the video side: video channel ids come from their own
// range, received datagrams of them are handed over, and TS_Exit ends the video side as well.
#pragma once

#include <cstdint>

namespace voxcore {

constexpr int32_t kVideoChannelBase = 0x10000;
inline bool isVideoChannel(int32_t id)
{
    return id > kVideoChannelBase;
}
// Queues a received datagram of a video channel (copied) for the video thread.
int32_t pushVideoPacket(int32_t channel, int32_t kind, const uint8_t* data, int32_t length);
// Stops the capture and every video channel, ends the video thread and forgets the channels.
void shutdownVideo();

}  // namespace voxcore
