// SBR extension payloads of fill elements: the per-element SBR state (its headers, frequency
// tables and channel data) and the payload entry. A payload is read through a reader bounded to
// its own bytes.
#pragma once

#include "media/vidora/codecs/aac/SbrHeader.h"

#include <cstdint>

struct AacStreamInfo;

// Per channel; the grid fields first, then the envelope and noise data, then the carry-over of
// the previous frame.
struct SbrChannelData
{
    uint8_t ampRes;
    uint8_t frameClass;
    uint8_t numEnvelopes;
    uint8_t envelopeBorders[6];
    uint8_t pointer;
    uint8_t numNoiseFloors;
    uint8_t noiseBorders[3];
    uint8_t freqRes[5];
    uint8_t bandCount[5];
    uint8_t dfEnv[5];
    uint8_t dfNoise[2];
    uint8_t invfMode[5];
    int8_t envelope[5][62];
    int8_t noise[2][5];
    uint8_t addHarmonicFlag;
    uint8_t addHarmonic[62];
    uint8_t lastFreqRes;
    uint8_t lastBandCount;
    int8_t lastEnvelope[62];
    uint8_t lastNumNoiseBands;
    int8_t lastNoise[5];
};

enum SbrHeaderState : uint8_t {
    SBR_NO_HEADER = 0,
    SBR_HEADER_KEPT = 1,
    SBR_HEADER_RESET = 2,
};

struct SbrElement
{
    uint8_t elementType;  // 0 single, 1 pair, 2 coupling channel element
    uint8_t channels;
    uint8_t rateIndex;
    uint8_t crc;
    uint8_t coupling;
    uint8_t headerState;
    uint8_t headerFlag;
    SbrHeader* previousHeader;
    SbrHeader* header;
    SbrFrequencyTables* tables;
    SbrChannelData* channelData;  // `channels` records
};

// A zero-filled element with its headers, tables and two channel records (TmxMallocz), or null.
SbrElement* SbrCreateElement();
void SbrReleaseElement(SbrElement* element);

// The channel data of one payload after its header: sbr_single_channel_element() for one
// channel, sbr_channel_pair_element() for two (`coupling` receives bs_coupling, 0 for one).
// Values past the payload read as zero bits; the caller checks the payload's end.
void SbrParseData(SbrChannelData* data, SbrBits* bits, uint8_t* coupling, const SbrHeader* header,
                  const SbrFrequencyTables* tables, const AacStreamInfo* info, int channels);
void SbrParseSingle(SbrChannelData* data, SbrBits* bits, uint8_t* coupling, const SbrHeader* header,
                    const SbrFrequencyTables* tables);
void SbrParsePair(SbrChannelData* data, SbrBits* bits, uint8_t* coupling, const SbrHeader* header,
                  const SbrFrequencyTables* tables);
// Turns the parsed deltas of every channel into envelope and noise-floor values, against the
// frame's earlier envelope or floor, or the previous frame's carry-over, for time deltas. The
// second channel of a coupled pair counts its deltas double. Values wrap as signed bytes.
void SbrDecodeDeltas(SbrChannelData* data, const SbrFrequencyTables* tables, int coupling, int channels);

// One payload of a fill element: `bits` stands just after the 4-bit extension type, and
// `count` bytes (counting the one the type is in) belong to the payload. 0, or 34 when the SBR
// data runs past those bytes. On return the reader stands at the payload's end.
int SbrParsePayload(SbrElement* element, SbrBits* bits, const AacStreamInfo* info, int count);
