// libswscale as the outside reference of the converter: I420 (BT.601, studio range) into the
// 32-bit word 0x00RRGGBB (bytes blue, green, red, unused) of another size, and the PSNR and largest
// component difference between two such pictures. Users link libswscale.
#pragma once

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace imgref {

// The w x h window whose luma starts at `y` (chroma at `u`, `v`) of planes with luma pitch `pitch`,
// scaled to outW x outH with `flags` (SWS_POINT, SWS_BILINEAR).
inline std::vector<uint32_t> SwsConvert(const uint8_t* y, const uint8_t* u, const uint8_t* v, int pitch,
                                        int w, int h, int outW, int outH, int flags)
{
    std::vector<uint32_t> out(size_t(outW) * outH);
    SwsContext* context = sws_getContext(w, h, AV_PIX_FMT_YUV420P, outW, outH, AV_PIX_FMT_BGR0,
                                         flags | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!context)
        return {};
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(context, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
    const uint8_t* const planes[3] = {y, u, v};
    const int pitches[3] = {pitch, pitch / 2, pitch / 2};
    uint8_t* const target[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int targetPitch[1] = {outW * 4};
    sws_scale(context, planes, pitches, 0, h, target, targetPitch);
    sws_freeContext(context);
    return out;
}

// As SwsConvert, with each chroma sample first repeated over its 2 x 2 block (as the converter
// takes it), so that only the scaling filters differ.
inline std::vector<uint32_t> SwsConvertBlockChroma(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                   int pitch, int w, int h, int outW, int outH, int flags)
{
    std::vector<uint8_t> full(size_t(w) * h * 2);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            full[size_t(r) * w + c] = u[(r / 2) * (pitch / 2) + c / 2];
            full[size_t(w) * h + size_t(r) * w + c] = v[(r / 2) * (pitch / 2) + c / 2];
        }
    }
    std::vector<uint32_t> out(size_t(outW) * outH);
    SwsContext* context = sws_getContext(w, h, AV_PIX_FMT_YUV444P, outW, outH, AV_PIX_FMT_BGR0,
                                         flags | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!context)
        return {};
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(context, bt601, 0, bt601, 1, 0, 1 << 16, 1 << 16);
    const uint8_t* const planes[3] = {y, full.data(), full.data() + size_t(w) * h};
    const int pitches[3] = {pitch, w, w};
    uint8_t* const target[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int targetPitch[1] = {outW * 4};
    sws_scale(context, planes, pitches, 0, h, target, targetPitch);
    sws_freeContext(context);
    return out;
}

struct Difference
{
    double psnr;  // over the three components; 99 for identical pictures
    int largest;  // largest difference of one component
};

// Compares the w x h window at (ax, ay) of picture a (pitch aPitch words) with picture b (pitch w).
inline Difference Compare(const uint32_t* a, int aPitch, int ax, int ay, const uint32_t* b, int w, int h)
{
    double sum = 0;
    int largest = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint32_t p = a[size_t(ay + r) * aPitch + ax + c], q = b[size_t(r) * w + c];
            for (int s = 0; s < 24; s += 8) {
                const int d = std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
                largest = std::max(largest, d);
                sum += double(d) * d;
            }
        }
    }
    const double mse = sum / (3.0 * w * h);
    return {mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), largest};
}

}  // namespace imgref
