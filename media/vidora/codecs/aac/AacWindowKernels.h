// The window and overlap kernels of the filter bank, written once over an output sink (16-bit PCM
// at a stride, or doubles) and instantiated by both kernel sets. The window tables are folded:
// pair k holds {w(k), w(M - 1 - k)} of the rising half w of length M.
#pragma once

#include "media/vidora/codecs/aac/AacKernels.h"

#include <cstddef>
#include <cstdint>

namespace aackernels {

struct PcmSink
{
    int16_t* pcm;
    int stride;
    void operator()(int i, double v) const { pcm[static_cast<ptrdiff_t>(i) * stride] = AacToPcm(v); }
};

struct DoubleSink
{
    double* out;
    void operator()(int i, double v) const { out[i] = v; }
};

// w(k) of a folded table of m/2 pairs (m values of the rising half).
inline double Rise(const double* table, int k, int m)
{
    return k < m / 2 ? table[2 * k] : table[2 * (m - 1 - k) + 1];
}

// First half of a long frame under a long rising window: output = overlap + windowed samples.
template <class Sink>
inline void LongFirstHalf(const Sink& out, const double* overlap, const double* y, const double* left, int n)
{
    const int h = n / 2;
    for (int i = 0; i < h; ++i) {
        const double b = y[h + i];
        out(i, overlap[i] - b * left[2 * i]);
        out(n - 1 - i, overlap[n - 1 - i] + b * left[2 * i + 1]);
    }
}

// Second half of a long frame under a long falling window into the overlap buffer.
inline void LongSecondHalf(double* overlap, const double* y, const double* right, int n)
{
    const int h = n / 2;
    for (int i = 0; i < h; ++i) {
        const double g = y[h - 1 - i];
        overlap[i] = g * right[2 * i + 1];
        overlap[n - 1 - i] = g * right[2 * i];
    }
}

template <class Sink>
inline void WindowLongT(const Sink& out, double* overlap, const double* y, const double* left,
                        const double* right, int n)
{
    LongFirstHalf(out, overlap, y, left, n);
    LongSecondHalf(overlap, y, right, n);
}

// LONG_START: long rising half; the falling half is flat to 448, the short falling window to
// 576, then zero.
template <class Sink>
inline void WindowStartT(const Sink& out, double* overlap, const double* y, const double* left,
                         const double* right, int n)
{
    LongFirstHalf(out, overlap, y, left, n);
    const int h = n / 2;
    const int flat = n * 7 / 16;  // 448
    const int slope = n / 8;      // 128
    for (int j = 0; j < n; ++j) {
        const double x = j < h ? y[h - 1 - j] : y[j - h];
        if (j < flat)
            overlap[j] = x;
        else if (j < flat + slope)
            overlap[j] = x * Rise(right, slope - 1 - (j - flat), slope);
        else
            overlap[j] = 0.0;
    }
}

// LONG_STOP: the rising half is zero to 448, the short rising window to 576, then flat; long
// falling half.
template <class Sink>
inline void WindowStopT(const Sink& out, double* overlap, const double* y, const double* left,
                        const double* right, int n)
{
    const int h = n / 2;
    const int flat = n * 7 / 16;
    const int slope = n / 8;
    for (int j = 0; j < n; ++j) {
        const double x = j < h ? -y[h + j] : y[h + n - 1 - j];
        if (j < flat)
            out(j, overlap[j]);
        else if (j < flat + slope)
            out(j, overlap[j] + x * Rise(left, j - flat, slope));
        else
            out(j, overlap[j] + x);
    }
    LongSecondHalf(overlap, y, right, n);
}

// EIGHT_SHORT: eight windows of 2 * 128 samples at 448 + 128 w of the 2048-sample frame; `y` holds
// the eight folded transform outputs, 128 each. `n` is the short window length (128).
template <class Sink>
inline void WindowShortT(const Sink& out, double* overlap, const double* y, const double* left,
                         const double* right, int n)
{
    const int frame = 8 * n;           // 1024
    const int start = frame * 7 / 16;  // 448
    double f[2048];
    for (int p = start; p < start + 9 * n; ++p)
        f[p] = 0.0;
    const int h = n / 2;
    for (int w = 0; w < 8; ++w) {
        const double* yw = y + n * w;
        const double* rise = w == 0 ? left : right;
        double* fw = f + start + n * w;
        for (int i = 0; i < n; ++i) {
            const double x = i < h ? -yw[h + i] : yw[h + n - 1 - i];
            fw[i] += x * Rise(rise, i, n);
        }
        for (int i = 0; i < n; ++i) {
            const double x = i < h ? yw[h - 1 - i] : yw[i - h];
            fw[n + i] += x * Rise(right, n - 1 - i, n);
        }
    }
    for (int p = 0; p < start; ++p)
        out(p, overlap[p]);
    for (int p = start; p < frame; ++p)
        out(p, overlap[p] + f[p]);
    for (int p = frame; p < start + 9 * n; ++p)
        overlap[p - frame] = f[p];
    for (int p = start + 9 * n - frame; p < frame; ++p)
        overlap[p] = 0.0;
}

// The portable window kernels, as the table's slots take them. The SSE2 set uses them for the
// LONG_START, LONG_STOP and EIGHT_SHORT windows.
#define AAC_WINDOW_KERNELS(Name, Template)                                                                   \
    inline void Plain##Name##Pcm(int16_t* pcm, double* o, const double* y, const double* l, const double* r, \
                                 int stride, int n)                                                          \
    {                                                                                                        \
        Template(PcmSink{pcm, stride}, o, y, l, r, n);                                                       \
    }                                                                                                        \
    inline void Plain##Name(double* out, double* o, const double* y, const double* l, const double* r,       \
                            int n)                                                                           \
    {                                                                                                        \
        Template(DoubleSink{out}, o, y, l, r, n);                                                            \
    }
AAC_WINDOW_KERNELS(WindowLong, WindowLongT)
AAC_WINDOW_KERNELS(WindowStart, WindowStartT)
AAC_WINDOW_KERNELS(WindowStop, WindowStopT)
AAC_WINDOW_KERNELS(WindowShort, WindowShortT)
#undef AAC_WINDOW_KERNELS

}  // namespace aackernels
