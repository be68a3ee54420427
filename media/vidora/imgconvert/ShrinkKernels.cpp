// Plane shrinking by 1/2 (mean of each 2 x 2 block) and by 3/4 (each 4 x 4 block to 3 x 3 with
// fixed weights), over the window left by the crop, written unturned or turned by 90 degrees
// straight to the turned position.
#include "media/vidora/imgconvert/ImgKernels.h"

namespace {

enum class Turned { None, Ccw, Cw };

// Stores result pixel (x, y) of a w x h result.
template <Turned T>
struct Put
{
    uint8_t* dst;
    int32_t w, h;
    void operator()(int32_t x, int32_t y, int32_t value) const
    {
        const auto b = static_cast<uint8_t>(value);
        if (T == Turned::None)
            dst[y * w + x] = b;
        else if (T == Turned::Ccw)
            dst[(w - 1 - x) * h + y] = b;
        else
            dst[x * h + (h - 1 - y)] = b;
    }
};

struct Window
{
    const uint8_t* origin;  // the window's top-left pixel
    int32_t pitch, w, h;    // w and h are whole groups
};

// The window of a plane after the crop, rounded down to whole groups of `lumaGroup` on the luma
// plane and half that on a chroma plane.
Window WindowOf(const void* src, int32_t width, int32_t height, int32_t cropX, int32_t cropWord,
                int32_t lumaGroup)
{
    const int32_t group = (cropWord & 0x10000) ? lumaGroup : lumaGroup / 2;
    const int32_t cropY = cropWord & 0xFFFF;
    Window win{static_cast<const uint8_t*>(src) + cropY * width + cropX, width, width - 2 * cropX,
               height - 2 * cropY};
    win.w = win.w > 0 ? win.w - win.w % group : 0;
    win.h = win.h > 0 ? win.h - win.h % group : 0;
    return win;
}

template <Turned T>
void Halve(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord)
{
    const Window win = WindowOf(src, width, height, cropX, cropWord, 4);
    const Put<T> put{static_cast<uint8_t*>(dst), win.w / 2, win.h / 2};
    for (int32_t y = 0; y < win.h / 2; ++y) {
        const uint8_t* r0 = win.origin + 2 * y * win.pitch;
        const uint8_t* r1 = r0 + win.pitch;
        for (int32_t x = 0; x < win.w / 2; ++x)
            put(x, y, (r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1]) >> 2);
    }
}

// The three phases of 4 -> 3: weights on the block's pixels 0..3 and the divisor's shift.
constexpr int32_t kWeights[3][4] = {{3, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 3}};
constexpr int32_t kShift[3] = {2, 1, 2};

template <Turned T>
void Shrink3of4(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord)
{
    const Window win = WindowOf(src, width, height, cropX, cropWord, 8);
    const Put<T> put{static_cast<uint8_t*>(dst), win.w / 4 * 3, win.h / 4 * 3};
    for (int32_t by = 0; by < win.h / 4; ++by) {
        for (int32_t bx = 0; bx < win.w / 4; ++bx) {
            const uint8_t* block = win.origin + 4 * by * win.pitch + 4 * bx;
            // Horizontal sums of each of the block's rows for each phase.
            int32_t across[4][3];
            for (int32_t j = 0; j < 4; ++j) {
                const uint8_t* row = block + j * win.pitch;
                for (int32_t p = 0; p < 3; ++p)
                    across[j][p] = kWeights[p][0] * row[0] + kWeights[p][1] * row[1] +
                                   kWeights[p][2] * row[2] + kWeights[p][3] * row[3];
            }
            for (int32_t q = 0; q < 3; ++q) {
                for (int32_t p = 0; p < 3; ++p) {
                    const int32_t sum = kWeights[q][0] * across[0][p] + kWeights[q][1] * across[1][p] +
                                        kWeights[q][2] * across[2][p] + kWeights[q][3] * across[3][p];
                    put(3 * bx + p, 3 * by + q, sum >> (kShift[p] + kShift[q]));
                }
            }
        }
    }
}

}  // namespace

void HalvePlane(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord)
{
    Halve<Turned::None>(src, dst, width, height, cropX, cropWord);
}

void HalvePlaneCcw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord)
{
    Halve<Turned::Ccw>(src, dst, width, height, cropX, cropWord);
}

void HalvePlaneCw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord)
{
    Halve<Turned::Cw>(src, dst, width, height, cropX, cropWord);
}

void ShrinkPlane3of4(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                     int32_t cropWord)
{
    Shrink3of4<Turned::None>(src, dst, width, height, cropX, cropWord);
}

void ShrinkPlane3of4Ccw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                        int32_t cropWord)
{
    Shrink3of4<Turned::Ccw>(src, dst, width, height, cropX, cropWord);
}

void ShrinkPlane3of4Cw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                       int32_t cropWord)
{
    Shrink3of4<Turned::Cw>(src, dst, width, height, cropX, cropWord);
}
