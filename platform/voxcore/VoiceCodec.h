// The voice codecs of the engine behind one interface: a packet of 16-bit 8 kHz samples in, an RTP
// payload out, and back. G.711 is the engine's own; AMR-NB (RFC 4867 octet-aligned payloads),
// G.729 and G.726-32 sit on their Debian libraries; a registered plug-in is called through its
// tables. Each codec object has its own encoder and decoder state, so two channels never share one.
#pragma once

#include "platform/voxcore/voxcore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace voxcore {

class VoiceCodec
{
public:
    virtual ~VoiceCodec() = default;
    // Samples per codec frame; a packet holds a whole number of frames.
    virtual int frameSamples() const = 0;
    // Encodes `count` samples (a multiple of frameSamples()); the payload's size, or -1.
    virtual int encode(const int16_t* samples, int count, std::vector<uint8_t>& payload) = 0;
    // Decodes one payload, appending its samples; false for a payload the codec refuses.
    virtual bool decode(const uint8_t* payload, int length, std::vector<int16_t>& samples) = 0;
};

// The codec the engine name gives, or null (unknown, or "iLBC", which this engine does not carry).
// `parameter` is the AMR mode (0..7) or the G.726 bit rate in kbit/s (16, 24, 32, 40).
std::unique_ptr<VoiceCodec> createVoiceCodec(const std::string& name, int parameter);

// A registered plug-in seen as a codec; its sides are taken from the plug-in at creation, given the
// packet size and parameter, and released when the codec is destroyed.
std::unique_ptr<VoiceCodec> createPluginCodec(const TS_CodecPluginTable* table, void* plugin,
                                              int packetSamples, int parameter);
// The name a plug-in answers for itself ("" when it answers none).
std::string pluginName(const TS_CodecPluginTable* table, void* plugin);

}  // namespace voxcore
