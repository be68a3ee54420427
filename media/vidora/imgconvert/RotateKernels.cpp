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

// Where a turned width x height picture starts in an output: centred, the column lowered to even
// so that pixel pairs stay on 4-byte boundaries. False when it does not fit.
bool Placed(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, int32_t* x0, int32_t* y0)
{
    if (width <= 0 || height <= 0 || height > outWidth || width > outHeight)
        return false;
    *y0 = (outHeight - width) / 2;
    *x0 = ((outWidth - height) / 2) & ~1;
    return true;
}

}  // namespace

void RotatePlaneCcw(const void* src, void* dst, int32_t width, int32_t height, int32_t, int32_t)
{
    Turn(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), width, height, height,
         [width](int32_t x, int32_t y, int32_t* c, int32_t* r) { *c = y, *r = width - 1 - x; });
}

void RotatePlaneCw(const void* src, void* dst, int32_t width, int32_t height, int32_t, int32_t)
{
    Turn(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), width, height, height,
         [height](int32_t x, int32_t y, int32_t* c, int32_t* r) { *c = height - 1 - y, *r = x; });
}

void RotateRgb565Ccw(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                     int32_t outHeight)
{
    int32_t x0 = 0, y0 = 0;
    if (!Placed(width, height, outWidth, outHeight, &x0, &y0))
        return;
    uint16_t* at = static_cast<uint16_t*>(dst) + y0 * outWidth + x0;
    Turn(static_cast<const uint16_t*>(src), at, width, height, outWidth,
         [width](int32_t x, int32_t y, int32_t* c, int32_t* r) { *c = y, *r = width - 1 - x; });
}

void RotateRgb565Cw(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                    int32_t outHeight)
{
    int32_t x0 = 0, y0 = 0;
    if (!Placed(width, height, outWidth, outHeight, &x0, &y0))
        return;
    uint16_t* at = static_cast<uint16_t*>(dst) + y0 * outWidth + x0;
    Turn(static_cast<const uint16_t*>(src), at, width, height, outWidth,
         [height](int32_t x, int32_t y, int32_t* c, int32_t* r) { *c = height - 1 - y, *r = x; });
}
