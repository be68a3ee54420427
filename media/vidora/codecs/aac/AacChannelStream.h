// The channel elements of a raw data block: individual_channel_stream with its ics_info, section,
// scalefactor, pulse, TNS, gain control and spectral data, and the element frames of channel pairs
// and coupling channels. The records keep their contents from block to block; what a frame does
// not write stays from the previous one.
#pragma once

#include "media/vidora/Common/TmxBits.h"
#include "media/vidora/codecs/aac/AacIcsInfo.h"

#include <cstdint>

struct AacCodec;
struct AacFilterBankState;
struct AacPredictorState;
struct AacStreamInfo;
struct AacTnsData;

constexpr int kAacMaxBandEntries = 120;  // window groups x max_sfb

struct AacPulseData
{
    uint8_t count;
    int16_t position[4];  // absolute lines; -1 beyond the coded bands
    uint8_t amplitude[4];
};

struct AacGainControlData
{
    uint8_t maxBand;
    uint8_t adjustNum[3][8];
    uint8_t alevcode[3][8][7];
    uint8_t aloccode[3][8][7];
};

struct AacChannelStream
{
    uint8_t globalGain;
    AacIcsInfo ics;
    uint32_t sectionFlags;  // bit 0: a noise band; bit 1: an intensity band
    uint32_t* noiseState;
    AacPredictorState* predictorStates;
    uint8_t codebooks[kAacMaxBandEntries];
    int16_t values[kAacMaxBandEntries];  // scalefactor, noise energy or intensity position
    uint8_t pulseDataPresent;
    AacPulseData* pulse;
    uint8_t tnsDataPresent;
    AacTnsData* tns;
    uint8_t gainControlDataPresent;
    AacGainControlData* gainControl;
    int16_t quantised[1024];
    double* spectrum;  // 1024 values
    AacFilterBankState* filterBank;
    double* time;  // 1024 values, time-domain mode only
};

struct AacPairElement
{
    uint8_t used;
    uint8_t commonWindow;
    uint8_t msMaskPresent;  // 0..2
    uint8_t msUsed[kAacMaxBandEntries];
    AacChannelStream left;
    AacChannelStream right;
};

struct AacCouplingTarget
{
    uint8_t isCpe;
    uint8_t tag;
    uint8_t ccL;
    uint8_t ccR;
};

struct AacGainList
{
    uint8_t commonGainPresent;
    int32_t commonGain;
    int16_t gains[kAacMaxBandEntries];
};

// Eight pair targets with both channels coupled make 16 gain lists, list 0 without gains.
constexpr int kAacMaxGainLists = 16;

struct AacCouplingElement
{
    uint8_t used;
    uint8_t indSwCceFlag;
    uint8_t coupledElements;  // 1..8
    AacCouplingTarget targets[8];
    uint8_t ccDomain;
    uint8_t gainElementSign;
    uint8_t gainElementScale;
    uint8_t gainLists;  // lists counted (1..16)
    AacChannelStream stream;
    AacGainList lists[kAacMaxGainLists];
};

// The windows per group (8 bytes, then zeros) and the number of groups of a scale_factor_grouping
// value (0..127), from constant tables.
const uint8_t* AacWindowGroupLengths(int grouping);
int AacWindowGroupCount(int grouping);

// ics_info into `ics`; 0 or 33. With the common-window flag, LTP data is read for two channels.
int AacParseIcsInfo(AacIcsInfo* ics, TmxCheckedBits* bits, const AacStreamInfo* info, bool commonWindow);
// individual_channel_stream; 0, 33 (memory) or 34 (bits exhausted or a refused pulse layout).
int AacParseChannelStream(AacChannelStream* stream, TmxCheckedBits* bits, const AacCodec* codec,
                          const AacStreamInfo* info, bool commonWindow);
int AacParsePairElement(AacPairElement* pair, TmxCheckedBits* bits, const AacCodec* codec,
                        const AacStreamInfo* info);
int AacParseCouplingElement(AacCouplingElement* cce, TmxCheckedBits* bits, const AacCodec* codec,
                            const AacStreamInfo* info);

// Releases what a stream owns (not the stream itself).
void AacReleaseChannelStream(AacChannelStream* stream);
