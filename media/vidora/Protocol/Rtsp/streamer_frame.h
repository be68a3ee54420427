// Frame hand-over of the RTSP client: StreamerReadFrame joins the pieces of the payload formats
// into whole frames (every piece of one RTP timestamp), stamps them with a millisecond time and the
// stream's media description, and carries a partly built frame over to the next call in the
// session's assembly frame. StreamerGetMediaInfo gives the codec ids, durations and audio format
// the engine sets its decoders up with.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

#include <cstdint>

// One frame with its description. The data area belongs to whoever made the record.
struct StreamerFrame
{
    int32_t rangeStart;   // ms, the session's range start
    uint32_t timestamp;   // ms
    int32_t streamCount;  // video present + audio present
    int32_t payloadType;
    int32_t frameNumber;  // the stream's frame counter
    uint32_t ssrc;        // 0: the description is filled again on the next frame
    int32_t length;
    int32_t capacity;
    int32_t codecId;
    int32_t rate;      // video: the clock rate; audio: the AAC configuration's sample rate
    int32_t channels;  // audio: the AAC configuration's channel count
    uint32_t rtpTime;  // the RTP timestamp of the frame's pieces
    uint8_t* data;
};

// Media information (nine values).
struct StreamerMediaInfo
{
    int32_t videoCodec;
    int32_t videoDuration;
    int32_t duration;
    int32_t audioCodec;
    int32_t audioDuration;
    int32_t sampleRate;
    int32_t channels;
    int32_t outSampleRate;
    int32_t outChannels;
};

constexpr int32_t kStreamerAudioFrameBytes = 5120;
constexpr int32_t kStreamerVideoFrameBytes = 51200;
// No frame grows beyond this: a larger one is dropped.
constexpr int32_t kStreamerMaxFrameBytes = 4 * 1024 * 1024;

// A record with a data area of `capacity` bytes (padded for bit readers); null when memory ran out.
StreamerFrame* StreamerFrameCreate(int32_t capacity);
void StreamerFrameFree(StreamerFrame* frame);
// The engine codec id of a stream's SDP encoding kind (0 when none).
int32_t StreamerCodecId(const RtpStream* stream, bool audio);

// 0 with a frame in `out` (its length also in *length); 1 with length 0 when a video stream has no
// parameter sets; -5 no packet yet; -7 no complete frame yet; -8 the parameter sets do not fit;
// -23 the frame does not fit `out` (see StreamerGrowFrames).
int StreamerReadFrame(StreamerSession* session, int stream, StreamerFrame* out, int32_t* length);
// After -23: the session's assembly frame takes `out`'s bytes followed by its own in an area of
// both lengths + 3000 bytes, and `out` gets an empty area of that size. False when the size would
// pass kStreamerMaxFrameBytes (both frames are dropped) or memory ran out.
bool StreamerGrowFrames(StreamerSession* session, int stream, StreamerFrame* out);
// 0, or -12 when the session has neither audio nor video.
int StreamerGetMediaInfo(const StreamerSession* session, StreamerMediaInfo* info);
