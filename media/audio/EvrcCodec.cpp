// The process-wide encoder and decoder behind the five functions.
#include "media/audio/EvrcCodec.h"

#include "platform/evrc/EvrcDecoder.h"
#include "platform/evrc/EvrcEncoder.h"

#include <cstring>

namespace {

evrc::Encoder& encoder()
{
    static evrc::Encoder e;
    return e;
}

evrc::Decoder& decoder()
{
    static evrc::Decoder d;
    return d;
}

}  // namespace

extern "C" {

void EvrcEncoderReset(int32_t)
{
    encoder().reset();
}

void EvrcEncodeFrame(const int16_t* samples, int32_t count, uint8_t* frame, int32_t* frameLength)
{
    if (count != evrc::kFrameSamples || !samples || !frame) {
        if (frameLength)
            *frameLength = 0;
        return;
    }
    encoder().encode(samples, frame);
    if (frameLength)
        *frameLength = evrc::kFrameBytes;
}

void EvrcDecoderReset(int32_t)
{
    decoder().reset();
}

int32_t EvrcDecodeFrame(const uint8_t* frame, int32_t length, int16_t* samples, int32_t* sampleCount)
{
    if (!samples) {
        if (sampleCount)
            *sampleCount = 0;
        return 0;
    }
    // The frame may sit at the start of the sample buffer: copy it out before writing samples.
    uint8_t bytes[evrc::kFrameBytes] = {};
    const int32_t n = length < 0 ? 0 : (length > evrc::kFrameBytes ? evrc::kFrameBytes : length);
    if (frame && n > 0)
        std::memmove(bytes, frame, static_cast<size_t>(n));
    const int32_t frames = decoder().decode(bytes, n, samples);
    if (sampleCount)
        *sampleCount = evrc::kFrameSamples;
    return frames;
}

void EvrcRelease(void) {}

}  // extern "C"
