// The whole PCM that one of the play engine's audio codecs makes of a stream, fed in order as the
// engine feeds it, for the benchmarks that check their output against the reference decoder.
#pragma once

#include "media/vidora/codecs/CodecTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Decodes `bytes` with a codec of `table`, at most `maxFrames` frames a call, until the codec
// takes nothing more; the 16-bit samples it gave, interleaved.
inline std::vector<int16_t> DecodeAllPcm(CodecTable* table, const std::vector<uint8_t>& bytes, int maxFrames)
{
    void* codec = table->Create();
    table->SetParam(codec, CODEC_PARAM_MAX_FRAMES, maxFrames);
    std::vector<int16_t> pcmOut;
    for (size_t at = 0; at < bytes.size();) {
        uint8_t* pcm = nullptr;
        int32_t length = 0;
        const int32_t n =
            table->Decode(codec, bytes.data() + at, static_cast<int32_t>(bytes.size() - at), &pcm, &length);
        if (pcm && length > 0)
            pcmOut.insert(pcmOut.end(), reinterpret_cast<int16_t*>(pcm),
                          reinterpret_cast<int16_t*>(pcm) + length / 2);
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    table->Destroy(codec);
    return pcmOut;
}

}  // namespace bench
