// The SSE2 set's 256-bit kernels (AacKernelsAvx2.cpp), called only where AacHasAvx2 says the
// processor runs them: the inverse transform's twiddles before and after the FFT, a radix-4 FFT
// pass with butterflies spaced d apart (d even), and the long
// window into PCM at a stride or into doubles, with the SSE2 forms' arguments and results.
#pragma once

#include <cstdint>

bool AacHasAvx2();
void AacRadix4PassAvx2(double* z, const double* twiddle, int l, int d);
void AacImdctPreTwiddleAvx2(double* work, const double* coefficients, const uint16_t* reversal,
                            const double* twiddle, int n);
void AacImdctPostTwiddleAvx2(double* coefficients, const double* work, const double* twiddle, int n);
void AacWindowLongPcmAvx2(int16_t* pcm, double* overlap, const double* y, const double* left,
                          const double* right, int stride, int n);
void AacWindowLongAvx2(double* out, double* overlap, const double* y, const double* left, const double* right,
                       int n);
