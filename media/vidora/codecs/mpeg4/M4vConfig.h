// The configuration parser: the picture size of an MPEG-4 part 2 or H.263 elementary stream from
// its first bytes (visual object sequence, visual object and video object layer headers, or an
// H.263 picture header), without a decoder. It has its own reader that never reads a byte at or
// past the length.
#pragma once

#include <cstdint>

// The parser's reader; bits past the length read as 0.
struct M4vConfigBits
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;       // bytes
    uint32_t bitPosition = 0;  // bits consumed from the start of the buffer
};

int M4vConfigShow(M4vConfigBits* b, int n, uint32_t* value);
int M4vConfigRead(M4vConfigBits* b, int n, uint32_t* value);
int M4vConfigSkip(M4vConfigBits* b, int n);
int M4vConfigAlign(M4vConfigBits* b);
int M4vConfigSeek(M4vConfigBits* b, int64_t bitPosition);
int M4vConfigNextStartCode(M4vConfigBits* b);
int M4vConfigSkipUserData(M4vConfigBits* b);

// Results: 0 done (also for H.263 input whose size was not found: the outputs then stay 0), -1
// invalid or no VOL found, -4 the data ended right after a video object start code. All four
// outputs are set to 0 first; outputs written before a failure stay written.
int32_t M4vGetConfigInfo(const uint8_t* data, int32_t length, int32_t* codedWidth, int32_t* codedHeight,
                         int32_t* displayWidth, int32_t* displayHeight);

// The picture size for the engine's stream depacketisers: M4vGetConfigInfo's result, with the
// coded size in the first two outputs and the display size in the last two.
int32_t Mpeg4H263PictureSize(const uint8_t* data, int32_t length, int32_t* codedWidth, int32_t* codedHeight,
                             int32_t* width, int32_t* height);

// The H.263 picture header walk of M4vGetConfigInfo: true when it found a size.
bool M4vConfigShortHeaderSize(M4vConfigBits* b, int32_t* codedWidth, int32_t* codedHeight,
                              int32_t* displayWidth, int32_t* displayHeight);

// The size of a standard H.263 source format (1 sub-QCIF to 5 16CIF); false for any other value.
bool M4vSourceFormatSize(uint32_t format, int32_t* width, int32_t* height);

// `v` rounded up to a multiple of 16.
inline int32_t M4vRound16(int32_t v)
{
    return (v + 15) & ~15;
}

// The number of bits needed to write `value`: 1 for 0 and 1, else floor(log2(value)) + 1.
int M4vBitCount(uint32_t value);
