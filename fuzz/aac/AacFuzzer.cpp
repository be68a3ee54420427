// Fuzz target of the whole AAC decode. The first byte chooses the format (bit 0: ADTS or ADIF),
// scan mode (bit 1), the strict check (bit 2), the frame limit (bits 3 to 5) and the kernel set
// (bit 6: plain); the second seeds the packet sizes. The rest arrives in packets of random size,
// each decoded the way a streaming source feeds the engine's wrapper: the unconsumed bytes wait
// for the next packet, calls go on while they consume. No crash, no read outside the input or the
// frame buffer, consumption never beyond the input, PCM only outside scan mode and always whole
// samples.
#include "media/vidora/codecs/aac/AacCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20))
        return 0;
    const uint8_t mode = data[0];
    uint32_t seed = data[1] * 2654435761u + 1;
    const bool scan = (mode >> 1) & 1;
    CodecTable* table = TAAC_Init();
    if (!table)
        return 0;
    AacForcePlainKernels((mode >> 6) & 1);
    void* codec = table->Create();
    AacForcePlainKernels(false);
    table->SetParam(codec, TAAC_PARAM_STREAM_FORMAT, (mode & 1) ? TAAC_FORMAT_ADIF : TAAC_FORMAT_ADTS);
    table->SetParam(codec, CODEC_PARAM_SCAN, scan);
    table->SetParam(codec, CODEC_PARAM_STRICT, (mode >> 2) & 1);
    table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, (mode >> 3) & 7);
    std::vector<uint8_t> pending;
    size_t at = 2;
    int calls = 0;
    while (at < size && calls < 100000) {
        seed = seed * 1664525u + 1013904223u;
        const size_t packet = 1 + (seed >> 20) % 3000;
        const size_t take = packet < size - at ? packet : size - at;
        pending.insert(pending.end(), data + at, data + at + take);
        at += take;
        // Whatever no call takes stays for the next packet, up to a bound.
        size_t used = 0;
        while (used < pending.size() && calls < 100000) {
            ++calls;
            // An exact-size copy, so that any read past the input is caught.
            std::vector<uint8_t> input(pending.begin() + static_cast<std::ptrdiff_t>(used), pending.end());
            uint8_t* pcm = nullptr;
            int32_t pcmLength = -1;
            const auto remaining = static_cast<int32_t>(input.size());
            const int32_t consumed = table->Decode(codec, input.data(), remaining, &pcm, &pcmLength);
            const int32_t result = table->GetLastError(codec);
            if (consumed < 0 || consumed > remaining || result < 0 || pcmLength < 0 || (pcmLength % 2) != 0 ||
                (pcmLength > 0) != (pcm != nullptr))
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
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        if (pending.size() > 65536)
            pending.clear();
    }
    table->Destroy(codec);
    TAAC_Close(table);
    return 0;
}
