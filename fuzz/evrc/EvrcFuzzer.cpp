// Received EVRC data: the first byte picks the way in (a frame of 0 to 22 bytes into
// EvrcDecodeFrame, or an RTP payload into the plug-in's decoder); the rest is the data, handed over
// in a buffer of exactly its size. Each frame must give 160 samples, each payload 0 or 160 per
// frame of its table of contents, and every 64th input is followed by a good frame that the
// decoder must take as sent.
#include "media/audio/EvrcCodec.h"
#include "media/audio/EvrcCodecPlugin.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

audio::EvrcCodecPlugin& plugin()
{
    static audio::EvrcCodecPlugin p;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int inputs = 0;
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    std::vector<uint8_t> rest(data + 1, data + size);
    if (pick % 2 == 0) {
        const size_t n = rest.size() > 22 ? 22 : rest.size();
        std::vector<uint8_t> frame(rest.begin(), rest.begin() + static_cast<long>(n));
        int16_t samples[160];
        int32_t count = -1;
        EvrcDecodeFrame(frame.data(), static_cast<int32_t>(frame.size()), samples, &count);
        if (count != 160)
            std::abort();
    } else {
        void* decoder = nullptr;
        void* again = nullptr;
        audio::EvrcCodecPlugin::table()->get_decoder(plugin().object(), &decoder, &again);
        auto* table = *static_cast<const TS_CodecDecoderTable* const*>(decoder);
        TS_DecodeArgs args{rest.data(), static_cast<int32_t>(rest.size()), nullptr, 0, 0};
        table->decode(decoder, &args);
        audio::EvrcPacketFrames frames;
        const bool ok = audio::parseEvrcPacket(rest.data(), rest.size(), frames);
        if (args.sample_count != (ok ? frames.count * 160 : 0) || args.sample_width != 2)
            std::abort();
    }
    if (++inputs % 64 == 0) {
        // A full-rate frame of our encoder must still decode as sent.
        static uint8_t good[22];
        static bool made = false;
        if (!made) {
            int16_t pcm[160] = {};
            int32_t length = 0;
            EvrcEncoderReset(4);
            EvrcEncodeFrame(pcm, 160, good, &length);
            made = true;
        }
        int16_t samples[160];
        int32_t count = 0;
        EvrcDecodeFrame(good, 22, samples, &count);
        if (count != 160)
            std::abort();
    }
    return 0;
}
