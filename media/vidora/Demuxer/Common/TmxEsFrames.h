// What the demuxers of elementary streams share to find and describe frames: H.264 access units
// in Annex B byte streams, their parameter sets and picture size, and the ADTS header of AAC.
#pragma once

#include <cstdint>

// Where the search for the end of an access unit stands between calls. The data handed in always
// starts at the unit's first byte; a search goes on from where the last one stopped.
struct TmxH264Scan
{
    int32_t position;  // next byte to look at, from the unit's start
    int32_t zeros;     // zero bytes just before `position`
    bool slice;        // a slice of this unit was seen
};

// The length of the complete access unit at the start of `data`, known once the next unit's first
// NAL unit has been seen (an SEI, parameter set, delimiter or prefix unit after a slice, or a slice
// that begins a new picture); 0 while it is not complete. The scan is set back for the next unit when one is
// found.
int32_t H264AccessUnitEnd(const uint8_t* data, int32_t length, TmxH264Scan* scan);

// True when a NAL unit after a three- or four-byte start code is a sequence or picture parameter
// set (type 7 or 8).
bool H264HasParameterSets(const uint8_t* data, int32_t length);

// The picture size of the sequence parameter set with the highest id in `data`:
// 16 x macroblock columns - 2 x min(right crop, 7) by 16 x macroblock rows - 2 x min(bottom crop, 7).
// Answers width x height; 0 (and sizes 0) without a readable parameter set.
int32_t H264PictureSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);

// The sample-rate index of ISO/IEC 14496-3 (15 for a rate not in the table).
int AacSampleRateIndex(int32_t rate);

// Writes a 7-byte ADTS header (AAC LC, no CRC) and the payload; the total length, 0 when the output
// can't hold both.
int32_t AdtsBuildHeader(const uint8_t* payload, int32_t length, int32_t sampleRate, int32_t channels,
                        uint8_t* output, int32_t capacity);

// AMR-NB storage format: the magic's length ("#!AMR\n" 6, "#!AMR_MC1.0\n" with its channel word 16,
// none 0; the bytes must be there).
int AmrMagicLength(const uint8_t* data, int32_t length);
// The bytes of the frame whose header byte is `header` (header included): 1 + payload by type.
int32_t AmrFrameSize(uint8_t header);
// From the frames that fit in `data` (after a magic, when there is one): the duration in ms of
// `bytes` bytes of such frames, and their bit rate; 0 (and bit rate 0) without a frame.
int32_t AmrEstimate(const uint8_t* data, int32_t length, int64_t bytes, int32_t* bitRate);
// Sample rate (8000) and channels from the magic at the start of `data`: 0, or -1 without one.
int AmrStreamInfo(const uint8_t* data, int32_t length, int32_t* rate, int32_t* channels);
// Whole 20 ms frames from the start of `data` (after a magic, when there is one) up to `ms`: their
// count, their time in 1/8000 ms units and the byte position after them (both 0 without a frame).
int32_t AmrSeek(int32_t ms, const uint8_t* data, int32_t length, int64_t* units, int32_t* position);
// The first offset from which frame headers (bits 0x83 clear) follow one another up to the end of
// the data; 0 when there is none.
int32_t AmrFindSync(const uint8_t* data, int32_t length);
