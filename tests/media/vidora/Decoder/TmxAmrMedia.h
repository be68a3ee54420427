// AMR-NB test media made at test time with opencore-amrnb's encoder (Debian's ffmpeg has no
// AMR-NB encoder), and the reference decode of it: opencore's decoder frame by frame.
#pragma once

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tmxmedia {

// An AMR-NB 12.2 kbit/s file ("#!AMR\n" and 32-byte frames) of `frames` frames of a 440 Hz sine.
inline std::vector<uint8_t> AmrFile(int frames)
{
    std::vector<uint8_t> file = {'#', '!', 'A', 'M', 'R', '\n'};
    void* encoder = Encoder_Interface_init(0);
    std::vector<short> pcm(160);
    for (int f = 0; f < frames; ++f) {
        for (int n = 0; n < 160; ++n)
            pcm[n] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * (f * 160 + n) / 8000.0));
        unsigned char out[64];
        const int size = Encoder_Interface_Encode(encoder, MR122, pcm.data(), out, 0);
        file.insert(file.end(), out, out + size);
    }
    Encoder_Interface_exit(encoder);
    return file;
}

// The PCM of the 32-byte frames after the magic, decoded one by one.
inline std::vector<int16_t> AmrReferencePcm(const std::vector<uint8_t>& file)
{
    const size_t frames = (file.size() - 6) / 32;
    std::vector<int16_t> pcm(frames * 160);
    void* decoder = Decoder_Interface_init();
    for (size_t f = 0; f < frames; ++f)
        Decoder_Interface_Decode(decoder, file.data() + 6 + f * 32, pcm.data() + f * 160, 0);
    Decoder_Interface_exit(decoder);
    return pcm;
}

}  // namespace tmxmedia
