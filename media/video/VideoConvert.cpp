#include "media/video/VideoConvert.h"

#include <cstddef>
#include <cstring>

namespace mmv {

namespace {
inline uint8_t clamp255(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
}  // namespace

void bgrToI420(const uint8_t* bgr, int stride, int width, int height, uint8_t* i420)
{
    uint8_t* yPlane = i420;
    uint8_t* uPlane = i420 + static_cast<size_t>(width) * height;
    uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int halfWidth = width / 2;
    for (int i = 0; i + 1 < height; i += 2) {
        const uint8_t* row0 = bgr + static_cast<std::ptrdiff_t>(i) * stride;
        const uint8_t* row1 = row0 + stride;
        uint8_t* y0 = yPlane + static_cast<size_t>(i) * width;
        uint8_t* y1 = y0 + width;
        uint8_t* u = uPlane + static_cast<size_t>(i / 2) * halfWidth;
        uint8_t* v = vPlane + static_cast<size_t>(i / 2) * halfWidth;
        for (int j = 0; j + 1 < width; j += 2) {
            int cb = 0, cr = 0;
            const uint8_t* p[4] = {row0 + j * 3, row0 + j * 3 + 3, row1 + j * 3, row1 + j * 3 + 3};
            uint8_t* out[4] = {y0 + j, y0 + j + 1, y1 + j, y1 + j + 1};
            for (int k = 0; k < 4; ++k) {
                const int b = p[k][0], g = p[k][1], r = p[k][2];
                const int y = (r * 313524 + g * 615514 + b * 119538) >> 20;
                *out[k] = static_cast<uint8_t>(y);
                cb += ((b - y) * 589244) >> 20;
                cr += ((r - y) * 743962) >> 20;
            }
            u[j / 2] = clamp255((cb >> 2) + 127);
            v[j / 2] = clamp255((cr >> 2) + 127);
        }
    }
}

void i420ToBgr(const uint8_t* i420, int width, int height, uint8_t* bgr, int stride)
{
    const uint8_t* yPlane = i420;
    const uint8_t* uPlane = i420 + static_cast<size_t>(width) * height;
    const uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
    const int halfWidth = width / 2;
    for (int i = 0; i + 1 < height; i += 2) {
        for (int j = 0; j + 1 < width; j += 2) {
            const int u = uPlane[(i / 2) * halfWidth + j / 2];
            const int v = vPlane[(i / 2) * halfWidth + j / 2];
            const int dR = ((v - 127) * 1477914) >> 20;
            const int dB = ((u - 127) * 1865970) >> 20;
            for (int k = 0; k < 4; ++k) {
                const int row = i + (k >> 1), col = j + (k & 1);
                const int y = yPlane[static_cast<size_t>(row) * width + col];
                const int r = y + dR;
                const int b = y + dB;
                const int g = (y * 1788871 - r * 533725 - b * 203424) >> 20;
                uint8_t* out = bgr + static_cast<std::ptrdiff_t>(row) * stride + col * 3;
                out[0] = clamp255(b);
                out[1] = clamp255(g);
                out[2] = clamp255(r);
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
