// AMR-NB RTP payload forms of an audio channel. The engine makes and takes octet-aligned payloads
// (one CMR byte, the table of contents, then the frames' speech bytes); the peer may want that
// form, the bandwidth-efficient one, or a plain list of frames in the storage layout (each frame's
// header byte followed by its speech bytes, no CMR). Packets here are whole RTP packets with a
// 12-byte header. Every conversion writes within the given capacity or drops the packet.
#pragma once

#include <cstdint>

namespace audio {

enum AmrForm : int32_t { kAmrBandwidthEfficient = 0, kAmrOctetAligned = 1, kAmrFrameList = 3 };
constexpr int kAmrMaxFrames = 10;
constexpr int kRtpHeader = 12;

// The form an SDP fmtp names: the character after the "=" that follows "octet-align" (blanks
// skipped) as its distance from '0'; 0 without "octet-align" or "=". Null counts as empty.
int32_t amrFormFromFmtp(const char* fmtp);

// Engine form to the channel's form. The length of the packet written to `out`, or -1 when the
// packet fails the size or frame count checks or does not fit.
int amrToWire(int32_t form, const uint8_t* in, int length, uint8_t* out, int capacity);
// The channel's form to the engine's form, likewise.
int amrFromWire(int32_t form, const uint8_t* in, int length, uint8_t* out, int capacity);

}  // namespace audio
