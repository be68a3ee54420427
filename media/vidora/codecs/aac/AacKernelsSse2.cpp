// The SSE2 kernel set: two doubles per instruction, 16-byte aligned buffers and tables, four
// values per step. The TNS kernels and the prediction slot stay the plain ones (both sets hold
// the same function there); the LONG_START, LONG_STOP and EIGHT_SHORT windows are the shared
// window code compiled for SSE2.
#include "media/vidora/codecs/aac/AacKernels.h"

#if defined(__SSE2__)

#include "media/vidora/codecs/aac/AacKernelsAvx2.h"
#include "media/vidora/codecs/aac/AacWindowKernels.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>

using namespace aackernels;

namespace aacsse2 {

// Lengths are positive multiples of 4 here.

void MsStereo(double* left, double* right, int n)
{
    // Both inputs are loaded before either store, so the sum written to left does not leak into
    // the difference: 3 and 1 become 4 and 2. The result is not halved.
    for (int k = 0; k < n; k += 2) {
        const __m128d l = _mm_load_pd(left + k), r = _mm_load_pd(right + k);
        _mm_store_pd(left + k, _mm_add_pd(l, r));
        _mm_store_pd(right + k, _mm_sub_pd(l, r));
    }
}

// Source and destination may be the same buffer, as in NoiseScale, because each pair is loaded
// before it is stored. A destination a few values ahead of the source would read values already
// scaled.
void Scale(const double* source, double* destination, double g, int n)
{
    const __m128d gg = _mm_set1_pd(g);
    for (int k = 0; k < n; k += 4) {
        _mm_store_pd(destination + k, _mm_mul_pd(gg, _mm_load_pd(source + k)));
        _mm_store_pd(destination + k + 2, _mm_mul_pd(gg, _mm_load_pd(source + k + 2)));
    }
}

void AddScaled(const double* source, double* destination, double g, int n)
{
    const __m128d gg = _mm_set1_pd(g);
    for (int k = 0; k < n; k += 2)
        _mm_store_pd(destination + k,
                     _mm_add_pd(_mm_load_pd(destination + k), _mm_mul_pd(gg, _mm_load_pd(source + k))));
}

// The right spectrum is overwritten, not added to, so what it held is lost. A sign of 0 gives the
// negated copy of left, other values the plain one.
void IntensityStereo(const double* left, double* right, int position, int sign, int n)
{
    const double g = AacPow2Quarter(-position);
    Scale(left, right, sign == 0 ? -g : g, n);
}

// Four generator steps at once with the composed constants of 1, 2, 3 and 4 steps.
double NoiseGenerate(uint32_t* state, double* out, int n)
{
    uint32_t s = *state;
    __m128d even = _mm_setzero_pd(), odd = _mm_setzero_pd();
    for (int k = 0; k < n; k += 4) {
        // All four values derive from the same s, so none waits for another. Unsigned arithmetic
        // wraps modulo 2^32: the second multiplier is 1664525 squared, 2770643475625, less 645
        // times 2^32, which is 389569705.
        const uint32_t v0 = s * 1664525u + 1013904223u;
        const uint32_t v1 = s * 389569705u + 1196435762u;
        const uint32_t v2 = s * static_cast<uint32_t>(-1354167659) + static_cast<uint32_t>(-775096599);
        const uint32_t v3 = s * 158984081u + static_cast<uint32_t>(-1426500812);
        // v3 is four steps on, so the next round, and the next call through *state, continues the
        // sequence without a gap or a repeat.
        s = v3;
        const __m128i iv = _mm_set_epi32(static_cast<int32_t>(v3), static_cast<int32_t>(v2),
                                         static_cast<int32_t>(v1), static_cast<int32_t>(v0));
        // The 32 bits are taken as signed, so the values run from -2^31 to 2^31 - 1 around zero.
        const __m128d a = _mm_cvtepi32_pd(iv);                     // v0, v1
        const __m128d b = _mm_cvtepi32_pd(_mm_srli_si128(iv, 8));  // v2, v3
        _mm_store_pd(out + k, a);
        _mm_store_pd(out + k + 2, b);
        const __m128d lo = _mm_unpacklo_pd(a, b);  // v0, v2
        const __m128d hi = _mm_unpackhi_pd(a, b);  // v1, v3
        // Four partial sums of squares run side by side and are joined at the end. The order of
        // these additions decides how the energy is rounded, so regrouping them can change its
        // last bits.
        even = _mm_add_pd(even, _mm_mul_pd(lo, lo));
        odd = _mm_add_pd(odd, _mm_mul_pd(hi, hi));
    }
    *state = s;
    double e[2], o[2];
    _mm_storeu_pd(e, even);
    _mm_storeu_pd(o, odd);
    return (e[0] + e[1]) + (o[0] + o[1]);
}

// Dividing by the root of the energy brings the sum of squares to 1: 3, 4, 0, 0 with energy 25
// become 0.6, 0.8, 0, 0 before the gain. The energy must be that of these n values and above 0.
void NoiseScale(double* values, double energy, int e, int n)
{
    Scale(values, values, AacPow2Quarter(e) / std::sqrt(energy), n);
}

// The source stays as it was, so one set of values can be scaled again with another e.
void NoiseScaleCopy(const double* source, double* destination, double energy, int e, int n)
{
    Scale(source, destination, AacPow2Quarter(e) / std::sqrt(energy), n);
}

void CouplingAdd(const double* source, double* destination, int n)
{
    for (int k = 0; k < n; k += 2)
        _mm_store_pd(destination + k, _mm_add_pd(_mm_load_pd(destination + k), _mm_load_pd(source + k)));
}

void CouplingAddScaled(const double* source, double* destination, int scale, int gain, int sign, int n)
{
    // The low two bits of scale multiply the gain by 1, 2, 4 or 8: gain 3 with scale 2 asks for
    // the power of -12. A nonzero sign negates the factor, so one loop both adds and subtracts.
    const double g = AacPow2Eighth(-gain * (1 << (scale & 3)));
    AddScaled(source, destination, sign ? -g : g, n);
}

// ---- complex arithmetic on {re, im} ----

const __m128d kNegLow = _mm_castsi128_pd(_mm_set_epi64x(0, static_cast<int64_t>(0x8000000000000000ull)));
// An exclusive or with one of these masks flips the sign bit of a single lane and leaves the other
// lane alone, which is exact.
const __m128d kNegHigh = _mm_castsi128_pd(_mm_set_epi64x(static_cast<int64_t>(0x8000000000000000ull), 0));

inline __m128d Swap(__m128d a)
{
    return _mm_shuffle_pd(a, a, 1);
}

// x * conj(w) = (xr wr + xi wi, xi wr - xr wi)
inline __m128d MulConj(__m128d x, __m128d w)
{
    // wr and wi each fill both lanes, so the products line up as (xr wr, xi wr) and (xi wi, xr
    // wi). Only the high lane of the second changes sign.
    const __m128d wr = _mm_unpacklo_pd(w, w), wi = _mm_unpackhi_pd(w, w);
    return _mm_add_pd(_mm_mul_pd(x, wr), _mm_xor_pd(_mm_mul_pd(Swap(x), wi), kNegHigh));
}

// -i * a = (ai, -ar)
inline __m128d MulNegI(__m128d a)
{
    return _mm_xor_pd(Swap(a), kNegHigh);
}

// Folds n real coefficients into n / 2 complex values, real parts from the even places, imaginary
// parts from the odd places mirrored from the end: for n = 1024 and a = 3, x[6] and x[1017].
// Writing them in reversal order lets the FFT run in place; work must not overlap x.
void PreTwiddle(double* work, const double* x, const uint16_t* reversal, const double* tw, int n)
{
    for (int k = 0; k < n / 2; ++k) {
        const int a = reversal[k];
        const __m128d z = _mm_set_pd(x[n - 1 - 2 * a], x[2 * a]);
        // The twiddle is indexed by k, not a, so the table has to be in the reordered sequence:
        // entry k belongs to the input pair reversal[k].
        _mm_store_pd(work + 2 * k, MulConj(z, _mm_load_pd(tw + 2 * k)));
    }
}

// Unfolds the complex values to both ends of y: for n = 1024, k = 0 fills y[0] and y[1023], k = 1
// fills y[2] and y[1021]. Even places rise while odd ones fall, so n / 2 steps write each place
// once.
void PostTwiddle(double* y, const double* work, const double* tw, int n)
{
    for (int k = 0; k < n / 2; ++k) {
        const __m128d uv = _mm_load_pd(work + 2 * k);  // u, v
        const __m128d cs = _mm_load_pd(tw + 2 * k);    // c, s
        // {v s - u c, v c + u s} = {v, v} * {s, c} + {u, u} * {-c, s}
        const __m128d vv = _mm_unpackhi_pd(uv, uv), uu = _mm_unpacklo_pd(uv, uv);
        const __m128d r = _mm_add_pd(_mm_mul_pd(vv, Swap(cs)), _mm_mul_pd(uu, _mm_xor_pd(cs, kNegLow)));
        _mm_storel_pd(y + 2 * k, r);
        _mm_storeh_pd(y + n - 1 - 2 * k, r);
    }
}

// A 4-point DFT in place. The last three inputs arrive as values already multiplied by their
// twiddles, so the stores cannot disturb them. With t1 = 1 and the rest 0, p0 to p3 become 1, -i,
// -1 and i.
inline void Butterfly4(double* p0, double* p1, double* p2, double* p3, __m128d t1, __m128d t2, __m128d t3)
{
    const __m128d x0 = _mm_load_pd(p0);
    const __m128d a = _mm_add_pd(x0, t2), b = _mm_sub_pd(x0, t2);
    const __m128d s = _mm_add_pd(t1, t3), d = MulNegI(_mm_sub_pd(t1, t3));
    _mm_store_pd(p0, _mm_add_pd(a, s));
    _mm_store_pd(p2, _mm_sub_pd(a, s));
    _mm_store_pd(p1, _mm_add_pd(b, d));
    _mm_store_pd(p3, _mm_sub_pd(b, d));
}

void Radix4Pass(double* z, const double* tw, int l, int d)
{
    // Each group joins four finished transforms of d values into one of 4d: l = 512 and d = 8 give
    // 16 groups of 32 complex values.
    const int c = l / (4 * d);
    for (int j = 0; j < d; ++j) {
        // One table serves all passes of a length: an entry is six doubles, w1 to w3, and passes
        // with a smaller d step through it by c. For l = 512, d = 8 and j = 3 this is entry 48, at
        // double 288. Keeping j outside loads the factors once for all c groups.
        const double* t = tw + 6 * (j * c);
        const __m128d w1 = _mm_load_pd(t), w2 = _mm_load_pd(t + 2), w3 = _mm_load_pd(t + 4);
        for (int g = 0; g < c; ++g) {
            double* p0 = z + 2 * (g * 4 * d + j);
            double* p1 = p0 + 2 * d;
            double* p2 = p1 + 2 * d;
            double* p3 = p2 + 2 * d;
            Butterfly4(p0, p1, p2, p3, MulConj(_mm_load_pd(p1), w1), MulConj(_mm_load_pd(p2), w2),
                       MulConj(_mm_load_pd(p3), w3));
        }
    }
}

// With neighbouring values as inputs (d = 1) the twiddles are all 1, so this pass needs no table
// and no multiplication.
void Radix4First(double* z, int l)
{
    for (int g = 0; g < l; g += 4) {
        double* p = z + 2 * g;
        Butterfly4(p, p + 2, p + 4, p + 6, _mm_load_pd(p + 2), _mm_load_pd(p + 4), _mm_load_pd(p + 6));
    }
}

void Radix8First(double* z, int l)
{
    const __m128d h = _mm_set1_pd(0.70710678118654752440);
    for (int g = 0; g < l; g += 8) {
        double* p = z + 2 * g;
        const __m128d x0 = _mm_load_pd(p), x1 = _mm_load_pd(p + 2), x2 = _mm_load_pd(p + 4),
                      x3 = _mm_load_pd(p + 6), x4 = _mm_load_pd(p + 8), x5 = _mm_load_pd(p + 10),
                      x6 = _mm_load_pd(p + 12), x7 = _mm_load_pd(p + 14);
        // 4-point DFTs of the even (x0 x2 x4 x6) and odd (x1 x3 x5 x7) values.
        const __m128d ea = _mm_add_pd(x0, x4), eb = _mm_sub_pd(x0, x4);
        const __m128d es = _mm_add_pd(x2, x6), ed = MulNegI(_mm_sub_pd(x2, x6));
        const __m128d e0 = _mm_add_pd(ea, es), e2 = _mm_sub_pd(ea, es);
        const __m128d e1 = _mm_add_pd(eb, ed), e3 = _mm_sub_pd(eb, ed);
        const __m128d oa = _mm_add_pd(x1, x5), ob = _mm_sub_pd(x1, x5);
        const __m128d os = _mm_add_pd(x3, x7), od = MulNegI(_mm_sub_pd(x3, x7));
        // o2 takes its factor -i here, where it is just a swap and a sign change. o0 needs none;
        // o1 and o3 get theirs below.
        const __m128d o0 = _mm_add_pd(oa, os), o2 = MulNegI(_mm_sub_pd(oa, os));
        __m128d o1 = _mm_add_pd(ob, od), o3 = _mm_sub_pd(ob, od);
        // o1 * h (1 - i) = h (or + oi, oi - or); o3 * h (-1 - i) = h (oi - or, -(or + oi))
        o1 = _mm_mul_pd(h, _mm_add_pd(o1, _mm_xor_pd(Swap(o1), kNegHigh)));
        o3 = _mm_mul_pd(h, _mm_sub_pd(_mm_xor_pd(Swap(o3), kNegHigh), o3));
        _mm_store_pd(p, _mm_add_pd(e0, o0));
        _mm_store_pd(p + 8, _mm_sub_pd(e0, o0));
        _mm_store_pd(p + 2, _mm_add_pd(e1, o1));
        _mm_store_pd(p + 10, _mm_sub_pd(e1, o1));
        _mm_store_pd(p + 4, _mm_add_pd(e2, o2));
        _mm_store_pd(p + 12, _mm_sub_pd(e2, o2));
        _mm_store_pd(p + 6, _mm_add_pd(e3, o3));
        _mm_store_pd(p + 14, _mm_sub_pd(e3, o3));
    }
}

// 512 is not a power of 4, so a radix-8 pass comes first and three radix-4 passes grow the
// transforms to 32, 128 and 512 values. Each pass needs the one before it finished. The first
// expects inputs 64 apart to lie side by side, which the reversal table has to provide.
void Fft512(double* work, const double* tw)
{
    Radix8First(work, 512);
    Radix4Pass(work, tw, 512, 8);
    Radix4Pass(work, tw, 512, 32);
    Radix4Pass(work, tw, 512, 128);
}

void Fft64(double* work, const double* tw)
{
    // 64 is 4 x 4 x 4, so radix 4 suffices, and the neighbours here are inputs 16 apart. The
    // twiddle table must be the one for 64 points, as the entry index depends on the length.
    Radix4First(work, 64);
    Radix4Pass(work, tw, 64, 4);
    Radix4Pass(work, tw, 64, 16);
}

// The same transforms with the 256-bit radix-4 passes.
void Fft512Avx2(double* work, const double* tw)
{
    // The opening pass stays 128-bit: its butterflies work on neighbouring values, while the
    // 256-bit pass needs an even d.
    Radix8First(work, 512);
    AacRadix4PassAvx2(work, tw, 512, 8);
    AacRadix4PassAvx2(work, tw, 512, 32);
    AacRadix4PassAvx2(work, tw, 512, 128);
}

void Fft64Avx2(double* work, const double* tw)
{
    Radix4First(work, 64);
    AacRadix4PassAvx2(work, tw, 64, 4);
    AacRadix4PassAvx2(work, tw, 64, 16);
}

// ---- windows ----

// Two doubles as PCM: NaN to 0, clamped, rounded by the processor's default mode (to nearest,
// ties to even).
inline void StorePcm2(int16_t* a, int16_t* b, __m128d v)
{
    // This must come before the clamp: the maximum returns its second operand for a NaN, which
    // would turn it into -32768 instead of silence.
    v = _mm_and_pd(v, _mm_cmpord_pd(v, v));
    // Clamping before the conversion matters: a value beyond 32 bits would convert to 0x80000000,
    // whose low 16 bits are 0.
    v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-32768.0)), _mm_set1_pd(32767.0));
    const __m128i i = _mm_cvtpd_epi32(v);
    *a = static_cast<int16_t>(_mm_cvtsi128_si32(i));
    *b = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(i, 4)));
}

