/*
 * Computes the portable form of every slot of the AAC kernel table. The stereo, noise, coupling
 * and TNS kernels work on spectral lines in double precision. The inverse transform is split into
 * kernels that have to run in the order PreTwiddle, Fft512 or Fft64, PostTwiddle, since the FFT
 * expects the reordered input that PreTwiddle leaves in the work buffer. The functions at the end
 * fill a table for a given processor, with the plain set always going in first. The kernels keep
 * no state between calls beyond the buffers and noise state passed in; the file itself holds
 * constant tables and one atomic flag.
 */
#include "media/vidora/codecs/aac/AacKernels.h"

#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/codecs/aac/AacPrediction.h"
#include "media/vidora/codecs/aac/AacWindowKernels.h"

#include <atomic>
#include <cmath>

using namespace aackernels;

namespace aacplain {

std::atomic<bool> g_forcePlain{false};

// 2^(r/4) and 2^(r/8) for the remainders.
const double kQuarter[4] = {1.0, 1.189207115002721, 1.4142135623730951, 1.681792830507429};
const double kEighth[8] = {1.0,
                           1.0905077326652577,
                           1.189207115002721,
                           1.2968395546510096,
                           1.4142135623730951,
                           1.5422108254079407,
                           1.681792830507429,
                           1.8340080864093424};

// ---- stereo, noise and coupling ----

void MsStereo(double* left, double* right, int n)
{
    for (int k = 0; k < n; ++k) {
        const double l = left[k], r = right[k];
        left[k] = l + r;
        right[k] = l - r;
    }
}

// Here sign 0 is the negating case, the reverse of CouplingGain. Position 4 gives a factor of 2^-1
// = 0.5, and a negative position amplifies.
void IntensityStereo(const double* left, double* right, int position, int sign, int n)
{
    double g = AacPow2Quarter(-position);
    if (sign == 0)
        g = -g;
    for (int k = 0; k < n; ++k)
        right[k] = g * left[k];
}

// The returned sum of squares is what NoiseScale and NoiseScaleCopy need as `energy`. The state is
// written back, so the next call continues the sequence instead of repeating it.
double NoiseGenerate(uint32_t* state, double* out, int n)
{
    uint32_t s = *state;
    double energy = 0.0;
    for (int k = 0; k < n; ++k) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the generator relies on; a
        // signed state would overflow.
        s = s * 1664525u + 1013904223u;
        const double v = static_cast<double>(static_cast<int32_t>(s));
        out[k] = v;
        energy += v * v;
    }
    *state = s;
    return energy;
}

// Dividing by the root of the energy normalises the band, so its sum of squares after scaling is
// 2^(e/2) whatever the generator produced. For e = 8 the gain is 4 / sqrt(energy) and the scaled
// band has energy 16. The energy must be that of the same n values and not zero.
double NoiseGain(double energy, int e)
{
    return AacPow2Quarter(e) / std::sqrt(energy);
}

void NoiseScale(double* values, double energy, int e, int n)
{
    const double g = NoiseGain(energy, e);
    for (int k = 0; k < n; ++k)
        values[k] *= g;
}

void NoiseScaleCopy(const double* source, double* destination, double energy, int e, int n)
{
    const double g = NoiseGain(energy, e);
    for (int k = 0; k < n; ++k)
        destination[k] = g * source[k];
}

void CouplingAdd(const double* source, double* destination, int n)
{
    for (int k = 0; k < n; ++k)
        destination[k] += source[k];
}

double CouplingGain(int scale, int gain, int sign)
{
    // The low two bits of scale choose the gain step: 0 gives 2^(1/8) per unit, 3 gives a factor
    // of 2. With scale 3 and gain 2 the exponent is -16 eighths, so the factor is 0.25.
    const double g = AacPow2Eighth(-gain * (1 << (scale & 3)));
    return sign ? -g : g;
}

void CouplingAddScaled(const double* source, double* destination, int scale, int gain, int sign, int n)
{
    const double g = CouplingGain(scale, gain, sign);
    for (int k = 0; k < n; ++k)
        destination[k] += g * source[k];
}

// ---- TNS ----

