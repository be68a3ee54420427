// The picture converter's kernels: plain functions that ImgConvert chooses once per configuration
// and calls through pointers. Colour kernels turn YUV 4:2:0 planes into RGB words; rotate kernels
// turn an 8-bit plane or a 16-bit picture by 90 degrees; shrinking kernels reduce a plane by 1/2 or
// 3/4 (cutting a margin and turning on the way); enlarging kernels grow a 32-bit picture by a fixed
// ratio, centre it in the output and clear the borders. All planes and pictures are packed: the
// pitch of each is its own width, except where a kernel says otherwise.
#pragma once

#include <array>
#include <cstdint>

// The half of x (shifted right by one) made even by adding 1 when it is odd.
inline int32_t ImgHalfEven(int32_t x)
{
    const int32_t h = x >> 1;
    return (h & 1) ? h + 1 : h;
}

// dst, Y, U, V, width, height, argument x, argument y.
using ImgColourKernel = void (*)(void*, const uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t,
                                 int32_t, int32_t);
// source, destination, width, height, and two kernel-specific arguments.
using ImgPlaneKernel = void (*)(const void*, void*, int32_t, int32_t, int32_t, int32_t);

// Saturation: three ramps with margins of zeros below and of the maximum above, read at a signed
// index from the ramp's start: 5-bit at byte 48, 6-bit at byte 224, 8-bit at byte 576.
constexpr int kClip5 = 48;
constexpr int kClip6 = 224;
constexpr int kClip8 = 576;

constexpr std::array<uint8_t, 1024> BuildColourClipTable()
{
    std::array<uint8_t, 1024> t{};
    const int sections[3][3] = {{0, 48, 31}, {128, 96, 63}, {384, 192, 255}};  // start, margin, top
    for (const auto& s : sections) {
        for (int i = 0; i < 2 * s[1] + s[2] + 1; ++i) {
            const int value = i - s[1];
            t[s[0] + i] = static_cast<uint8_t>(value < 0 ? 0 : value > s[2] ? s[2] : value);
        }
    }
    return t;
}

inline constexpr std::array<uint8_t, 1024> ColourClipTable = BuildColourClipTable();

// Colour kernels (width and height even, at least 2). The whole-picture kernels use luma factor
// 296, the cropping and centring ones 298.
void Yuv420ToRgb565(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                    int32_t height, int32_t, int32_t);
void Yuv420ToRgb32(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                   int32_t height, int32_t, int32_t);
void Yuv420ToSpacedRgb(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                       int32_t height, int32_t, int32_t);
// The window of (width - 2 cropX) x (height - 2 cropY) centred in the picture, packed.
void Yuv420ToRgb32Crop(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                       int32_t height, int32_t cropX, int32_t cropY);
void Yuv420ToSpacedRgbCrop(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                           int32_t height, int32_t cropX, int32_t cropY);
// The whole picture centred in an output of outWidth x outHeight; the borders are not written.
void Yuv420ToRgb32Pad(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                      int32_t height, int32_t outWidth, int32_t outHeight);
// Per direction: centred where the output is larger, cut where it is smaller.
void Yuv420ToRgb32CropPad(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                          int32_t height, int32_t outWidth, int32_t outHeight);

// Plane rotation: (source, destination, source width, source height, 0, 0); the destination is
// height wide and width tall.
void RotatePlaneCcw(const void* src, void* dst, int32_t width, int32_t height, int32_t, int32_t);
void RotatePlaneCw(const void* src, void* dst, int32_t width, int32_t height, int32_t, int32_t);
// 16-bit picture rotation into a larger output: (source, destination, picture width, picture
// height, output width, output height); the turned picture is centred, the rest is not written.
void RotateRgb565Ccw(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                     int32_t outHeight);
void RotateRgb565Cw(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                    int32_t outHeight);

// Plane shrinking: (source, destination, plane width, plane height, crop x, crop word). The crop
// word holds crop y in its low 16 bits and 0x10000 on the luma plane.
void HalvePlane(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord);
void HalvePlaneCcw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                   int32_t cropWord);
void HalvePlaneCw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX, int32_t cropWord);
void ShrinkPlane3of4(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                     int32_t cropWord);
void ShrinkPlane3of4Ccw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                        int32_t cropWord);
void ShrinkPlane3of4Cw(const void* src, void* dst, int32_t width, int32_t height, int32_t cropX,
                       int32_t cropWord);

