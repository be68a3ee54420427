// The AAC decoder's sample kernels: every inner loop over spectral or time samples runs through
// this table of 25 functions, filled once per codec object with the plain kernels and, on a
// processor with SSE2, the SSE2 kernels over them. Both sets compute the same formulas in double
// precision with the same tables; they differ only by floating-point rounding.
#pragma once

#include "media/vidora/codecs/CodecTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

constexpr uint32_t AAC_KERNEL_SET_SSE2 = 0x1D74F0C0;

struct AacPredictorState;

struct AacKernelSet
{
    void (*MsStereo)(double* left, double* right, int n);
    void (*IntensityStereo)(const double* left, double* right, int position, int sign, int n);
    double (*NoiseGenerate)(uint32_t* state, double* out, int n);
    void (*NoiseScale)(double* values, double energy, int e, int n);
    void (*NoiseScaleCopy)(const double* source, double* destination, double energy, int e, int n);
    // Main-profile prediction of one line (AacPrediction.h); the same function in both sets.
    void (*PredictLine)(AacPredictorState* state, double* value, int update);
    void (*CouplingAdd)(const double* source, double* destination, int n);
    void (*CouplingAddScaled)(const double* source, double* destination, int scale, int gain, int sign,
                              int n);
    void (*TnsDecodeCoefficients)(double* lpc, const int8_t* indices, int resolution, int order);
    void (*TnsFilterAllPole)(double* start, const double* lpc, int order, int length, int direction);
    void (*TnsFilterAllZero)(double* start, const double* lpc, int order, int length, int direction);
    void (*ImdctPreTwiddle)(double* work, const double* coefficients, const uint16_t* reversal,
                            const double* twiddle, int n);
    void (*ImdctPostTwiddle)(double* coefficients, const double* work, const double* twiddle, int n);
    void (*Fft512)(double* work, const double* twiddle);
    void (*Fft64)(double* work, const double* twiddle);
    void (*WindowLongPcm)(int16_t* pcm, double* overlap, const double* y, const double* left,
                          const double* right, int stride, int n);
    void (*WindowStartPcm)(int16_t* pcm, double* overlap, const double* y, const double* left,
                           const double* right, int stride, int n);
    void (*WindowStopPcm)(int16_t* pcm, double* overlap, const double* y, const double* left,
                          const double* right, int stride, int n);
    void (*WindowShortPcm)(int16_t* pcm, double* overlap, const double* y, const double* left,
                           const double* right, int stride, int n);
    void (*WindowLong)(double* out, double* overlap, const double* y, const double* left, const double* right,
                       int n);
    void (*WindowStart)(double* out, double* overlap, const double* y, const double* left,
                        const double* right, int n);
    void (*WindowStop)(double* out, double* overlap, const double* y, const double* left, const double* right,
                       int n);
    void (*WindowShort)(double* out, double* overlap, const double* y, const double* left,
                        const double* right, int n);
    void (*FlushOverlapPcm)(int16_t* pcm, double* overlap, int stride, int n);
    void (*FlushOverlap)(double* out, double* overlap, int n);
};

// The plain kernels into all 25 slots.
void AacInstallPlainKernels(AacKernelSet* set);
// The SSE2 kernels over the slots they replace; false (nothing stored) in a build without SSE2.
bool AacInstallSse2Kernels(AacKernelSet* set);
// Over an SSE2 set, the 256-bit forms of its transform twiddles, FFTs and long windows when the
// processor has AVX2;
// they give the same results bit for bit. False (nothing stored) without AVX2.
bool AacInstallAvx2Kernels(AacKernelSet* set);
// The plain set, then the SSE2 set when `cpuFlags` has SSE2 (0x10) and the build has it, with its
// 256-bit forms where the processor has AVX2; returns the kernel-set identifier.
uint32_t AacInstallKernelsFor(AacKernelSet* set, uint32_t cpuFlags);
// Tests and benchmarks: while set, codec objects get the plain set whatever the processor reports.
void AacForcePlainKernels(bool on);
bool AacPlainKernelsForced();

// A double as a 16-bit PCM sample: nearest integer with ties to even, clamped to -32768..32767;
// NaN gives 0. No double-to-int conversion outside the range happens.
inline int16_t AacToPcm(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<int16_t>(std::nearbyint(v));
}

// 2^(e/4) and 2^(e/8) for any e; exponents beyond the double range give infinity or zero
// (ldexp saturates), never a corrupted value.
double AacPow2Quarter(int e);
double AacPow2Eighth(int e);
