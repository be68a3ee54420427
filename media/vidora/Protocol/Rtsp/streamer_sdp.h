// The description step of the RTSP client: after a DESCRIBE answer it reads the session
// description into the session record and picks at most one audio and one video stream, with
// their control URLs, payload types, clock rates, bandwidths and codec configuration.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

// Encoding kinds of the a=rtpmap: names.
enum SdpCodecKind {
    kSdpAmr = 1,
    kSdpAmrWb = 2,
    kSdpMp4v = 3,
    kSdpLatm = 4,
    kSdpH263v2000 = 5,
    kSdpH263v1998 = 6,
    kSdpUnknown = 7,
    kSdpAacGeneric = 8,
    kSdpQcelp = 9,
    kSdpH264 = 10,
    kSdpMpaRobust = 11,
    kSdpRnH263 = 50,
    kSdpRnAmr = 51,
};

// 0 done; 105 no memory at the start; 106 no answer body or no "v=0"; 107 no memory while
// handling a stream (that stream is passed over or incomplete).
int StreamerParseSdp(StreamerSession* session);

// Reads an MPEG-4 AudioSpecificConfig from `bits` bytes starting at bit `startBit` into the audio
// stream record; false when it is too short or names no AAC object.
bool StreamerReadAudioConfig(StreamerSession* session, const uint8_t* bytes, int length, int startBit);
