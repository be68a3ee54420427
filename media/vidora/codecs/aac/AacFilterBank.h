// The AAC filter bank: the inverse MDCT of 1024 or 8 x 128 coefficients through a complex FFT of
// a quarter of the transform length, windowing with sine or Kaiser-Bessel-derived windows,
// overlap-add with the previous frame and conversion to 16-bit PCM.
#pragma once

#include <cstdint>

struct AacChannelStream;
struct AacKernelSet;
struct AacStreamInfo;

struct AacFilterBankState
{
    int32_t firstFrame;  // 1 at creation
    int32_t windowSequence;
    int32_t currentShape;
    int32_t previousShape;
    double* work;     // 512 complex values
    double* overlap;  // 1024 values
    void (*preTwiddle)(double*, const double*, const uint16_t*, const double*, int);
    void (*fft)(double*, const double*);
    void (*postTwiddle)(double*, const double*, const double*, int);
    void (*windowPcm)(int16_t*, double*, const double*, const double*, const double*, int, int);
    void (*windowDouble)(double*, double*, const double*, const double*, const double*, int);
    const uint16_t* reversal;
    const double* preTable;
    const double* fftTable;
    const double* postTable;
    const double* leftWindow;
    const double* rightWindow;
};

// Slots of AacStreamInfo::windows.
enum AacFilterBankTable {
    AAC_TABLE_SINE_LONG = 0,
    AAC_TABLE_SINE_SHORT = 1,
    AAC_TABLE_KBD_LONG = 2,
    AAC_TABLE_KBD_SHORT = 3,
    AAC_TABLE_REVERSAL_LONG = 4,
    AAC_TABLE_REVERSAL_SHORT = 5,
    AAC_TABLE_PRE_LONG = 6,
    AAC_TABLE_PRE_SHORT = 7,
    AAC_TABLE_FFT_LONG = 8,
    AAC_TABLE_FFT_SHORT = 9,
    AAC_TABLE_POST_LONG = 10,
    AAC_TABLE_POST_SHORT = 11,
};

// The constant tables (16-byte aligned) in the slot order above.
const void* const* AacFilterBankTables();
// Points `windows` (12 entries) at the tables.
void AacInstallFilterBankTables(const void** windows);

AacFilterBankState* AacCreateFilterBank();
void AacDestroyFilterBank(AacFilterBankState* state);

// Chooses kernels and tables for `state->windowSequence` and the shapes, then transforms
// `spectrum` (overwritten) into `pcm` at `stride` (PCM flag) or into `time`.
void AacSelectFilterBank(const AacStreamInfo* info, AacFilterBankState* state, const AacKernelSet* kernels,
                         void* output, double* spectrum, int stride, bool pcm);
void AacImdctLong(AacFilterBankState* state, void* output, double* spectrum, int stride, bool pcm);
void AacImdctShort(AacFilterBankState* state, void* output, double* spectrum, int stride, bool pcm);

// One channel's frame: the window state update, then the transform (or the overlap alone when
// max_sfb is 0). With `pcm`, `output` is the channel's first sample in the interleaved block of
// info->channels channels; without, the channel stream's time buffer is written.
void AacSynthesizeChannel(AacChannelStream* stream, int16_t* output, const AacKernelSet* kernels,
                          const AacStreamInfo* info, bool pcm);

// Converts the time buffers of `channels` streams to interleaved PCM, 1024 samples each.
void AacWritePcm(const AacStreamInfo* info, int channels, int16_t* pcm, AacChannelStream* const* list);
