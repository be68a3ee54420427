// A codec table that keeps the AAC and MPEG audio tables' contract, for the wrappers' tests until
// the engine's own audio decoders exist: frames of `frameBytes` input bytes each give `pcmBytes`
// bytes of PCM (every byte the frame's first input byte), at most `framesPerCall` frames a call
// unless "all frames" is set; a frame whose first byte is 0xEE sets the status to 33.
#pragma once

#include "media/vidora/Decoder/TmxCodecTable.h"

namespace tmxdoubles {

struct AudioCodecSettings
{
    int frameBytes = 100;
    int pcmBytes = 400;
    int sampleRate = 44100;
    int channels = 2;
};

// The settings that the next tables made by AudioCodecInit use.
void SetAudioCodec(const AudioCodecSettings& settings);
// Makes a table in the layout of TAAC_Init and TBMA_Init.
CodecTable* AudioCodecInit();
// What the last instance was told: the variant, frames per call and the "all frames" flag.
struct AudioCodecParams
{
    int variant = 0;
    int framesPerCall = 0;
    int allFrames = 0;
    int decodeCalls = 0;
};
AudioCodecParams LastAudioCodecParams();

}  // namespace tmxdoubles