// Output side of WindowLongSse2 for interleaved PCM. The stride counts samples, not bytes: with
// stride 2, Forward(3, v) writes pcm[6] and pcm[8].
struct PcmPairs
{
    int16_t* pcm;
    int stride;
    // Samples i and i + 1.
    void Forward(int i, __m128d v) const
    {
        StorePcm2(pcm + static_cast<ptrdiff_t>(i) * stride, pcm + static_cast<ptrdiff_t>(i + 1) * stride, v);
    }
    // Samples i and i - 1.
    void Backward(int i, __m128d v) const
    {
        StorePcm2(pcm + static_cast<ptrdiff_t>(i) * stride, pcm + static_cast<ptrdiff_t>(i - 1) * stride, v);
    }
};

// The same interface for contiguous doubles. Backward's low lane belongs at i and its high lane at
// i - 1, the reverse of memory order, hence the swap. Forward needs an even i for its aligned
// store.
struct DoublePairs
{
    double* out;
    void Forward(int i, __m128d v) const { _mm_store_pd(out + i, v); }
    void Backward(int i, __m128d v) const { _mm_storeu_pd(out + i - 1, Swap(v)); }
};

template <class Out>
void WindowLongSse2(const Out& out, double* o, const double* y, const double* left, const double* right,
                    int n)
{
    // The upper half of y completes this frame, the lower half becomes the next overlap. Per i:
    // out[i] = o[i] - b l1, out[n-1-i] = o[n-1-i] + b l2, then o[i] = g r2 and o[n-1-i] = g r1. As
    // i moves from the middle of y outwards, out must overlap neither y nor o.
    const int h = n / 2;
    for (int i = 0; i < h; i += 2) {
        const __m128d b = _mm_load_pd(y + h + i);             // b_i, b_i+1
        const __m128d g = Swap(_mm_loadu_pd(y + h - 2 - i));  // g_i, g_i+1
        const __m128d la = _mm_load_pd(left + 2 * i), lb = _mm_load_pd(left + 2 * i + 2);
        const __m128d ra = _mm_load_pd(right + 2 * i), rb = _mm_load_pd(right + 2 * i + 2);
        const __m128d l1 = _mm_unpacklo_pd(la, lb), l2 = _mm_unpackhi_pd(la, lb);
        const __m128d r1 = _mm_unpacklo_pd(ra, rb), r2 = _mm_unpackhi_pd(ra, rb);
        const __m128d front = _mm_load_pd(o + i);
        // Both ends of the overlap are read before the stores below replace them. For n = 1024 the
        // first step uses o[0], o[1], o[1023] and o[1022]; the last meets in the middle without
        // crossing.
        const __m128d back = Swap(_mm_loadu_pd(o + n - 2 - i));  // O[n-1-i], O[n-2-i]
        out.Forward(i, _mm_sub_pd(front, _mm_mul_pd(b, l1)));
        out.Backward(n - 1 - i, _mm_add_pd(back, _mm_mul_pd(b, l2)));
        _mm_store_pd(o + i, _mm_mul_pd(g, r2));
        _mm_storeu_pd(o + n - 2 - i, Swap(_mm_mul_pd(g, r1)));
    }
}

