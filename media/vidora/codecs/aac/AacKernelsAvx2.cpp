// The 256-bit forms of the SSE2 set's transform twiddles, FFT passes and long window, for
// processors with AVX2. Each
// does per value the same operations in the same order as its SSE2 form, two complex values or
// four samples a step where the SSE2 form takes one or two, so the results are the same bits.
#include "media/vidora/codecs/aac/AacKernelsAvx2.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <cstddef>

#define AAC_AVX2 __attribute__((target("avx2")))
#define AAC_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace aacavx2 {

AAC_AVX2_INLINE __m256d NegHigh()
{
    return _mm256_castsi256_pd(_mm256_set_epi64x(static_cast<int64_t>(0x8000000000000000ull), 0,
                                                 static_cast<int64_t>(0x8000000000000000ull), 0));
}

// {re, im} pairs: swaps within each pair.
AAC_AVX2_INLINE __m256d Swap(__m256d a)
{
    return _mm256_permute_pd(a, 0x5);
}

// x * conj(w) = (xr wr + xi wi, xi wr - xr wi), for two complex values.
AAC_AVX2_INLINE __m256d MulConj(__m256d x, __m256d w)
{
    const __m256d wr = _mm256_unpacklo_pd(w, w), wi = _mm256_unpackhi_pd(w, w);
    return _mm256_add_pd(_mm256_mul_pd(x, wr), _mm256_xor_pd(_mm256_mul_pd(Swap(x), wi), NegHigh()));
}

AAC_AVX2_INLINE __m256d MulNegI(__m256d a)
{
    return _mm256_xor_pd(Swap(a), NegHigh());
}

AAC_AVX2_INLINE __m256d Pair(const double* low, const double* high)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(low)), _mm_load_pd(high), 1);
}

// A radix-4 pass of d-spaced butterflies (d even): butterflies j and j + 1 side by side.
AAC_AVX2 void Radix4Pass(double* z, const double* tw, int l, int d)
{
    const int c = l / (4 * d);
    for (int j = 0; j < d; j += 2) {
        const double* t0 = tw + 6 * (j * c);
        const double* t1 = tw + 6 * ((j + 1) * c);
        const __m256d w1 = Pair(t0, t1), w2 = Pair(t0 + 2, t1 + 2), w3 = Pair(t0 + 4, t1 + 4);
        for (int g = 0; g < c; ++g) {
            double* p0 = z + 2 * (g * 4 * d + j);
            double* p1 = p0 + 2 * d;
            double* p2 = p1 + 2 * d;
            double* p3 = p2 + 2 * d;
            const __m256d t1v = MulConj(_mm256_loadu_pd(p1), w1);
            const __m256d t2v = MulConj(_mm256_loadu_pd(p2), w2);
            const __m256d t3v = MulConj(_mm256_loadu_pd(p3), w3);
            const __m256d x0 = _mm256_loadu_pd(p0);
            const __m256d a = _mm256_add_pd(x0, t2v), b = _mm256_sub_pd(x0, t2v);
            const __m256d s = _mm256_add_pd(t1v, t3v), dd = MulNegI(_mm256_sub_pd(t1v, t3v));
            _mm256_storeu_pd(p0, _mm256_add_pd(a, s));
            _mm256_storeu_pd(p2, _mm256_sub_pd(a, s));
            _mm256_storeu_pd(p1, _mm256_add_pd(b, dd));
            _mm256_storeu_pd(p3, _mm256_sub_pd(b, dd));
        }
    }
}

// The inverse transform's twiddles before the FFT: the folded input pairs of two positions k,
// gathered through the reversal table, times the conjugated twiddles.
AAC_AVX2 void PreTwiddle(double* work, const double* x, const uint16_t* reversal, const double* tw, int n)
{
    for (int k = 0; k < n / 2; k += 2) {
        const int a0 = reversal[k], a1 = reversal[k + 1];
        const __m256d z = _mm256_set_pd(x[n - 1 - 2 * a1], x[2 * a1], x[n - 1 - 2 * a0], x[2 * a0]);
        _mm256_storeu_pd(work + 2 * k, MulConj(z, _mm256_loadu_pd(tw + 2 * k)));
    }
}

// After the FFT: result k = {v s - u c, v c + u s} goes to y[2k] and y[n-1-2k]. Taking k, k + 1
// with their mirrors n/2 - 2 - k, n/2 - 1 - k, the four values that land side by side at the
// front and at the back are stored whole.
AAC_AVX2_INLINE __m256d Twiddled(const double* work, const double* tw)
{
    const __m256d uv = _mm256_loadu_pd(work), cs = _mm256_loadu_pd(tw);
    const __m256d vv = _mm256_unpackhi_pd(uv, uv), uu = _mm256_unpacklo_pd(uv, uv);
    const __m256d negLow = _mm256_castsi256_pd(_mm256_set_epi64x(
        0, static_cast<int64_t>(0x8000000000000000ull), 0, static_cast<int64_t>(0x8000000000000000ull)));
    return _mm256_add_pd(_mm256_mul_pd(vv, Swap(cs)), _mm256_mul_pd(uu, _mm256_xor_pd(cs, negLow)));
}

AAC_AVX2 void PostTwiddle(double* y, const double* work, const double* tw, int n)
{
    for (int k = 0; k < n / 4; k += 2) {
        const int m = n / 2 - 2 - k;
        const __m256d near = Twiddled(work + 2 * k, tw + 2 * k);  // results k, k + 1
        const __m256d far = Twiddled(work + 2 * m, tw + 2 * m);   // results m, m + 1
        const __m256d nearSwapped = _mm256_permute2f128_pd(near, near, 0x01);
        const __m256d farSwapped = _mm256_permute2f128_pd(far, far, 0x01);
        // y[2k .. 2k+3] = k.low, (m+1).high, (k+1).low, m.high
        _mm256_storeu_pd(y + 2 * k, _mm256_blend_pd(near, farSwapped, 0xA));
        // y[2m .. 2m+3] = m.low, (k+1).high, (m+1).low, k.high
        _mm256_storeu_pd(y + 2 * m, _mm256_blend_pd(far, nearSwapped, 0xA));
    }
}

