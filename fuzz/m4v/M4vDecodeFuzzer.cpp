// Fuzz target of the MPEG-4 / H.263 picture decoder, combined and data-partitioned pictures alike.
// The first byte chooses the mode (bit 0: MPEG-4) and the entry (bit 7):
//  - clear: the rest is split into access units of one length (bits 1 to 6 with the second byte);
//  - set: the rest is a sequence of access units, each behind its 16-bit length, as a demuxer hands
//    them over; the units of a stream that switches resolution (pictures of another size, a new
//    configuration) all go to the one decoder.
// Every unit is decoded as the engine would. No crash, no read or write outside the buffers, no
// hang; a picture that comes out has the size of the decoder's current geometry.
#include "media/vidora/codecs/mpeg4/M4vInstance.h"
#include "media/vidora/codecs/mpeg4/M4vMotionComp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Decodes one unit (copied to exactly its length, so that any read past it is caught) and checks the
// picture that comes out.
void DecodeUnit(Mpeg4H263Instance* instance, const uint8_t* data, size_t length, int32_t* counter,
                const M4vKernelTable* kernels)
{
    const std::vector<uint8_t> bytes(data, data + length);
    uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    int32_t picture = 0;
    if (instance->Decode(&y, &u, &v, &picture, bytes.data(), int32_t(bytes.size()), counter, kernels) != 1 ||
        picture == 0)
        return;
    const int32_t w16 = (instance->GetWidth() + 15) & ~15, h16 = (instance->GetHeight() + 15) & ~15;
    if (picture != w16 * h16 * 3 / 2 || !y || u != y + w16 * h16 || v != u + w16 * h16 / 4)
        std::abort();
    // Touch the whole picture: every byte of it must lie inside the buffer.
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < picture; ++i)
        sum = uint8_t(sum + y[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static M4vKernelTable kernels;
    static const bool filled = (M4vFillKernelTable(&kernels), true);
    (void)filled;
    Mpeg4H263Instance instance;
    instance.Open(data[0] & 1);
    int32_t counter = 0;
    if (data[0] & 0x80) {
        for (size_t at = 1; at + 2 <= size;) {
            const size_t length = std::min(size - at - 2, size_t(data[at]) << 8 | data[at + 1]);
            DecodeUnit(&instance, data + at + 2, length, &counter, &kernels);
            at += 2 + length;
        }
    } else {
        const size_t unit = 16 + ((size_t(data[0] >> 1) << 8) | data[1]) % 4096;
        for (size_t at = 2; at < size; at += unit)
            DecodeUnit(&instance, data + at, std::min(size - at, unit), &counter, &kernels);
    }
    instance.Cleanup();
    return 0;
}
