// The MPEG audio decoder (MPEG-1, MPEG-2 at the lower sampling frequencies, MPEG 2.5), reached
// through the codec table TBMA_Init returns. Frames of Layers I and II decode to interleaved
// 16-bit PCM in Q28 fixed point, as do Layer III frames with the bit reservoir kept across calls.
#pragma once

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/CodecTable.h"

#include <cstdint>

extern "C" {
// The MPEG audio codec table (a TmxMallocz block; TBMA_Close releases it); null when memory runs
// out.
CodecTable* TBMA_Init();
}

// The version GetVersion reports.
constexpr uint32_t MPA_VERSION = 0x01030000;

// Stream information only this codec reports (get).
constexpr uint32_t TBMA_INFO_LSF = 0x16750000;
constexpr uint32_t TBMA_INFO_FREE_FORMAT = 0x1070F417;
constexpr uint32_t TBMA_INFO_CHANNEL_MODE = 0x1764E3C0;

// Results of the last Decode (GetLastError). 1..32 are conditions of the input reported per frame
// (decoding goes on); above 32 the call failed.
enum MpaResult : int32_t {
    MPA_OK = 0,
    MPA_RESULT_CUT = 4,             // the frame does not end inside the input
    MPA_RESULT_LIMIT = 5,           // the frame limit was reached with input left
    MPA_RESULT_VERSION = 7,         // reserved version
    MPA_RESULT_LAYER = 8,           // reserved layer, or MPEG 2.5 with a layer other than III
    MPA_RESULT_BITRATE = 9,         // bit rate index 15, or above 8 in MPEG 2.5
    MPA_RESULT_SAMPLE_RATE = 10,    // reserved sample rate index
    MPA_RESULT_PADDING = 11,        // padding at 48/32 kHz family rates with a fixed bit rate
    MPA_RESULT_MODE = 12,           // MPEG-1 Layer II bit rate not allowed with the mode
    MPA_RESULT_EMPHASIS = 13,       // emphasis 2 (strict checks only)
    MPA_RESULT_NEXT_HEADER = 15,    // the header after the frame is missing or differs
    MPA_RESULT_FREE_FORMAT = 16,    // free-format rate not found or out of range
    MPA_RESULT_L3_SIDE_INFO = 18,   // Layer III: fewer bytes than the side information
    MPA_RESULT_L3_MAIN_DATA = 19,   // Layer III: main data missing, or scale factors past the part
    MPA_RESULT_L3_HUFFMAN = 20,     // Layer III: Huffman table 4 or 14, or a code past the part
    MPA_RESULT_L3_STEREO = 21,      // Layer III: joint stereo over different block types
    MPA_RESULT_SCALEFACTOR = 22,    // Layer I or II scale factor index 63 (strict checks only)
    MPA_RESULT_ALLOCATION = 23,     // Layer I bit allocation 15
    MPA_RESULT_FRAME_OVERRUN = 24,  // Layer I or II audio data runs past the end of the frame
    MPA_RESULT_NO_MEMORY = 33,
};

// The description of the last frame header accepted.
struct MpaStreamInfo
{
    int32_t layerCode;        // 32 Layer I, 33 Layer II, 34 Layer III
    int32_t lsf;              // 1 for MPEG-2 and MPEG 2.5
    int32_t freeFormat;       // 1 while the bit rate is a measured free-format rate
    int32_t samplesPerFrame;  // per channel
    int32_t version;          // the header's bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG 2.5
    int32_t mode;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int32_t sampleRate;       // Hz
    int32_t channels;
    int32_t bitRate;  // bit/s
};

// The header of the current frame and what the frame loop keeps between frames.
struct MpaFrameHeader
{
    uint8_t version;     // 3 MPEG-1, 2 MPEG-2, 0 MPEG 2.5 (1 reserved)
    uint8_t layer;       // 3 Layer I, 2 Layer II, 1 Layer III
    uint8_t protection;  // 0: a 16-bit CRC follows the header
    uint8_t bitRateIndex;
    uint8_t sampleRateIndex;
    uint8_t padding;
    uint8_t mode;
    uint8_t modeExtension;
    uint32_t crcWord;         // the 16 bits after a protected header
    uint32_t crcHeaderBytes;  // the header's third and fourth bytes, third first in memory
    int32_t freeFormatRate;   // bit/s measured for a free-format stream, 0 when none is known
    int32_t frameLength;      // bytes from this sync word to the next
    uint8_t frameError;       // 1 after a refused header or a damaged frame
};

struct MpaCodec;

// The two stages of the polyphase synthesis over one channel's history of the last 16 time
// slots (MPA_HISTORY_WORDS words). The matrixing kernel turns one slot's 32 subband samples (Q28)
// into the slot's 32 independent V values, V[0..15] and -V[33..48], and files them at history
// position `ring` (0..15, the slot count modulo 16). The window kernel writes the 32 PCM samples
// of the slot at `ring` from the 16 slots up to it, at `out`, one sample every 2^channelShift.
//
// The history holds two halves (V[0..15], -V[33..48]), each by value index, by the parity of the
// slot and by slot pair (ring / 2), every value twice (at ring / 2 and ring / 2 + 8), so that the
// eight slots of one parity before any position are read as one run.
constexpr int MPA_HISTORY_WORDS = 2 * 16 * 2 * 16;
using MpaMatrixKernel = void (*)(const int32_t* subbands, int32_t* history, int ring);
using MpaWindowKernel = void (*)(const int32_t* history, int ring, int16_t* out, int channelShift);
// The matrixing of four consecutive slots at once (their 32 subband samples each), giving slot s's
// 32 DCT outputs X[n] (saturated) at x[n][s]; V[i] = X[16 + i] and -V[33 + i] = X[15 - i]. Set
// beside the single-slot kernel where a faster form exists (the same values), else null; the
// synthesis then files each slot's values into the history just before its window.
using MpaMatrix4Kernel = void (*)(const int32_t (*subbands)[32], int32_t (*x)[4]);

struct MpaDecoder
{
    int32_t lastResult;
    MpaFrameHeader header;
    TmxWorkBuffer pcm;  // the PCM of one call; fill = bytes produced by the call
    uint8_t* mainData;  // Layer III bit reservoir (allocated by the Layer III decoder)
    uint8_t* mainDataStart;
    uint32_t mainDataCount;
    int32_t* overlap;                         // Layer III IMDCT overlap (allocated by the Layer III decoder)
    int32_t subband[2][36][32];               // per channel, time slot, subband: Q28
    int32_t synthesis[2][MPA_HISTORY_WORDS];  // per channel: the synthesis history
    int32_t phase;                            // 0..7
};

struct MpaCodec
{
    MpaMatrixKernel matrix;
    MpaMatrix4Kernel matrix4;  // null where only `matrix` is to be used
    MpaWindowKernel window;
    uint32_t kernelSet;  // AAC_KERNEL_SET_PLAIN: this decoder has one kernel set
    int32_t frameLimit;
    int32_t strict;
    int32_t scan;
    MpaStreamInfo info;
    MpaDecoder* decoder;
};