// Four doubles as PCM at a stride: NaN to 0, clamped, rounded by the processor's default mode.
AAC_AVX2_INLINE void StorePcm4(int16_t* pcm, ptrdiff_t stride, ptrdiff_t first, ptrdiff_t step, __m256d v)
{
    v = _mm256_and_pd(v, _mm256_cmp_pd(v, v, _CMP_ORD_Q));
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-32768.0)), _mm256_set1_pd(32767.0));
    const __m128i i = _mm256_cvtpd_epi32(v);
    pcm[first * stride] = static_cast<int16_t>(_mm_cvtsi128_si32(i));
    pcm[(first + step) * stride] = static_cast<int16_t>(_mm_extract_epi32(i, 1));
    pcm[(first + 2 * step) * stride] = static_cast<int16_t>(_mm_extract_epi32(i, 2));
    pcm[(first + 3 * step) * stride] = static_cast<int16_t>(_mm_extract_epi32(i, 3));
}

// Four values in reverse order.
AAC_AVX2_INLINE __m256d Reverse(__m256d a)
{
    return _mm256_permute4x64_pd(a, 0x1B);
}

// Pairs k .. k + 3 of a folded window table: {w(k) ...} and {w(M - 1 - k) ...}.
AAC_AVX2_INLINE void Unfold(const double* table, __m256d* first, __m256d* second)
{
    const __m256d a = _mm256_loadu_pd(table), b = _mm256_loadu_pd(table + 4);
    // a = f0 s0 f1 s1, b = f2 s2 f3 s3
    *first = _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8);
    *second = _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8);
}

template <bool Pcm>
AAC_AVX2_INLINE void WindowLongT(int16_t* pcm, int stride, double* out, double* o, const double* y,
                                 const double* left, const double* right, int n)
{
    const int h = n / 2;
    for (int i = 0; i < h; i += 4) {
        const __m256d b = _mm256_loadu_pd(y + h + i);               // b_i .. b_i+3
        const __m256d g = Reverse(_mm256_loadu_pd(y + h - 4 - i));  // g_i .. g_i+3
        __m256d l1, l2, r1, r2;
        Unfold(left + 2 * i, &l1, &l2);
        Unfold(right + 2 * i, &r1, &r2);
        const __m256d front = _mm256_loadu_pd(o + i);
        const __m256d back = Reverse(_mm256_loadu_pd(o + n - 4 - i));  // O[n-1-i] .. O[n-4-i]
        const __m256d first = _mm256_sub_pd(front, _mm256_mul_pd(b, l1));
        const __m256d last = _mm256_add_pd(back, _mm256_mul_pd(b, l2));
        if (Pcm) {
            StorePcm4(pcm, stride, i, 1, first);
            StorePcm4(pcm, stride, n - 1 - i, -1, last);
        } else {
            _mm256_storeu_pd(out + i, first);
            _mm256_storeu_pd(out + n - 4 - i, Reverse(last));
        }
        _mm256_storeu_pd(o + i, _mm256_mul_pd(g, r2));
        _mm256_storeu_pd(o + n - 4 - i, Reverse(_mm256_mul_pd(g, r1)));
    }
}

AAC_AVX2 void WindowLongPcm(int16_t* pcm, double* o, const double* y, const double* l, const double* r,
                            int stride, int n)
{
    WindowLongT<true>(pcm, stride, nullptr, o, y, l, r, n);
}

AAC_AVX2 void WindowLong(double* out, double* o, const double* y, const double* l, const double* r, int n)
{
    WindowLongT<false>(nullptr, 0, out, o, y, l, r, n);
}

}  // namespace aacavx2

bool AacHasAvx2()
{
    return __builtin_cpu_supports("avx2") != 0;
}

void AacRadix4PassAvx2(double* z, const double* twiddle, int l, int d)
{
    aacavx2::Radix4Pass(z, twiddle, l, d);
}

void AacImdctPreTwiddleAvx2(double* work, const double* coefficients, const uint16_t* reversal,
                            const double* twiddle, int n)
{
    aacavx2::PreTwiddle(work, coefficients, reversal, twiddle, n);
}

void AacImdctPostTwiddleAvx2(double* coefficients, const double* work, const double* twiddle, int n)
{
    aacavx2::PostTwiddle(coefficients, work, twiddle, n);
}

void AacWindowLongPcmAvx2(int16_t* pcm, double* overlap, const double* y, const double* left,
                          const double* right, int stride, int n)
{
    aacavx2::WindowLongPcm(pcm, overlap, y, left, right, stride, n);
}

void AacWindowLongAvx2(double* out, double* overlap, const double* y, const double* left, const double* right,
                       int n)
{
    aacavx2::WindowLong(out, overlap, y, left, right, n);
}

#else

bool AacHasAvx2()
{
    return false;
}

void AacRadix4PassAvx2(double*, const double*, int, int) {}
void AacImdctPreTwiddleAvx2(double*, const double*, const uint16_t*, const double*, int) {}
void AacImdctPostTwiddleAvx2(double*, const double*, const double*, int) {}
void AacWindowLongPcmAvx2(int16_t*, double*, const double*, const double*, const double*, int, int) {}
void AacWindowLongAvx2(double*, double*, const double*, const double*, const double*, int) {}

#endif
