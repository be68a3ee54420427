// Fuzz target of the MPEG audio decoder. The first byte sets strict checks (bit 0), scan mode
// (bit 1) and the frame limit (bits 2 to 7, 0 to 63); the second seeds the packet cuts. The rest
// is cut into packets of 1 to 2048 bytes, each copied to a block of its exact size and handed to
// Decode the way the engine's wrapper does, the unconsumed bytes again until a call consumes
// nothing. No crash, no read outside a packet, consumption never beyond the packet, PCM only
// outside scan mode and in whole frames.
#include "media/vidora/codecs/mpegaudio/MpaCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20))
        return 0;
    const uint8_t mode = data[0];
    const bool scan = (mode >> 1) & 1;
    CodecTable* table = TBMA_Init();
    if (!table)
        return 0;
    void* codec = table->Create();
    table->SetParam(codec, CODEC_PARAM_STRICT, mode & 1);
    table->SetParam(codec, CODEC_PARAM_SCAN, scan);
    table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, mode >> 2);
    std::minstd_rand cuts(data[1]);
    const uint8_t* at = data + 2;
    const uint8_t* const end = data + size;
    while (at < end) {
        const size_t room = static_cast<size_t>(end - at);
        const size_t n = std::min<size_t>(room, 1 + cuts() % 2048);
        std::vector<uint8_t> packet(at, at + n);
        at += n;
        size_t used = 0;
        for (int calls = 0; used < packet.size() && calls < 100000; ++calls) {
            uint8_t* pcm = nullptr;
            int32_t pcmLength = -1;
            const int32_t remaining = static_cast<int32_t>(packet.size() - used);
            const int32_t consumed = table->Decode(codec, packet.data() + used, remaining, &pcm, &pcmLength);
            const int32_t result = table->GetLastError(codec);
            if (consumed < 0 || consumed > remaining || result < 0 || pcmLength < 0 ||
                (pcmLength > 0) != (pcm != nullptr) || pcmLength % 384 != 0)
                std::abort();
            if (scan && pcmLength != 0)
                std::abort();
            if (pcm && pcmLength > 0) {
                volatile uint8_t sink = pcm[0] ^ pcm[pcmLength - 1];
                (void)sink;
            }
            if (consumed == 0)
                break;
            used += static_cast<size_t>(consumed);
        }
    }
    table->Destroy(codec);
    TBMA_Close(table);
    return 0;
}
