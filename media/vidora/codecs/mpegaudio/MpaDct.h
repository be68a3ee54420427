// The 32-point DCT of the synthesis' matrixing, written once for any value type that adds,
// subtracts and has Mul31 (the product with a Q31 factor, shifted right by 31): one 64-bit value,
// or the values of several time slots side by side. Each file that uses it gets its own copy
// (unnamed namespace), so that a file compiled for a wider instruction set keeps its copy apart.
#pragma once

#include <cstdint>

// 1 / (2 cos((2k + 1) pi / 2N)) in Q31, for the even/odd split of an N-point DCT (all positive,
// below 2^35).
struct MpaSplitFactors
{
    int64_t f32[16];
    int64_t f16[8];
    int64_t f8[4];
    int64_t f4[2];
    int64_t f2[1];
};
extern const MpaSplitFactors kMpaSplitFactors;

namespace {

template <int N>
inline const int64_t* SplitFactorsOf()
{
    if constexpr (N == 32)
        return kMpaSplitFactors.f32;
    else if constexpr (N == 16)
        return kMpaSplitFactors.f16;
    else if constexpr (N == 8)
        return kMpaSplitFactors.f8;
    else if constexpr (N == 4)
        return kMpaSplitFactors.f4;
    else
        return kMpaSplitFactors.f2;
}

inline int64_t Mul31(int64_t a, int64_t b)
{
    return static_cast<int64_t>((static_cast<__int128>(a) * b) >> 31);
}

// X[n] = sum x[k] cos(n (2k + 1) pi / 2N) in place: the even outputs are the N/2-point DCT of the
// sums x[k] + x[N-1-k], the odd ones the adjacent sums of the N/2-point DCT of the differences
// scaled by 1 / (2 cos((2k + 1) pi / 2N)). From inputs of at most 2^31 no value reaches 2^40.
template <int N, typename T>
__attribute__((always_inline)) inline void Dct(T* x)
{
    if constexpr (N > 1) {
        T even[N / 2];
        T odd[N / 2];
        const int64_t* f = SplitFactorsOf<N>();
#pragma GCC unroll 16
        for (int k = 0; k < N / 2; ++k) {
            const T a = x[k];
            const T b = x[N - 1 - k];
            even[k] = a + b;
            odd[k] = Mul31(a - b, f[k]);
        }
        Dct<N / 2>(even);
        Dct<N / 2>(odd);
#pragma GCC unroll 16
        for (int n = 0; n < N / 2 - 1; ++n) {
            x[2 * n] = even[n];
            x[2 * n + 1] = odd[n] + odd[n + 1];
        }
        x[N - 2] = even[N / 2 - 1];
        x[N - 1] = odd[N / 2 - 1];
    }
}

}  // namespace
