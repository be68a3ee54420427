#include "media/video/VideoConvert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace mmv {

namespace {
inline uint8_t clamp255(int v)
{
    return static_cast<uint8_t>(std::min(std::max(v, 0), 255));
}
}  // namespace

void bgrToI420(const uint8_t* bgr, int stride, int width, int height, uint8_t* i420)
{
    uint8_t* yPlane = i420;
    uint8_t* uPlane = i420 + static_cast<size_t>(width) * height;
    uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int halfWidth = width / 2;
    // Per row: the luma and the two chroma terms of each pixel, then the 2 x 2 sums.
    std::vector<int> cb0(static_cast<size_t>(width)), cr0(cb0.size()), cb1(cb0.size()), cr1(cb0.size());
    auto row = [width](const uint8_t* __restrict in, uint8_t* __restrict y, int* __restrict cb,
                       int* __restrict cr) {
        for (int x = 0; x < width; ++x) {
            const int b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
            const int l = (r * 313524 + g * 615514 + b * 119538) >> 20;
            y[x] = static_cast<uint8_t>(l);
            cb[x] = ((b - l) * 589244) >> 20;
            cr[x] = ((r - l) * 743962) >> 20;
        }
    };
    for (int i = 0; i + 1 < height; i += 2) {
        const uint8_t* in0 = bgr + static_cast<std::ptrdiff_t>(i) * stride;
        row(in0, yPlane + static_cast<size_t>(i) * width, cb0.data(), cr0.data());
        row(in0 + stride, yPlane + static_cast<size_t>(i + 1) * width, cb1.data(), cr1.data());
        uint8_t* u = uPlane + static_cast<size_t>(i / 2) * halfWidth;
        uint8_t* v = vPlane + static_cast<size_t>(i / 2) * halfWidth;
        for (int j = 0; j < halfWidth; ++j) {
            const int sb = cb0[2 * j] + cb0[2 * j + 1] + cb1[2 * j] + cb1[2 * j + 1];
            const int sr = cr0[2 * j] + cr0[2 * j + 1] + cr1[2 * j] + cr1[2 * j + 1];
            u[j] = clamp255((sb >> 2) + 127);
            v[j] = clamp255((sr >> 2) + 127);
        }
    }
}

void i420ToBgr(const uint8_t* i420, int width, int height, uint8_t* bgr, int stride)
{
    const uint8_t* yPlane = i420;
    const uint8_t* uPlane = i420 + static_cast<size_t>(width) * height;
    const uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int halfWidth = width / 2;
    // G = (Y * 1788871 - R * 533725 - B * 203424) >> 20 with R = Y + dR and B = Y + dB is the same
    // integer as (Y * 1051722 - (dR * 533725 + dB * 203424)) >> 20.
    std::vector<int> dR(static_cast<size_t>(width)), dB(dR.size()), dG(dR.size());
    std::vector<uint8_t> r(dR.size()), g(dR.size()), b(dR.size());
    for (int i = 0; i + 1 < height; i += 2) {
        const uint8_t* u = uPlane + static_cast<size_t>(i / 2) * halfWidth;
        const uint8_t* v = vPlane + static_cast<size_t>(i / 2) * halfWidth;
        for (int j = 0; j < halfWidth; ++j) {
            const int red = ((v[j] - 127) * 1477914) >> 20;
            const int blue = ((u[j] - 127) * 1865970) >> 20;
            const int green = red * 533725 + blue * 203424;
            dR[2 * j] = dR[2 * j + 1] = red;
            dB[2 * j] = dB[2 * j + 1] = blue;
            dG[2 * j] = dG[2 * j + 1] = green;
        }
        // Byte stores may alias anything: restrict pointers let the loops become vector code.
        const int* __restrict pr = dR.data();
        const int* __restrict pb = dB.data();
        const int* __restrict pg = dG.data();
        uint8_t* __restrict rr = r.data();
        uint8_t* __restrict gg = g.data();
        uint8_t* __restrict bb = b.data();
        for (int k = 0; k < 2; ++k) {
            const uint8_t* __restrict y = yPlane + static_cast<size_t>(i + k) * width;
            for (int x = 0; x < width; ++x) {
                const int l = y[x];
                rr[x] = clamp255(l + pr[x]);
                bb[x] = clamp255(l + pb[x]);
                gg[x] = clamp255((l * 1051722 - pg[x]) >> 20);
            }
            uint8_t* __restrict out = bgr + static_cast<std::ptrdiff_t>(i + k) * stride;
            for (int x = 0; x < width; ++x) {
                out[3 * x] = bb[x];
                out[3 * x + 1] = gg[x];
                out[3 * x + 2] = rr[x];
            }
        }
    }
}

void swapRows(uint8_t* pixels, int stride, int height, uint8_t* rowBuffer, int rowBytes)
{
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* a = pixels + static_cast<std::ptrdiff_t>(i) * stride;
        uint8_t* b = pixels + static_cast<std::ptrdiff_t>(height - 1 - i) * stride;
        std::memcpy(rowBuffer, a, static_cast<size_t>(rowBytes));
        std::memcpy(a, b, static_cast<size_t>(rowBytes));
        std::memcpy(b, rowBuffer, static_cast<size_t>(rowBytes));
    }
}

}  // namespace mmv
