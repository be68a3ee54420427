// 32-bit enlarging by fixed ratios. Each kernel maps blocks of n x n source pixels to m x m output
// pixels; every output position of a block takes one to four source pixels with weights in
// quarters that add up to 4. The weights of a kernel are laid out once as a grid of m x m cells
// (from its one-dimensional phases, or from its own table where the two-dimensional weights are
// not their product); one engine walks the blocks with it, and the 3/2 and three-times kernels go
// straight through their few cases. Phases that reach into the next block read the block's last
// column or row instead in the last block of a row or the last block row.
#include "media/vidora/imgconvert/ImgKernels.h"
#include "media/vidora/imgconvert/UpscaleGrid.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace imggrid;

// Spaced sum of weights 4 to 0x00RRGGBB.
inline uint32_t Repack(uint32_t sum)
{
    return ((sum >> 22) & 0xFF) << 16 | ((sum >> 12) & 0xFF) << 8 | ((sum >> 2) & 0xFF);
}

void Enlarge(const Grid& g, const void* source, void* destination, int32_t width, int32_t height,
             int32_t outWidth, int32_t outHeight)
{
    const int32_t n = g.n, m = g.m;
    const int32_t bw = width / n, bh = height / n;
    if (bw <= 0 || bh <= 0 || bw * m > outWidth || bh * m > outHeight)
        return;
    auto* out = static_cast<uint32_t*>(destination);
    const int32_t x0 = (outWidth - bw * m) / 2, y0 = (outHeight - bh * m) / 2;
    ClearBorders(out, outWidth, outHeight, x0, y0, bw * m, bh * m);
    WalkRows(g, static_cast<const uint32_t*>(source), width, height,
             [&](int32_t Y, int32_t X0, int32_t count, const uint32_t* sums) {
                 uint32_t* line = out + (y0 + Y) * outWidth + x0 + X0;
                 for (int32_t k = 0; k < count; ++k)
                     line[k] = Repack(sums[k]);
             });
}

// The mean of each byte, rounded up.
inline uint32_t Average(uint32_t a, uint32_t b)
{
    return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7F);
}

}  // namespace

void UpscaleRgb32_9of8(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid9of8(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_5of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid5of4(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_4of3(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid4of3(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_3of2(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    if (width < 2 || height < 2 || width / 2 * 3 > outWidth || height / 2 * 3 > outHeight)
        return;
    auto* out = static_cast<uint32_t*>(dst);
    const int32_t pw = width / 2 * 3, ph = height / 2 * 3;
    const int32_t x0 = (outWidth - pw) / 2, y0 = (outHeight - ph) / 2;
    ClearBorders(out, outWidth, outHeight, x0, y0, pw, ph);
    ThreeHalves(static_cast<const uint32_t*>(src), width, height, out + y0 * outWidth + x0, outWidth,
                [](uint32_t* line, int32_t X, int, uint32_t sum) { line[X] = Repack(sum); });
}

void UpscaleRgb32_7of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid7of4(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_9of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid9of4(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_5of2(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    Enlarge(Grid5of2(), src, dst, width, height, outWidth, outHeight);
}

void UpscaleRgb32_3of1(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    if (width <= 0 || height <= 0 || 3 * width > outWidth || 3 * height > outHeight)
        return;
    auto* out = static_cast<uint32_t*>(dst);
    const int32_t x0 = (outWidth - 3 * width) / 2, y0 = (outHeight - 3 * height) / 2;
    ClearBorders(out, outWidth, outHeight, x0, y0, 3 * width, 3 * height);
    Triple(static_cast<const uint32_t*>(src), width, height, out + y0 * outWidth + x0, outWidth,
           [](uint32_t* line, int32_t X, int, uint32_t sum) { line[X] = Repack(sum); });
}

void UpscaleRgb32_2of1(const void* source, void* destination, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight)
{
    if (width <= 0 || height <= 0 || 2 * width > outWidth || 2 * height > outHeight)
        return;
    const auto* src = static_cast<const uint32_t*>(source);
    auto* out = static_cast<uint32_t*>(destination);
    const int32_t x0 = (outWidth - 2 * width) / 2, y0 = (outHeight - 2 * height) / 2;
    ClearBorders(out, outWidth, outHeight, x0, y0, 2 * width, 2 * height);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* p = src + y * width;
        const uint32_t* below = y + 1 < height ? p + width : p;
        uint32_t* upper = out + (y0 + 2 * y) * outWidth + x0;
        uint32_t* lower = upper + outWidth;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t next = x + 1 < width ? x + 1 : x;
            const uint32_t down = Average(p[x], below[x]);
            upper[2 * x] = p[x];
            upper[2 * x + 1] = Average(p[x], p[next]);
            lower[2 * x] = down;
            lower[2 * x + 1] = Average(down, Average(p[next], below[next]));
        }
    }
}
