// Fuzz target of the MPEG-4 / H.263 picture decoder. The first byte chooses the mode (bit 0: MPEG-4)
// and how the rest is split into access units (its upper bits, with the second byte, give the unit
// length); every unit is decoded as the engine would. No crash, no read or write outside the
// buffers, no hang; a picture that comes out has the size of the decoder's current geometry.
#include "media/vidora/codecs/mpeg4/M4vInstance.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static M4vKernelTable kernels;
    static const bool filled = (M4vFillKernelTable(&kernels), true);
    (void)filled;
    Mpeg4H263Instance instance;
    instance.Open(data[0] & 1);
    const size_t unit = 16 + ((size_t(data[0] >> 1) << 8) | data[1]) % 4096;
    int32_t counter = 0;
    for (size_t at = 2; at < size; at += unit) {
        // A copy of exactly the unit's length, so that any read past it is caught.
        const std::vector<uint8_t> bytes(data + at, data + std::min(size, at + unit));
        uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
        int32_t picture = 0;
        if (instance.Decode(&y, &u, &v, &picture, bytes.data(), int32_t(bytes.size()), &counter, &kernels) ==
                1 &&
            picture != 0) {
            const int32_t w16 = (instance.GetWidth() + 15) & ~15, h16 = (instance.GetHeight() + 15) & ~15;
            if (picture != w16 * h16 * 3 / 2 || !y || u != y + w16 * h16 || v != u + w16 * h16 / 4)
                std::abort();
            // Touch the whole picture: every byte of it must lie inside the buffer.
            volatile uint8_t sum = 0;
            for (int32_t i = 0; i < picture; ++i)
                sum = uint8_t(sum + y[i]);
        }
    }
    instance.Cleanup();
    return 0;
}
