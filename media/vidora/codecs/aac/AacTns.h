// Temporal noise shaping: the tns_data syntax of a channel stream and the all-pole filtering of
// its spectrum over the coded band ranges.
#pragma once

#include "media/vidora/Common/TmxBits.h"

#include <cstdint>

struct AacChannelStream;
struct AacIcsInfo;
struct AacKernelSet;
struct AacStreamInfo;

struct AacTnsFilter
{
    uint8_t length;  // bands
    uint8_t order;
    uint8_t direction;  // 0 upward, 1 downward
    int8_t coefficients[31];
};

struct AacTnsWindow
{
    uint8_t filters;
    uint8_t resolution;  // 3 or 4 bits
    AacTnsFilter filter[3];
};

struct AacTnsData
{
    AacTnsWindow window[8];  // the long window uses window 0
    double* lpc;             // 32 doubles
};

// Null when memory runs out (nothing left allocated).
AacTnsData* AacCreateTnsData();
void AacDestroyTnsData(AacTnsData* tns);

// tns_data for the window sequence of `ics`.
void AacParseTns(AacTnsData* tns, TmxCheckedBits* bits, const AacIcsInfo* ics);
void AacParseTnsLong(AacTnsData* tns, TmxCheckedBits* bits);
void AacParseTnsShort(AacTnsData* tns, TmxCheckedBits* bits);

// Filters the stream's spectrum when the current frame carries TNS data.
void AacApplyTns(AacChannelStream* stream, const AacKernelSet* kernels, const AacStreamInfo* info);
