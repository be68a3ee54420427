// ADTS and ADIF framing: find the frames in the caller's input, check their headers, hand their
// raw data blocks to the block decoder and account for the input consumed and the PCM produced.
#pragma once

#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacProgramConfig.h"

struct AacAdtsHeader
{
    uint8_t protectionAbsent;
    uint8_t profile;
    uint8_t samplingFrequencyIndex;
    uint8_t channelConfiguration;
    uint16_t frameLength;   // bytes, header included
    uint8_t rawDataBlocks;  // number_of_raw_data_blocks_in_frame (further blocks, 0..3)
    uint16_t blockPositions[3];
    uint16_t crcCheck;  // the last CRC word read; never compared
    uint8_t resync;     // 1 until a header passes with its successor; again after each rejection
};

struct AacAdifHeader
{
    uint8_t parsed;
    uint8_t bitstreamType;
    uint32_t bitrate;
    AacProgramConfig* programConfigs[16];
};

// Bytes of ADIF input the header is parsed from at most.
constexpr int kAacAdifHeaderBytes = 4899;

// The decode and destroy entries of the two framings.
int32_t AacAdtsDecode(AacDecoder* instance, AacCodec* codec, AacStreamInfo* info, const uint8_t* data,
                      int32_t length, uint8_t** pcm, int32_t* pcmLength);
void AacAdtsDestroy(AacDecoder* instance);
int32_t AacAdifDecode(AacDecoder* instance, AacCodec* codec, AacStreamInfo* info, const uint8_t* data,
                      int32_t length, uint8_t** pcm, int32_t* pcmLength);
void AacAdifDestroy(AacDecoder* instance);

// The first position from `p` on where an ADTS sync word starts; e - 1 when only the last byte
// could start one, else e.
const uint8_t* AacAdtsSync(const uint8_t* p, const uint8_t* e);
// The first position of "ADIF"; without one, the start of a partial "ADI", "AD" or "A" at the
// end, else e.
const uint8_t* AacAdifSearch(const uint8_t* p, const uint8_t* e);
