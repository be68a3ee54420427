// Fuzz target of the AAC framing and Huffman decoding. The first byte chooses the format (bit 0:
// ADTS or ADIF), scan mode (bit 1), the strict check (bit 2) and the frame limit (bits 3 to 5);
// the rest is handed to Decode the way the engine's wrapper does, the unconsumed bytes again until
// a call consumes nothing. The block decoder reads operations from the block's bits: Huffman
// scalefactors, quads, pairs, long and short spectra over the installed band tables, skips, and
// result codes, then writes a block of PCM. No crash, no read outside the input or the frame
// buffer, consumption never beyond the input, and PCM only outside scan mode.
#include "media/vidora/codecs/aac/AacCodec.h"
#include "media/vidora/codecs/aac/AacHuffman.h"
#include "media/vidora/codecs/aac/AacIcsInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int FuzzBlock(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec, AacStreamInfo* info)
{
    static const uint8_t kGroups[8] = {1, 2, 3, 2, 0, 0, 0, 0};
    int16_t spectrum[1024];
    uint8_t codebooks[8 * 64];
    for (int op = 0; op < 64 && !bits->Overrun(); ++op) {
        switch (bits->Read(3)) {
            case 0: {
                bits->Align();
                const int channels = 1 + static_cast<int>(bits->Read(2));
                if (bits->Overrun())
                    return AAC_BITS_EXHAUSTED;
                info->channels = channels;
                if (!codec->scan) {
                    if (AacPcmMakeRoom(&instance->pcm, 1024 * channels))
                        return AAC_NO_MEMORY;
                    std::memset(instance->pcm.cursor, 0, size_t(2048) * channels);
                    instance->pcm.cursor += 2048 * channels;
                }
                return 0;
            }
            case 1: {
                AacHuffReader r;
                AacHuffBegin(&r, *bits);
                for (int n = static_cast<int>(AacHuffReadBits(&r, 4)); n > 0; --n)
                    AacHuffScalefactor(&r);
                AacHuffEnd(r, bits);
                break;
            }
            case 2:
            case 3: {
                AacHuffReader r;
                AacHuffBegin(&r, *bits);
                const bool quads = AacHuffReadBits(&r, 1) == 0;
                const int count = 4 * static_cast<int>(AacHuffReadBits(&r, 8));
                if (quads)
                    AacHuffQuads(spectrum, &r, 1 + static_cast<int>(AacHuffReadBits(&r, 2)), count);
                else
                    AacHuffPairs(count, spectrum, &r, 5 + static_cast<int>(AacHuffReadBits(&r, 3)) % 7);
                AacHuffEnd(r, bits);
                break;
            }
            case 4:
            case 5: {
                if (info->numLongBands == 0)
                    break;
                const bool eightShort = bits->Read(1);
                AacIcsInfo ics{uint8_t(eightShort ? AAC_EIGHT_SHORT : AAC_ONLY_LONG), 0,
                               static_cast<uint8_t>(bits->Read(6)), 4, kGroups};
                if (eightShort && ics.maxSfb > info->numShortBands)
                    ics.maxSfb = static_cast<uint8_t>(info->numShortBands);
                if (!eightShort && ics.maxSfb > info->numLongBands)
                    ics.maxSfb = static_cast<uint8_t>(info->numLongBands);
                for (int i = 0; i < (eightShort ? 4 : 1) * ics.maxSfb; ++i)
                    codebooks[i] = static_cast<uint8_t>(bits->Read(4));
                if (eightShort)
                    AacDecodeSpectrumShort(spectrum, bits, codebooks, &ics, info);
                else
                    AacDecodeSpectrumLong(spectrum, bits, codebooks, &ics, info);
                break;
            }
            case 6:
                return static_cast<int>(bits->Read(6));
            default:
                bits->Skip(bits->Read(8));
                break;
        }
    }
    return AAC_BITS_EXHAUSTED;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    const uint8_t mode = data[0];
    CodecTable* table = TAAC_Init();
    if (!table)
        return 0;
    void* codec = table->Create();
    table->SetParam(codec, TAAC_PARAM_STREAM_FORMAT, (mode & 1) ? TAAC_FORMAT_ADIF : TAAC_FORMAT_ADTS);
    table->SetParam(codec, CODEC_PARAM_SCAN, (mode >> 1) & 1);
    table->SetParam(codec, CODEC_PARAM_STRICT, (mode >> 2) & 1);
    table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, (mode >> 3) & 7);
    if (!(mode & 0x80))
        AacSetBlockDecoder(codec, &FuzzBlock);
    // An exact-size copy, so that any read past the input is caught.
    std::vector<uint8_t> input(data + 1, data + size);
    size_t at = 0;
    for (int calls = 0; at < input.size() && calls < 100000; ++calls) {
        uint8_t* pcm = nullptr;
        int32_t pcmLength = -1;
        const int32_t remaining = static_cast<int32_t>(input.size() - at);
        const int32_t consumed = table->Decode(codec, input.data() + at, remaining, &pcm, &pcmLength);
        const int32_t result = table->GetLastError(codec);
        if (consumed < 0 || consumed > remaining || result < 0 || pcmLength < 0 ||
            (pcmLength > 0) != (pcm != nullptr))
            std::abort();
        if (((mode >> 1) & 1) && pcmLength != 0)
            std::abort();
        if (pcm && pcmLength > 0) {
            volatile uint8_t sink = pcm[0] ^ pcm[pcmLength - 1];
            (void)sink;
        }
        if (consumed == 0)
            break;
        at += static_cast<size_t>(consumed);
    }
    table->Destroy(codec);
    TAAC_Close(table);
    return 0;
}
