// One EVRC decoder at full rate: libavcodec's EVRC decoder with its post-filter off, fed only
// frames that pass the erasure rules of frameErasure (others, and frames the decoder refuses, are
// concealed by it as erasures), with its float output clamped to 16 bits. Each object is its own
// state: decoders of different channels, or running beside an encoder, share nothing.
#ifndef MIREL_PLATFORM_EVRC_EVRCDECODER_H
#define MIREL_PLATFORM_EVRC_EVRCDECODER_H

#include "platform/evrc/EvrcFrame.h"

#include <cstdint>

struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace evrc {

// libavcodec's EVRC decoder with its post-filter off, taking frames in transmission order (each
// word's high byte first) or the one-byte erasure packet, giving 160 float samples at the 16-bit
// scale.
class LibraryDecoder
{
public:
    LibraryDecoder() { open(); }
    ~LibraryDecoder() { close(); }
    LibraryDecoder(const LibraryDecoder&) = delete;
    LibraryDecoder& operator=(const LibraryDecoder&) = delete;

    bool available() const { return context_ != nullptr; }
    // A fresh decoder: the only reset the library promises for every codec.
    void reopen()
    {
        close();
        open();
    }
    // False when the library refused the packet or gave no 160 samples.
    bool decode(const uint8_t* bytes, int size, float samples[kFrameSamples]);
    bool decodeErasure(float samples[kFrameSamples]);

private:
    void open();
    void close();

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
};

// A decoded sample: above 32767 gives 32767, below -32768 gives -32767, anything else is
// truncated toward zero.
int16_t clampSample(float value);

class Decoder
{
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Back to the initial state: no history, no erasure, frame count 0.
    void reset();
    // Decodes one frame of `length` bytes (at most 22 are read; missing bytes count as zero) into
    // 160 samples. Returns the number of frames decoded since the last reset, this one included.
    int decode(const uint8_t* frame, int length, int16_t samples[kFrameSamples]);
    // The erasure rule the last frame fell under (Erasure::None when it was decoded as sent).
    Erasure lastErasure() const { return lastErasure_; }
    // Whether the codec library could be opened; without it every frame decodes to silence.
    bool available() const { return library_.available(); }

private:
    LibraryDecoder library_;
    int frames_ = 0;
    Erasure lastErasure_ = Erasure::None;
};

}  // namespace evrc

#endif
