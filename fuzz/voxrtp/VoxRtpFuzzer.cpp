// Feeds each input to the voice engine: the first byte picks a channel (one per codec) and whether
// the rest is an RTP or an RTCP datagram, or a WAV file; the engine then runs one turn, so the
// datagram is parsed, buffered, decoded and reported on.
#include "platform/audiodev/WavFile.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/voxcore.h"

#include <cstdlib>
#include <vector>

namespace {

int32_t dropAll(void*, int32_t, const uint8_t*, int32_t)
{
    return 0;
}

struct Engine
{
    std::vector<int32_t> channels;
    Engine()
    {
        setenv("MIREL_AUDIO_DEVICE", "null", 1);
        voxcore::setManualClock(true);
        TS_Init();
        struct Codec
        {
            const char* name;
            int pt;
            int parameter;
        };
        const Codec codecs[] = {{"G.711 uLaw", 0, 0},
                                {"G.711 ALaw", 8, 0},
                                {"GSM AMR NB", 97, 7},
                                {"G.729", 18, 0},
                                {"SPIRIT IP-MR Ver2.5", 2, 32}};
        for (const Codec& c : codecs) {
            int32_t ch = 0;
            TSVoice_CreateChannel(&ch);
            TS_CodecFormat f{};
            f.mask = 0x21F;
            f.name = c.name;
            f.payload_type = c.pt;
            f.samples = 160;
            f.parameter = c.parameter;
            TSVoice_SetEncoderParams(ch, &f);
            TS_VoiceStartParams p{};
            p.send_hook = dropAll;
            TSVoice_StartChannel(ch, &p);
            channels.push_back(ch);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engine engine;
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    const size_t which = pick % (engine.channels.size() + 1);
    if (which == engine.channels.size()) {
        std::vector<int16_t> samples;
        audiodev::parseWav(data + 1, size - 1, samples);
        return 0;
    }
    // A copy of exactly the datagram, so that a read past it is caught.
    std::vector<uint8_t> datagram(data + 1, data + size);
    TSVoice_PushMediaPacket(engine.channels[which], (pick >> 4) & 1, datagram.data(),
                            static_cast<int32_t>(datagram.size()));
    voxcore::step(1);
    return 0;
}