struct TnsTables
{
    double res3[8];
    double res4[16];
    TnsTables()
    {
        for (int res = 3; res <= 4; ++res) {
            const int half = 1 << (res - 1);
            double* t = res == 3 ? res3 : res4;
            for (int i = -half; i < half; ++i) {
                // Negative and non-negative indices have different step sizes, because the signed
                // range has one more negative value. At 3 bits, i = 3 gives sin(3 pi / 7) and i =
                // -4 gives sin(-4 pi / 9), so magnitudes stay below 1.
                const double iq = (i >= 0 ? half - 0.5 : half + 0.5) / (M_PI / 2.0);
                t[i + half] = std::sin(i / iq);
            }
        }
    }
};

const TnsTables& Tns()
{
    // Built on the first call; the language makes this initialisation thread-safe, and the tables
    // are only read afterwards.
    static const TnsTables tables;
    return tables;
}

// Turns reflection coefficients into direct-form filter coefficients, raising the order by one per
// round. Orders 1 and 2 with k0 and k1 give {k0 (1 + k1), k1}.
void TnsDecodeCoefficients(double* lpc, const int8_t* indices, int resolution, int order)
{
    const bool four = resolution == 4;
    const double* table = four ? Tns().res4 : Tns().res3;
    const int half = four ? 8 : 4;
    for (int m = 0; m < order; ++m) {
        // The mask keeps an index of any value inside the table. At 3 bits, -1 maps to entry 3.
        const double k = table[(indices[m] + half) & (2 * half - 1)];
        // Each step needs the old values of both mirrored entries, so they are read together and
        // updated in place.
        for (int j = 0; j < m / 2; ++j) {
            const double a = lpc[j], b = lpc[m - 1 - j];
            lpc[j] = a + k * b;
            lpc[m - 1 - j] = b + k * a;
        }
        // With odd m the middle entry is its own mirror, and a + k a reduces to this product.
        if (m & 1)
            lpc[m / 2] *= 1.0 + k;
        lpc[m] = k;
    }
}

constexpr int kTnsMaxOrder = 32;

// y[n] = x[n] - sum lpc[m-1] y[n-m] (all-pole) or x[n] + sum lpc[m-1] x[n-m] (all-zero), in place
// over `length` lines from `start` upward (direction 0) or downward. The history is a ring of
// `order` values kept twice in a row, so that the sum reads it newest first in one run.
template <bool AllPole>
void TnsFilter(double* start, const double* lpc, int order, int length, int direction)
{
    if (order <= 0 || length <= 0)
        return;
    // Bounds the ring index: p + order - 1 and the second copy at p + order both stay within the
    // array.
    if (order > kTnsMaxOrder)
        order = kTnsMaxOrder;
    double ring[2 * kTnsMaxOrder] = {};
    int p = 0;
    const ptrdiff_t step = direction ? -1 : 1;
    double* x = start;
    for (int n = 0; n < length; ++n, x += step) {
        double sum = 0.0;
        for (int m = 0; m < order; ++m)
            sum += lpc[m] * ring[p + m];
        // Saved before the line is overwritten, because the all-zero form must keep unfiltered
        // input in its history.
        const double in = *x;
        const double y = AllPole ? in - sum : in + sum;
        *x = y;
        // Stepping backwards puts the newest value at ring[p]. With order 3, p goes from 0 to 2,
        // the value lands in entries 2 and 5, and the next sum reads entries 2 to 4 without
        // wrapping.
        p = p == 0 ? order - 1 : p - 1;
        ring[p] = ring[p + order] = AllPole ? y : in;
    }
}

void TnsFilterAllPole(double* start, const double* lpc, int order, int length, int direction)
{
    TnsFilter<true>(start, lpc, order, length, direction);
}

void TnsFilterAllZero(double* start, const double* lpc, int order, int length, int direction)
{
    TnsFilter<false>(start, lpc, order, length, direction);
}

// ---- transform ----

void PreTwiddle(double* work, const double* x, const uint16_t* reversal, const double* tw, int n)
{
    for (int k = 0; k < n / 2; ++k) {
        const int a = reversal[k];
        const double re = x[2 * a], im = x[n - 1 - 2 * a];
        const double c = tw[2 * k], s = tw[2 * k + 1];
        work[2 * k] = re * c + im * s;
        work[2 * k + 1] = im * c - re * s;
    }
}

