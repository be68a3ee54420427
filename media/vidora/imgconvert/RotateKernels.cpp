// 90-degree turns of 8-bit planes and of 16-bit pictures. The source is walked in bands of eight
// rows so that each destination row is written in runs while the band's rows stay in cache.
#include "media/vidora/imgconvert/ImgKernels.h"

#include <algorithm>

namespace {

constexpr int32_t kBand = 8;

// Source pixel (x, y) of a width x height picture goes to destination (column, row) given by
// Place; the destination pitch is `pitch` and starts at `dst`.
template <typename Pixel, typename Place>
void Turn(const Pixel* src, Pixel* dst, int32_t width, int32_t height, int32_t pitch, Place place)
{
    for (int32_t y0 = 0; y0 < height; y0 += kBand) {
        const int32_t y1 = std::min(height, y0 + kBand);
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = y0; y < y1; ++y) {
                int32_t column = 0, row = 0;
                place(x, y, &column, &row);
                dst[row * pitch + column] = src[y * width + x];
            }
        }
    }
}

// Turns a width x height picture of Pixel into `dst` (pitch `pitch`): anticlockwise, (x, y) to
// (y, width - 1 - x); clockwise, (x, y) to (height - 1 - y, x).
template <typename Pixel>
void TurnPicture(const void* src, Pixel* dst, int32_t width, int32_t height, int32_t pitch, bool ccw)
{
    const auto* from = static_cast<const Pixel*>(src);
    if (ccw)
        Turn(from, dst, width, height, pitch,
             [width](int32_t x, int32_t y, int32_t* c, int32_t* r) { *c = y, *r = width - 1 - x; });
    else
        Turn(from, dst, width, height, pitch,
             [height](int32_t x, int32_t y, int32_t* c, int32_t* r) { *c = height - 1 - y, *r = x; });
}

// A turned 16-bit picture centred in the output, its column lowered to even so that pixel pairs
// stay on 4-byte boundaries; nothing when it does not fit.
void TurnRgb565Into(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                    int32_t outHeight, bool ccw)
{
    if (width <= 0 || height <= 0 || height > outWidth || width > outHeight)
        return;
    const int32_t y0 = (outHeight - width) / 2;
    const int32_t x0 = ((outWidth - height) / 2) & ~1;
    TurnPicture(src, static_cast<uint16_t*>(dst) + y0 * outWidth + x0, width, height, outWidth, ccw);
}

}  // namespace

void RotatePlaneCcw(const void* src, void* dst, int32_t width, int32_t height, int32_t, int32_t)
{
    TurnPicture(src, static_cast<uint8_t*>(dst), width, height, height, true);
}

void RotatePlaneCw(const void* src, void* dst, int32_t width, int32_t height, int32_t, int32_t)
{
    TurnPicture(src, static_cast<uint8_t*>(dst), width, height, height, false);
}

void RotateRgb565Ccw(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                     int32_t outHeight)
{
    TurnRgb565Into(src, dst, width, height, outWidth, outHeight, true);
}

void RotateRgb565Cw(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                    int32_t outHeight)
{
    TurnRgb565Into(src, dst, width, height, outWidth, outHeight, false);
}
