// The AAC decoder behind TAAC_Init: the codec object a table's Create returns, its settings and
// stream description, and the decoder instance that the first Decode makes for the configured
// stream format (ADTS, ADIF or raw data blocks).
#pragma once

#include "media/vidora/Common/TmxBits.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/codecs/CodecTable.h"
#include "media/vidora/codecs/aac/AacKernels.h"

#include <cstdint>

extern "C" {
// A new table of the AAC decoder's seven entries (TmxMallocz), or null; released with TAAC_Close.
CodecTable* TAAC_Init();
}

// AAC settings (SetParam).
constexpr uint32_t TAAC_PARAM_STREAM_FORMAT = 0x1A2E379A;  // read when Decode makes the instance
constexpr uint32_t TAAC_PARAM_SBR = 0x1D31C000;            // get: whether an SBR payload was parsed
constexpr uint32_t TAAC_PARAM_FLAG_C = 0x1A740000;         // get: reserved word C
constexpr uint32_t TAAC_PARAM_FLAG_A = 0x0C2DD69D;
constexpr uint32_t TAAC_PARAM_FLAG_B = 0x1669D31C;
constexpr uint32_t TAAC_PARAM_LEVEL = 0x0E70D5A0;       // 0..127
constexpr uint32_t TAAC_PARAM_FRACTION_A = 0x0E70D350;  // value / 2^30, 0.0..1.0
constexpr uint32_t TAAC_PARAM_FRACTION_B = 0x0E70D310;
// AAC stream information (GetParam).
constexpr uint32_t TAAC_INFO_CHANNEL_CONFIG = 0x0D48D411;
constexpr uint32_t TAAC_INFO_RESERVED_A = 0x1A7105A0;
constexpr uint32_t TAAC_INFO_RESERVED_B = 0x0E75D31C;
// Stream formats.
constexpr int32_t TAAC_FORMAT_ADIF = 0x0B393400;
constexpr int32_t TAAC_FORMAT_ADTS = 0x0B39E740;
constexpr int32_t TAAC_FORMAT_RAW = 0x17685000;

constexpr uint32_t kAacVersion = 16777216;
constexpr int kAacFrameBufferSize = 8196;

// Result codes of the last Decode (GetLastError).
enum AacResult : int32_t {
    AAC_OK = 0,
    AAC_ADTS_INCOMPLETE = 4,       // the frame must be presented again with more data
    AAC_ADTS_FRAME_LIMIT = 5,      // the frame limit was reached before the next frame
    AAC_ADTS_CRC_CUT = 7,          // error-check words cut off
    AAC_ADTS_LAYER = 8,            // strict: layer not 0
    AAC_ADTS_MPEG2_PROFILE = 9,    // strict: MPEG-2 header with profile 3
    AAC_ADTS_RATE_INDEX = 10,      // sampling frequency index 12 or more
    AAC_ADTS_BAD_LENGTH = 11,      // frame length below the minimum, or no header where the next frame starts
    AAC_ADTS_STREAM_CHANGED = 12,  // the next header differs in profile, rate index or channels
    AAC_NO_MEMORY = 33,
    AAC_BITS_EXHAUSTED = 34,  // a raw data block ran past its data
    AAC_PCE_ORDER = 35,       // program config element after another element
    AAC_DUPLICATE_TAG = 36,   // element instance tag used twice for one element type
    AAC_SBR_MISPLACED = 37,   // SBR payload after an element other than SCE, CPE or CCE
};

// What the stream is, from the last accepted header and the last raw data block.
struct AacStreamInfo
{
    // Installed with the band tables of a sampling frequency index (zero before).
    int32_t shortWindowLength;  // frame length / 8
    int32_t windowLength;       // frame length
    int32_t predictedBands;
    int32_t predictedLines;
    int32_t tnsMaxBandsShort;
    int32_t tnsMaxBandsLong;
    int32_t tnsMaxOrder;
    int32_t numShortBands;
    int32_t numLongBands;
    const uint8_t* shortBandWidths;
    const uint8_t* shortBandOffsets;  // numShortBands + 1
    const uint8_t* longBandWidths;
    const uint16_t* longBandOffsets;  // numLongBands + 1
    const void* windows[12];          // window tables of the filter bank
    // The rest of the description.
    int32_t reservedA;   // 255
    int32_t objectType;  // ADTS profile + 1; 0 before the first header
    int32_t sbrPresent;
    int32_t reservedC;
    int32_t reservedB;
    int32_t channelConfig;
    int32_t frameLength;  // 1024
    int32_t sampleRate;
    int32_t channels;  // output channels of the last raw data block
    int32_t bitRate;   // 0
};

struct AacDecoder;
struct AacCodec;

// Decodes one raw data block from `bits` into the instance's element store and PCM buffer; 0 or
// a result code. The framing calls it once per block.
using AacBlockDecoder = int (*)(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec,
                                AacStreamInfo* info);
using AacFormatDecode = int32_t (*)(AacDecoder* instance, AacCodec* codec, AacStreamInfo* info,
                                    const uint8_t* data, int32_t length, uint8_t** pcm, int32_t* pcmLength);
using AacFormatDestroy = void (*)(AacDecoder* instance);

struct AacCodec
{
    AacKernelSet kernels;  // filled by Create for this processor
    uint32_t kernelSetId;  // AAC_KERNEL_SET_SSE2 or AAC_KERNEL_SET_PLAIN
    // Settings.
    int32_t streamFormat;
    int32_t level;
    double fractionA;
    double fractionB;
    int32_t sbrFlag;
    int32_t flagB;
    int32_t flagC;
    int32_t flagA;
    uint32_t frameLimit;
    int32_t strict;
    int32_t scan;
    AacStreamInfo info;
    AacDecoder* instance;  // null until the first Decode that needs one
    // The last result while there is no instance: 33 after a failed creation, else 0.
    int32_t pendingResult;
    AacBlockDecoder blockDecoder;
};

// The syntax elements of raw data blocks that persist from block to block (AacElements.h).
struct AacElementStore;

struct AacDecoder
{
    int32_t lastResult;
    uint8_t* frameBuffer;  // kAacFrameBufferSize bytes
    int32_t frameBytes;
    AacElementStore* elements;
    TmxWorkBuffer pcm;  // fill = PCM bytes of the current Decode call
    AacFormatDestroy destroy;
    AacFormatDecode decode;
    void* header;  // AacAdtsHeader, AacAdifHeader, or a byte for raw blocks
};

// Releases the instance with what every format holds: element store and its records, header
// record, frame buffer and PCM storage.
void AacReleaseInstance(AacDecoder* instance);

// Makes room behind the PCM cursor for `samples` more 16-bit samples, keeping what this call has
// produced; AAC_NO_MEMORY when it cannot.
int AacPcmMakeRoom(TmxWorkBuffer* pcm, int64_t samples);

// The raw data block decoder the framing uses on `codec` (a handle from Create); for tests and
// tools that stand in for the block syntax. Null restores the decoder's own.
void AacSetBlockDecoder(void* codec, AacBlockDecoder decoder);

// The decoder's own raw data block entry.
int AacDecodeRawDataBlock(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec, AacStreamInfo* info);