// The two indices together fill all n places of y once. Work and y must be separate buffers, since
// k = 0 already writes y[n-1].
void PostTwiddle(double* y, const double* work, const double* tw, int n)
{
    for (int k = 0; k < n / 2; ++k) {
        const double u = work[2 * k], v = work[2 * k + 1];
        const double c = tw[2 * k], s = tw[2 * k + 1];
        y[2 * k] = v * s - u * c;
        y[n - 1 - 2 * k] = v * c + u * s;
    }
}

// A radix-4 decimation-in-time pass with span d over l complex values; the twiddle table of l/4
// triples is read with stride l / (4 d).
void Radix4Pass(double* z, const double* tw, int l, int d)
{
    // Number of butterfly groups, and also the twiddle stride. For l = 512, d = 8 it is 16, so j =
    // 1 reads triple 16; at d = 128 it is 1 and each triple is used.
    const int c = l / (4 * d);
    for (int j = 0; j < d; ++j) {
        const double* t = tw + 6 * (j * c);
        const double w1r = t[0], w1i = t[1], w2r = t[2], w2i = t[3], w3r = t[4], w3i = t[5];
        for (int g = 0; g < c; ++g) {
            double* p0 = z + 2 * (g * 4 * d + j);
            double* p1 = p0 + 2 * d;
            double* p2 = p1 + 2 * d;
            double* p3 = p2 + 2 * d;
            // t = x * conj(w)
            const double t1r = p1[0] * w1r + p1[1] * w1i, t1i = p1[1] * w1r - p1[0] * w1i;
            const double t2r = p2[0] * w2r + p2[1] * w2i, t2i = p2[1] * w2r - p2[0] * w2i;
            const double t3r = p3[0] * w3r + p3[1] * w3i, t3i = p3[1] * w3r - p3[0] * w3i;
            const double ar = p0[0] + t2r, ai = p0[1] + t2i;
            const double br = p0[0] - t2r, bi = p0[1] - t2i;
            const double sr = t1r + t3r, si = t1i + t3i;
            const double dr = t1r - t3r, di = t1i - t3i;
            p0[0] = ar + sr;
            p0[1] = ai + si;
            p2[0] = ar - sr;
            p2[1] = ai - si;
            // (b) - i (d) and (b) + i (d)
            p1[0] = br + di;
            p1[1] = bi - dr;
            p3[0] = br - di;
            p3[1] = bi + dr;
        }
    }
}

// The twiddle triple of a pass of span 1: the first pass needs no twiddles, and multiplying by 1
// is exact.
const double kUnitTwiddles[6] = {1, 0, 1, 0, 1, 0};

// Forward 8-point DFTs on groups of 8 consecutive values.
void Radix8First(double* z, int l)
{
    const double h = 0.70710678118654752440;
    for (int g = 0; g < l; g += 8) {
        double* p = z + 2 * g;
        // Even and odd halves: two 4-point DFTs.
        double e[8], o[8];
        for (int k = 0; k < 4; ++k) {
            e[2 * k] = p[4 * k];
            e[2 * k + 1] = p[4 * k + 1];
            o[2 * k] = p[4 * k + 2];
            o[2 * k + 1] = p[4 * k + 3];
        }
        Radix4Pass(e, kUnitTwiddles, 4, 1);
        Radix4Pass(o, kUnitTwiddles, 4, 1);
        // o[k] *= e^{-2 pi i k / 8}
        const double o1r = (o[2] + o[3]) * h, o1i = (o[3] - o[2]) * h;
        const double o2r = o[5], o2i = -o[4];
        const double o3r = (o[7] - o[6]) * h, o3i = -(o[6] + o[7]) * h;
        const double orr[4] = {o[0], o1r, o2r, o3r}, oi[4] = {o[1], o1i, o2i, o3i};
        for (int k = 0; k < 4; ++k) {
            p[2 * k] = e[2 * k] + orr[k];
            p[2 * k + 1] = e[2 * k + 1] + oi[k];
            p[2 * (k + 4)] = e[2 * k] - orr[k];
            p[2 * (k + 4) + 1] = e[2 * k + 1] - oi[k];
        }
    }
}

