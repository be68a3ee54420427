// The EVRC codec plug-in of an audio channel: the tables the media engine calls to encode 16-bit
// PCM into RTP payloads and decode payloads into PCM. Payloads are RFC 3558 multi-frame packets
// (header, table of contents, frames) without interleaving, whose frame-count field holds the
// number of frames itself (1 to 3), and every frame the plug-in sends is a 22-byte full-rate frame.
//
// Each plug-in has its own encoder and decoder, so a channel's encode and decode may run at the
// same time on the engine's threads and two EVRC channels do not disturb each other.
#ifndef MIREL_MEDIA_AUDIO_EVRCCODECPLUGIN_H
#define MIREL_MEDIA_AUDIO_EVRCCODECPLUGIN_H

#include "platform/evrc/EvrcDecoder.h"
#include "platform/evrc/EvrcEncoder.h"
#include "platform/voxcore/voxcore.h"

#include <cstddef>
#include <cstdint>

namespace audio {

constexpr int kEvrcPayloadType = 102;
constexpr int kEvrcMaxFrames = 3;
constexpr int kEvrcFullRate = 4;
// Bytes of a frame by rate code (0 blank, 1 eighth, 2 quarter, 3 half, 4 full); -1 above 4.
int evrcFrameLength(int rateCode);

// The frames of one received packet.
struct EvrcPacketFrames
{
    int count = 0;
    int rateCode[kEvrcMaxFrames] = {};
    const uint8_t* frame[kEvrcMaxFrames] = {};
    int length[kEvrcMaxFrames] = {};
};
// Reads the header and table of contents of `size` bytes at `packet`. False (and count 0) for a
// packet that is interleaved, holds more than three frames, names a rate code above 4 or is shorter
// than its table of contents and frames say: no byte past `size` is read.
bool parseEvrcPacket(const uint8_t* packet, size_t size, EvrcPacketFrames& out);

class EvrcCodecPlugin
{
public:
    EvrcCodecPlugin();
    EvrcCodecPlugin(const EvrcCodecPlugin&) = delete;
    EvrcCodecPlugin& operator=(const EvrcCodecPlugin&) = delete;

    // What TSVoice_RegisterCodec and TSVoice_UnregisterCodec take.
    static const TS_CodecPluginTable* table();
    void* object() { return this; }

    static constexpr int kMaxPacket = 2 + 2 + kEvrcMaxFrames * evrc::kFrameBytes;

    // The encoder side: its table first, as the engine expects of the object it is handed.
    struct EncoderSide
    {
        const TS_CodecEncoderTable* table;
        TS_CodecFormat format;
        uint8_t packet[kMaxPacket];
        evrc::Encoder codec;
    };
    // The decoder side, likewise.
    struct DecoderSide
    {
        const TS_CodecDecoderTable* table;
        int16_t samples[kEvrcMaxFrames * evrc::kFrameSamples];
        uint8_t staging[evrc::kFrameBytes];
        evrc::Decoder codec;
    };

private:
    static int32_t reserved(void*);
    static int32_t getEncoder(void* plugin, void** encoder, void** again);
    static int32_t getDecoder(void* plugin, void** decoder, void** again);
    static int32_t getInfo(void* plugin, TS_CodecInfo* info);
    static int32_t getFormat(void* plugin, TS_CodecFormat* format);
    static int32_t sideReserved(void*);
    static int32_t release(void*);
    static int32_t encoderGetFormat(void* encoder, TS_CodecFormat* format);
    static int32_t encoderSetFormat(void* encoder, const TS_CodecFormat* format);
    static int32_t encode(void* encoder, TS_EncodeArgs* args);
    static int32_t decode(void* decoder, TS_DecodeArgs* args);

    const TS_CodecPluginTable* table_;
    EncoderSide encoder_;
    DecoderSide decoder_;
    TS_CodecFormat template_;
    int32_t rates_[3];
};

}  // namespace audio

#endif
