// Fuzz target of the picture converter. The first bytes choose the output type (one of the four
// or another value), the input and output sizes (up to 1920x1080, odd ones included), dithering
// and the order of the set calls, and whether the input size changes without Reconfigure; or the
// output size is the input's at one of the enlarging ratios, turned or not; the rest fills the
// planes. Then Convert runs into an output of exactly the renderer's size. No
// crash, no access outside the planes or the output, and a refused set call or a stage without a
// kernel gives 0 from Convert.
#include "media/vidora/imgconvert/ImgConvert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Take(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | (at < size ? data[at++] : 0);
        return v;
    }
};

// A size from two bytes: mostly small ones, up to 1920 x 1080.
int32_t Size(uint32_t raw, int32_t limit)
{
    return static_cast<int32_t>(raw & 0x8000 ? raw % 64 : raw % (limit + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const uint32_t choice = in.Take(1);
    const int32_t types[] = {0x3101, 0x3102, 0x3104, 0x3105, 0x3103, 0x3FFF};
    const int32_t type = types[choice % 6];
    const int32_t inW = Size(in.Take(2), 1920), inH = Size(in.Take(2), 1080);
    int32_t outW = Size(in.Take(2), 1920), outH = Size(in.Take(2), 1080);
    const uint32_t plan = in.Take(1);
    const uint32_t ratio = in.Take(1);
    if (ratio & 0x80) {
        // l / d of each enlarging ratio, 9/8 to 3, and the picture turned or not.
        const int32_t ratios[][2] = {{9, 8}, {5, 4}, {4, 3}, {3, 2}, {7, 4}, {2, 1}, {9, 4}, {5, 2}, {3, 1}};
        const auto& r = ratios[(ratio & 0x3F) % 9];
        const int32_t w = inW * r[0] / r[1] & ~1, h = inH * r[0] / r[1] & ~1;
        outW = ratio & 0x40 ? h : w;
        outH = ratio & 0x40 ? w : h;
    }

    ImgConvert convert;
    const bool inOk = convert.SetInSize(inW, inH);
    Check(inOk == (inW % 2 == 0 && inH % 2 == 0));
    bool typeOk = false, outOk = false;
    // The three set calls in one of six orders, each maybe twice.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int step = 0; step < 3; ++step) {
        switch (orders[plan % 6][step]) {
            case 0:
                typeOk = convert.SetOutType(type);
                Check(typeOk == (type == 0x3101 || type == 0x3102 || type == 0x3104 || type == 0x3105));
                break;
            case 1:
                outOk = convert.SetOutSize(outW, outH);
                Check(outOk || convert.OutWidth() == 0);
                break;
            default:
                convert.SetDithering(static_cast<uint8_t>(plan & 0x40));
                break;
        }
    }
    if (plan & 0x80)
        convert.Reconfigure();
    int32_t planeW = inOk ? inW : 0, planeH = inOk ? inH : 0;
    if ((plan & 0x20) && inOk) {
        // A later picture of another size, without Reconfigure.
        planeW = Size(in.Take(2), 1920) & ~1;
        planeH = Size(in.Take(2), 1080) & ~1;
        convert.SetInSize(planeW, planeH);
    }

    const size_t lumaBytes = size_t(planeW) * planeH, chromaBytes = lumaBytes / 4;
    std::vector<uint8_t> planes(lumaBytes + 2 * chromaBytes + 1);
    const size_t rest = in.size - std::min(in.at, in.size);
    if (rest > 0)
        for (size_t i = 0; i < planes.size(); ++i)
            planes[i] = data[in.at + i % rest];
    // Three separate blocks of exactly their size, so that any read past one is caught.
    std::vector<uint8_t> y(planes.begin(), planes.begin() + lumaBytes);
    std::vector<uint8_t> u(planes.begin() + lumaBytes, planes.begin() + lumaBytes + chromaBytes);
    std::vector<uint8_t> v(planes.begin() + lumaBytes + chromaBytes,
                           planes.begin() + lumaBytes + 2 * chromaBytes);
    const int32_t bytesPerPixel = type == 0x3104 || type == 0x3105 ? 2 : 4;
    std::vector<uint8_t> out(size_t(outOk ? outW : 0) * (outOk ? outH : 0) * bytesPerPixel + 1);
    uint8_t dummy = 0;
    const int32_t n = convert.Convert(y.empty() ? &dummy : y.data(), u.empty() ? &dummy : u.data(),
                                      v.empty() ? &dummy : v.data(), out.data());
    if (!typeOk || !outOk || !inOk || type == 0x3102)
        Check(n == 0);
    // Dithered 9/4 into RGB565 has no kernel.
    if (bytesPerPixel == 2 && (convert.Flags() & 0xFA0) == 0xBA0)
        Check(n == 0);
    Check(n == 0 || size_t(n) == out.size() - 1);
    return 0;
}