// 512 = 8 * 4 * 4 * 4. Each pass joins four finished transforms of length d, so the spans must
// rise in this order.
void Fft512(double* work, const double* tw)
{
    Radix8First(work, 512);
    Radix4Pass(work, tw, 512, 8);
    Radix4Pass(work, tw, 512, 32);
    Radix4Pass(work, tw, 512, 128);
}

void Fft64(double* work, const double* tw)
{
    Radix4Pass(work, kUnitTwiddles, 64, 1);
    Radix4Pass(work, tw, 64, 4);
    Radix4Pass(work, tw, 64, 16);
}

// Emits the stored overlap without a new block and clears it, so that the next block adds to
// silence.
void FlushOverlapPcm(int16_t* pcm, double* overlap, int stride, int n)
{
    for (int k = 0; k < n; ++k) {
        pcm[static_cast<ptrdiff_t>(k) * stride] = AacToPcm(overlap[k]);
        overlap[k] = 0.0;
    }
}

void FlushOverlap(double* out, double* overlap, int n)
{
    for (int k = 0; k < n; ++k) {
        out[k] = overlap[k];
        overlap[k] = 0.0;
    }
}

void Install(AacKernelSet* s)
{
    s->MsStereo = &MsStereo;
    s->IntensityStereo = &IntensityStereo;
    s->NoiseGenerate = &NoiseGenerate;
    s->NoiseScale = &NoiseScale;
    s->NoiseScaleCopy = &NoiseScaleCopy;
    s->PredictLine = &AacPredictLine;
    s->CouplingAdd = &CouplingAdd;
    s->CouplingAddScaled = &CouplingAddScaled;
    s->TnsDecodeCoefficients = &TnsDecodeCoefficients;
    s->TnsFilterAllPole = &TnsFilterAllPole;
    s->TnsFilterAllZero = &TnsFilterAllZero;
    s->ImdctPreTwiddle = &PreTwiddle;
    s->ImdctPostTwiddle = &PostTwiddle;
    s->Fft512 = &Fft512;
    s->Fft64 = &Fft64;
    s->WindowLongPcm = &PlainWindowLongPcm;
    s->WindowStartPcm = &PlainWindowStartPcm;
    s->WindowStopPcm = &PlainWindowStopPcm;
    s->WindowShortPcm = &PlainWindowShortPcm;
    s->WindowLong = &PlainWindowLong;
    s->WindowStart = &PlainWindowStart;
    s->WindowStop = &PlainWindowStop;
    s->WindowShort = &PlainWindowShort;
    s->FlushOverlapPcm = &FlushOverlapPcm;
    s->FlushOverlap = &FlushOverlap;
}

}  // namespace aacplain

void AacInstallPlainKernels(AacKernelSet* s)
{
    aacplain::Install(s);
}

double AacPow2Quarter(int e)
{
    // Rounds towards minus infinity so that the remainder is a valid table index. For e = -5, q is
    // -2 and the remainder 3, giving 2^(3/4) / 4; plain division would leave -1.
    const int q = e >= 0 ? e / 4 : -((-e + 3) / 4);
    return std::ldexp(aacplain::kQuarter[e - 4 * q], q);
}

double AacPow2Eighth(int e)
{
    const int q = e >= 0 ? e / 8 : -((-e + 7) / 8);
    return std::ldexp(aacplain::kEighth[e - 8 * q], q);
}

uint32_t AacInstallKernelsFor(AacKernelSet* set, uint32_t cpuFlags)
{
    // Must come first: the later installers replace only some slots, and the rest keep these
    // functions.
    AacInstallPlainKernels(set);
    if ((cpuFlags & kTmxCpuSse2) && AacInstallSse2Kernels(set)) {
        // The result is not needed, as the AVX2 forms are bit-identical and share the SSE2
        // identifier.
        AacInstallAvx2Kernels(set);
        return AAC_KERNEL_SET_SSE2;
    }
    return AAC_KERNEL_SET_PLAIN;
}

void AacForcePlainKernels(bool on)
{
    // Tables that are already filled do not change.
    aacplain::g_forcePlain = on;
}

bool AacPlainKernelsForced()
{
    return aacplain::g_forcePlain;
}