void WindowLongPcm(int16_t* pcm, double* o, const double* y, const double* l, const double* r, int stride,
                   int n)
{
    WindowLongSse2(PcmPairs{pcm, stride}, o, y, l, r, n);
}
void WindowLong(double* out, double* o, const double* y, const double* l, const double* r, int n)
{
    WindowLongSse2(DoublePairs{out}, o, y, l, r, n);
}

// Emits the pending overlap with no new data added, then zeroes it, so the next frame adds onto
// silence and a second flush yields zeros.
void FlushOverlapPcm(int16_t* pcm, double* overlap, int stride, int n)
{
    const PcmPairs out{pcm, stride};
    for (int k = 0; k < n; k += 2) {
        out.Forward(k, _mm_load_pd(overlap + k));
        _mm_store_pd(overlap + k, _mm_setzero_pd());
    }
}

void FlushOverlap(double* out, double* overlap, int n)
{
    for (int k = 0; k < n; k += 2) {
        _mm_store_pd(out + k, _mm_load_pd(overlap + k));
        _mm_store_pd(overlap + k, _mm_setzero_pd());
    }
}

// Slots not assigned here keep what the set already holds, so the plain kernels must be in place
// first.
bool Install(AacKernelSet* s)
{
    s->MsStereo = &MsStereo;
    s->IntensityStereo = &IntensityStereo;
    s->NoiseGenerate = &NoiseGenerate;
    s->NoiseScale = &NoiseScale;
    s->NoiseScaleCopy = &NoiseScaleCopy;
    s->CouplingAdd = &CouplingAdd;
    s->CouplingAddScaled = &CouplingAddScaled;
    s->ImdctPreTwiddle = &PreTwiddle;
    s->ImdctPostTwiddle = &PostTwiddle;
    s->Fft512 = &Fft512;
    s->Fft64 = &Fft64;
    s->WindowLongPcm = &WindowLongPcm;
    s->WindowStartPcm = &PlainWindowStartPcm;
    s->WindowStopPcm = &PlainWindowStopPcm;
    s->WindowShortPcm = &PlainWindowShortPcm;
    s->WindowLong = &WindowLong;
    s->WindowStart = &PlainWindowStart;
    s->WindowStop = &PlainWindowStop;
    s->WindowShort = &PlainWindowShort;
    s->FlushOverlapPcm = &FlushOverlapPcm;
    s->FlushOverlap = &FlushOverlap;
    return true;
}

// Replaces just the slots with a 256-bit form, so it has to run after Install, which would
// overwrite them again. Without processor support it returns false before touching the set.
bool InstallAvx2(AacKernelSet* s)
{
    if (!AacHasAvx2())
        return false;
    s->ImdctPreTwiddle = &AacImdctPreTwiddleAvx2;
    s->ImdctPostTwiddle = &AacImdctPostTwiddleAvx2;
    s->Fft512 = &Fft512Avx2;
    s->Fft64 = &Fft64Avx2;
    s->WindowLongPcm = &AacWindowLongPcmAvx2;
    s->WindowLong = &AacWindowLongAvx2;
    return true;
}

}  // namespace aacsse2

bool AacInstallSse2Kernels(AacKernelSet* s)
{
    return aacsse2::Install(s);
}

bool AacInstallAvx2Kernels(AacKernelSet* s)
{
    return aacsse2::InstallAvx2(s);
}

#else

// In a build without SSE2, false tells the caller that the set was left unchanged.
bool AacInstallSse2Kernels(AacKernelSet*)
{
    return false;
}

bool AacInstallAvx2Kernels(AacKernelSet*)
{
    return false;
}

#endif
