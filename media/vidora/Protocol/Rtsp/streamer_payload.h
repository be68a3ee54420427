// The RTP payload formats of the RTSP client: packets leave a stream's jitter buffer in sequence
// order, lose their RTP header and come out as the pieces the engine's demuxer takes: H.264 NAL
// units behind start codes (single units, STAP-A/B, MTAP16/24, FU-A/B), AMR storage-format frames,
// AAC access units (mpeg4-generic AU headers with fragments and interleaving, LATM lengths), QCELP
// frames (bundled and interleaved), MPEG audio frames rebuilt from ADUs, and MPEG-4 and H.263
// video data. Each call yields one piece and says whether it ends an access unit.
//
// Every length read from a packet is checked against the packet before it is used; a piece that
// does not fit the caller's area is left in the buffer where the format allows.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

#include <cstdint>

struct RtpReceiver;
struct PayloadState;

// Piece results (below 0: no piece).
enum RtpPieceResult {
    kPieceMore = 0,
    kPieceEnd = 1,
    kPieceNoMemory = -1,
    kPieceAacFailed = -3,
    kPieceNotInOrder = -7,
    kPieceTooSmall = -8,
    kPieceNothing = -9,
    kPieceAmrOverrun = -10,
    kPieceBadHeader = -12,
    kPieceMalformed = -15,
};

bool PayloadStateInit(RtpReceiver* receiver, const RtpStream* stream);
void PayloadStateReset(RtpReceiver* receiver);
void PayloadStateFree(PayloadState* state);

// The next piece of a stream into out[0, *capacity): *capacity becomes the bytes written and
// *timestamp the piece's RTP timestamp. A result of RtpPieceResult.
int RtpNextPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp);

// Where the payload of an RTP packet lies: 0, or -12 when the header (CSRCs, extension, padding)
// does not fit the packet.
int RtpPayloadBounds(const uint8_t* packet, int32_t length, int32_t* offset, int32_t* payloadLength);
