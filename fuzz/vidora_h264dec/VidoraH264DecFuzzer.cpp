// Fuzz target of the play engine's decoder wrappers: arbitrary bytes cut into packets (a length
// byte before each) go into TmxH264Decoder and TmxAmrDecoder through their codec tables, the way
// a decode engine hands them over (engine blocks with their read padding, fixed output capacity).
// A corrupt packet must give a failed decode or no output, never a crash or a read outside it.
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TmxH264Decoder* h264 = [] {
        auto* decoder = new TmxH264Decoder;
        decoder->Open();
        return decoder;
    }();
    TmxAmrDecoder amr;
    amr.Open();
    std::vector<uint8_t> pcm(4 * 160 * 2);
    size_t at = 0;
    while (at < size) {
        const size_t want = (static_cast<size_t>(data[at]) << 4) | 1;
        ++at;
        const size_t n = want < size - at ? want : size - at;
        auto* packet = static_cast<uint8_t*>(TmxMallocPadded(n));
        if (n)
            std::memcpy(packet, data + at, n);
        TmxPlanes planes{};
        int pictureSize = 0;
        if (h264->Decode(packet, static_cast<int>(n), reinterpret_cast<uint8_t*>(&planes), &pictureSize)) {
            if (pictureSize <= 0 || !planes.y || !planes.u || !planes.v)
                std::abort();
            // Every byte of the picture must be readable.
            volatile uint8_t sink = planes.y[0] ^ planes.v[pictureSize / 6 - 1];
            (void)sink;
        } else if (pictureSize != 0) {
            std::abort();
        }
        int length = static_cast<int>(pcm.size());
        if (amr.Decode(packet, static_cast<int>(n), pcm.data(), &length) &&
            (length < 0 || length > static_cast<int>(pcm.size())))
            std::abort();
        TmxFree(&packet);
        at += n;
    }
    return 0;
}
