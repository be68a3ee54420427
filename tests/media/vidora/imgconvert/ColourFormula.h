// The converter's YUV to RGB arithmetic written out plainly for tests: BT.601 studio range in
// units of 1/256 with luma factor 296 (whole-picture kernels) or 298 (cropping and centring ones),
// each component clamped to its range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace imgref {

struct Rgb
{
    int r, g, b;
};

inline Rgb ColourOf(int k, int y, int u, int v, int shiftR = 8, int shiftG = 8, int maxR = 255,
                    int maxG = 255)
{
    auto clamp = [](long value, int shift, int top) {
        // Floor division by 2^shift, also for negative sums.
        long q = value >= 0 ? value >> shift : -((-value + (1L << shift) - 1) >> shift);
        return static_cast<int>(std::clamp<long>(q, 0, top));
    };
    const long r = long(k) * y + 408L * v - 56833;
    const long g = long(k) * y - 208L * v - 100L * u + 34816;
    const long b = long(k) * y + 516L * u - 70657;
    return {clamp(r, shiftR, maxR), clamp(g, shiftG, maxG), clamp(b, shiftR, maxR)};
}

inline uint32_t Rgb32Of(int k, int y, int u, int v)
{
    const Rgb c = ColourOf(k, y, u, v);
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

inline uint32_t SpacedOf(int k, int y, int u, int v)
{
    const Rgb c = ColourOf(k, y, u, v);
    return uint32_t(c.r) << 20 | uint32_t(c.g) << 10 | uint32_t(c.b);
}

inline uint16_t Rgb565Of(int y, int u, int v, int k = 296)
{
    const Rgb c = ColourOf(k, y, u, v, 11, 10, 31, 63);
    return static_cast<uint16_t>(c.r << 11 | c.g << 5 | c.b);
}

// RGB565 with green moved up to bits 21-26.
inline uint32_t SpreadOf(int k, int y, int u, int v)
{
    const uint32_t p = Rgb565Of(y, u, v, k);
    return (p & 0xF81F) | (p & 0x07E0) << 16;
}

// A whole width x height picture of packed planes as 0x00RRGGBB words with factor k.
inline std::vector<uint32_t> Rgb32Picture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                          int height, int k = 296)
{
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const int c = (row / 2) * (width / 2) + col / 2;
            out[size_t(row) * width + col] = Rgb32Of(k, y[row * width + col], u[c], v[c]);
        }
    return out;
}

}  // namespace imgref
