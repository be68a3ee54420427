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

// The SBR signal of an AudioSpecificConfig (ISO/IEC 14496-3): 1 for explicit SBR (object types 5
// and 29) or an SBR sync extension (0x2B7) that says SBR is present, 0 for one that says it is not,
// -1 when nothing says (or the config is of a kind whose layout is not walked).
int32_t AacConfigSbr(const uint8_t* config, int32_t length);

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

// An MPEG audio frame header (ISO/IEC 11172-3 / 13818-3).
struct TmxMpegAudioHeader
{
    int version;         // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer;           // 1, 2 or 3
    int32_t bitRate;     // bit/s
    int32_t sampleRate;  // Hz
    int32_t channels;
    int32_t samples;    // per frame
    int32_t frameSize;  // bytes, header included
};

// The header at `data` (4 bytes): false for a reserved version or layer, bit-rate index 15 or 0
// (free format), sampling index 3, or the padding bit set with a non-zero sampling index.
bool MpegAudioParseHeader(const uint8_t* data, int32_t length, TmxMpegAudioHeader* header);

// The offset of the first plausible MPEG audio header in `data`. `stopAtId3`: the letters "ID3"
// end the search at their offset too. `checkNext`: the header one frame on must match in version,
// layer and sample rate when it lies inside the data. `match`: version, layer and sample rate must
// equal it. None: length - 3 (0 for fewer than 4 bytes).
int32_t MpegAudioFindSync(const uint8_t* data, int32_t length, bool stopAtId3, bool checkNext,
                          const TmxMpegAudioHeader* match);

// The duration in ms of a stream whose first frame is at `data` (needs 48 bytes): from the frame
// count of a "Xing" or "Info" header in that frame, else from `audioBytes` at the header's bit
// rate. -1 when the first header is unusable, 0 for fewer than 48 bytes.
int64_t MpegAudioDuration(const uint8_t* data, int32_t length, int64_t audioBytes, TmxMpegAudioHeader* header,
                          bool* infoFrame);

// The size of the ID3v2 tag at `data` (header, frames and footer), 0 when there is none; needs 10 bytes.
int64_t Id3v2TagSize(const uint8_t* data, int32_t length);
// Copies the texts under 256 bytes of "TIT2", "TPE1", "TALB", "TCON", "TCOP", "TYER" (encoding
// byte first) from the frames of a version 3 tag that lie inside `data` to offsets 0, 256 ... 1280
// of `out`. Frames beyond the data are not read.
void Id3v2ReadTexts(const uint8_t* data, int32_t length, uint8_t* out, int32_t outSize);

// An ADTS header (AAC): sync, layer 0, sampling index up to 12, frame length above 7.
struct TmxAdtsHeader
{
    int32_t sampleRate;
    int32_t channels;   // the channel configuration
    int32_t frameSize;  // bytes, header included
    int32_t samples;    // 1024 a raw data block
    int sampleIndex;
};
bool AdtsParseHeader(const uint8_t* data, int32_t length, TmxAdtsHeader* header);