// 32-bit enlarging: (source, destination, source width, source height, output width, output
// height). All but 2of1 read spaced words (blue bits 0-9, green 10-19, red 20-29); 2of1 reads
// 0x00RRGGBB. Each writes 0x00RRGGBB and clears the borders.
void UpscaleRgb32_9of8(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_5of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_4of3(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_3of2(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_7of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_2of1(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_9of4(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);
void UpscaleRgb32_5of2(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);

void UpscaleRgb32_3of1(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth,
                       int32_t outHeight);

// RGB565 quantisation with a 2 x 2 ordered dither: the entry 4 v + k holds the 8-bit value v
// reduced to 5 bits (red, blue) or 6 bits (green) for the dither phase k = (column mod 2) +
// 2 (row mod 2), clamped at the top.
constexpr std::array<uint8_t, 1024> BuildDitherTable(int bits)
{
    std::array<uint8_t, 1024> t{};
    const int offsets5[4] = {7, 3, 1, 5}, offsets6[4] = {3, 1, 0, 2};
    const int top = (1 << bits) - 1;
    for (int v = 0; v < 256; ++v) {
        for (int k = 0; k < 4; ++k) {
            const int q = bits == 5 ? (v + offsets5[k]) >> 3 : (v + offsets6[k]) >> 2;
            t[4 * v + k] = static_cast<uint8_t>(q > top ? top : q);
        }
    }
    return t;
}

inline constexpr std::array<uint8_t, 1024> DitherTable5 = BuildDitherTable(5);
inline constexpr std::array<uint8_t, 1024> DitherTable6 = BuildDitherTable(6);

// Spread RGB565 words (blue bits 0-4, red 11-15, green 21-26): the colour step before the
// undithered RGB565 enlarging kernels. Luma factor 296 for the whole picture, 298 for the window.
void Yuv420ToSpreadRgb565(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                          int32_t height, int32_t, int32_t);
void Yuv420ToSpreadRgb565Crop(void* dst, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                              int32_t height, int32_t cropX, int32_t cropY);

// RGB565 enlarging, all with the call form (source, destination, source width, source height,
// output width, output height). The dithered kernels read spaced words, the others spread
// RGB565 words, except UpscaleRgb565_2of1, which reads RGB565 pixels. The 9/8, 5/4 and 4/3
// kernels turn while they scale (Ccw, Cw) and leave the output outside the picture as it was;
// the others clear it.
#define IMG_UPSCALE_KERNEL(name) \
    void name(const void* src, void* dst, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight)
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_9of8);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_9of8Ccw);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_9of8Cw);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_5of4);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_5of4Ccw);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_5of4Cw);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_4of3);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_4of3Ccw);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_4of3Cw);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_3of2);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_7of4);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_2of1);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_5of2);
IMG_UPSCALE_KERNEL(UpscaleRgb565Dither_3of1);
IMG_UPSCALE_KERNEL(UpscaleRgb565_9of8);
IMG_UPSCALE_KERNEL(UpscaleRgb565_9of8Ccw);
IMG_UPSCALE_KERNEL(UpscaleRgb565_9of8Cw);
IMG_UPSCALE_KERNEL(UpscaleRgb565_5of4);
IMG_UPSCALE_KERNEL(UpscaleRgb565_5of4Ccw);
IMG_UPSCALE_KERNEL(UpscaleRgb565_5of4Cw);
IMG_UPSCALE_KERNEL(UpscaleRgb565_4of3);
IMG_UPSCALE_KERNEL(UpscaleRgb565_4of3Ccw);
IMG_UPSCALE_KERNEL(UpscaleRgb565_4of3Cw);
IMG_UPSCALE_KERNEL(UpscaleRgb565_3of2);
IMG_UPSCALE_KERNEL(UpscaleRgb565_7of4);
IMG_UPSCALE_KERNEL(UpscaleRgb565_2of1);
IMG_UPSCALE_KERNEL(UpscaleRgb565_9of4);
IMG_UPSCALE_KERNEL(UpscaleRgb565_5of2);
IMG_UPSCALE_KERNEL(UpscaleRgb565_3of1);
#undef IMG_UPSCALE_KERNEL

// Whether `kernel` is an enlarging kernel whose range takes a width x height source (enough
// blocks, and the even width or the least size some kernels need) and whose placed picture, turned
// where the kernel turns, fits the output.
bool UpscaleFits(ImgPlaneKernel kernel, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight);
