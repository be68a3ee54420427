// The plug-in's tables and its RFC 3558 packets.
#include "media/audio/EvrcCodecPlugin.h"

#include "media/audio/EvrcCodec.h"

#include <cstring>

namespace audio {

namespace {

// The engine is handed this pointer, not a copy, so the text needs static storage.
const char kName[] = "EVRC";

// Answers the fields of `from` that `to->mask` asks for.
void answerFormat(const TS_CodecFormat& from, TS_CodecFormat* to)
{
    const uint32_t mask = to->mask;
    if (mask & TS_FMT_NAME)
        to->name = from.name;
    if (mask & TS_FMT_PAYLOAD_TYPE)
        to->payload_type = from.payload_type;
    if (mask & TS_FMT_SAMPLE_WIDTH)
        to->sample_width = from.sample_width;
    if (mask & TS_FMT_SAMPLES)
        to->samples = from.samples;
    if (mask & TS_FMT_PARAMETER)
        to->parameter = from.parameter;
    if (mask & TS_FMT_EXTRA) {
        to->extra16 = from.extra16;
        to->extra8 = from.extra8;
    }
    if (mask & TS_FMT_OPTION) {
        // The value is cut with the caller's mask, which the next line overwrites; swapping the
        // two lines would lose the caller's selection.
        to->option_value = from.option_value & to->option_mask;
        to->option_mask = from.option_mask;
    }
    if (mask & TS_FMT_LAST)
        to->last = from.last;
}

}  // namespace

int evrcFrameLength(int rateCode)
{
    // Length 0 is valid and means a blank frame, which is why an unknown code answers -1 instead.
    static const int kLengths[] = {0, 2, 5, 10, 22};
    return rateCode >= 0 && rateCode <= 4 ? kLengths[rateCode] : -1;
}

bool parseEvrcPacket(const uint8_t* packet, size_t size, EvrcPacketFrames& out)
{
    // `out` is emptied first and filled only after the whole packet has passed, so a failure
    // halfway never shows some of its frames.
    out = EvrcPacketFrames();
    // A first byte other than 0 marks interleaving or uses reserved bits; neither is accepted.
    if (!packet || size < 2 || packet[0] != 0)
        return false;
    const int n = packet[1] & 0x1f;
    if (n > kEvrcMaxFrames)
        return false;
    // Each table-of-contents byte holds two rate codes, rounded up: three frames need two bytes,
    // so frame data starts at 4. A count of 0 passes and yields no frames.
    size_t pos = 2 + static_cast<size_t>((n + 1) / 2);
    if (pos > size)
        return false;
    EvrcPacketFrames frames;
    for (int i = 0; i < n; ++i) {
        const uint8_t toc = packet[2 + i / 2];
        // Even frames use the high half of the byte, odd ones the low half.
        const int code = i % 2 == 0 ? toc >> 4 : toc & 0x0f;
        const int length = evrcFrameLength(code);
        // `pos` never exceeds `size` here, so the unsigned subtraction cannot wrap.
        if (length < 0 || size - pos < static_cast<size_t>(length))
            return false;
        frames.rateCode[i] = code;
        // Points into the caller's packet, so the result is usable only as long as that buffer is.
        frames.frame[i] = packet + pos;
        frames.length[i] = length;
        pos += static_cast<size_t>(length);
    }
    frames.count = n;
    out = frames;
    return true;
}

const TS_CodecPluginTable* EvrcCodecPlugin::table()
{
    static const TS_CodecPluginTable kTable = {reserved, getEncoder, getDecoder, getInfo, getFormat};
    return &kTable;
}

// The call tables are static and shared by all plug-ins, while buffers, formats and codec state
// belong to this object. Its address is handed out as the `void*` of the static functions, so it
// must stay where it is.
EvrcCodecPlugin::EvrcCodecPlugin() : table_(table())
{
    static const TS_CodecEncoderTable kEncoderTable = {release, sideReserved, encoderGetFormat,
                                                       encoderSetFormat, encode};
    static const TS_CodecDecoderTable kDecoderTable = {release, sideReserved, decode};
    encoder_.table = &kEncoderTable;
    decoder_.table = &kDecoderTable;
    std::memset(encoder_.packet, 0, sizeof encoder_.packet);
    std::memset(decoder_.samples, 0, sizeof decoder_.samples);
    std::memset(decoder_.staging, 0, sizeof decoder_.staging);

    // Clearing the whole format first leaves every field not set below at zero or null.
    std::memset(&template_, 0, sizeof template_);
    template_.name = kName;
    template_.payload_type = kEvrcPayloadType;
    template_.sample_width = 2;
    template_.samples = evrc::kFrameSamples;
    template_.parameter = 0;
    rates_[0] = 8550;
    rates_[1] = 4000;
    rates_[2] = 800;
    // The encoder gets its own copy. encoderSetFormat changes that copy alone, and getFormat keeps
    // answering from the template.
    encoder_.format = template_;
    encoder_.codec.reset();
    decoder_.codec.reset();
}

int32_t EvrcCodecPlugin::reserved(void*)
{
    return 0;
}

int32_t EvrcCodecPlugin::sideReserved(void*)
{
    return 0;
}

// Both outputs receive the same pointer, to a member of the plug-in. Nothing is allocated or
// counted, so the pointer is good only while the plug-in lives.
int32_t EvrcCodecPlugin::getEncoder(void* plugin, void** encoder, void** again)
{
    void* side = &static_cast<EvrcCodecPlugin*>(plugin)->encoder_;
    if (encoder)
        *encoder = side;
    if (again)
        *again = side;
    return 0;
}

int32_t EvrcCodecPlugin::getDecoder(void* plugin, void** decoder, void** again)
{
    void* side = &static_cast<EvrcCodecPlugin*>(plugin)->decoder_;
    if (decoder)
        *decoder = side;
    if (again)
        *again = side;
    return 0;
}

int32_t EvrcCodecPlugin::getInfo(void* plugin, TS_CodecInfo* info)
{
    if (!info)
        return 0;
    if (info->mask & 0x1)
        info->name = kName;
    if (info->mask & 0x2)
        info->kind = 0;
    if (info->mask & 0x4) {
        info->frame_samples = evrc::kFrameSamples;
        // Three frames of 160 samples make 480, the most that one packet carries.
        info->max_packet_samples = kEvrcMaxFrames * evrc::kFrameSamples;
    }
    if (info->mask & 0x8) {
        info->rate_count = 3;
        // The engine gets a pointer to the member array, not a copy.
        info->rates = static_cast<EvrcCodecPlugin*>(plugin)->rates_;
    }
    return 0;
}

int32_t EvrcCodecPlugin::getFormat(void* plugin, TS_CodecFormat* format)
{
    if (format)
        answerFormat(static_cast<EvrcCodecPlugin*>(plugin)->template_, format);
    return 0;
}

// Frees nothing, since both sides are members of the plug-in and end with it.
int32_t EvrcCodecPlugin::release(void*)
{
    EvrcRelease();
    return 0;
}

int32_t EvrcCodecPlugin::encoderGetFormat(void* encoder, TS_CodecFormat* format)
{
    if (format)
        answerFormat(static_cast<EncoderSide*>(encoder)->format, format);
    return 0;
}

// Only the sample count and the parameter can be changed; other mask bits are ignored and the
// answer is still 0. encode does not read these values.
int32_t EvrcCodecPlugin::encoderSetFormat(void* encoder, const TS_CodecFormat* format)
{
    if (!format)
        return 0;
    TS_CodecFormat& own = static_cast<EncoderSide*>(encoder)->format;
    if (format->mask & TS_FMT_SAMPLES)
        own.samples = format->samples;
    if (format->mask & TS_FMT_PARAMETER)
        own.parameter = format->parameter;
    return 0;
}

int32_t EvrcCodecPlugin::encode(void* encoder, TS_EncodeArgs* args)
{
    if (!args)
        return 0;
    auto* side = static_cast<EncoderSide*>(encoder);
    // Only whole frames are taken: 400 samples give two frames, and the last 80 are not encoded or
    // kept for the next call. Missing or empty input gives a two-byte header with count 0.
    int n = args->samples && args->sample_count > 0 ? args->sample_count / evrc::kFrameSamples : 0;
    if (n > kEvrcMaxFrames)
        n = kEvrcMaxFrames;  // the packet holds three frames; the engine never passes more
    uint8_t* p = side->packet;
    p[0] = 0;
    p[1] = static_cast<uint8_t>(n);
    const int tocBytes = (n + 1) / 2;
    // With three frames the bytes are 0x44 and 0x40: an unused low half stays 0. The packet is
    // then 2 + 2 + 66 = 70 bytes, exactly kMaxPacket.
    for (int i = 0; i < tocBytes; ++i)
        p[2 + i] = static_cast<uint8_t>(kEvrcFullRate << 4 | (2 * i + 1 < n ? kEvrcFullRate : 0));
    int length = 2 + tocBytes;
    for (int i = 0; i < n; ++i) {
        side->codec.encode(args->samples + i * evrc::kFrameSamples, p + length);
        length += evrc::kFrameBytes;
    }
    // The packet lies in the encoder's own buffer and is overwritten by the next encode.
    args->packet = side->packet;
    args->packet_length = length;
    return 0;
}

int32_t EvrcCodecPlugin::decode(void* decoder, TS_DecodeArgs* args)
{
    if (!args)
        return 0;
    auto* side = static_cast<DecoderSide*>(decoder);
    args->sample_width = 2;
    // Set before parsing, so a malformed packet ends with no samples although the call returns 0.
    args->sample_count = 0;
    args->samples = side->samples;
    EvrcPacketFrames frames;
    const size_t size = args->packet_length > 0 ? static_cast<size_t>(args->packet_length) : 0;
    if (!parseEvrcPacket(args->packet, size, frames))
        return 0;
    for (int i = 0; i < frames.count; ++i) {
        // Always decoded at full rate: a shorter frame keeps the staging buffer's later bytes.
        if (frames.length[i] > 0)
            std::memcpy(side->staging, frames.frame[i], static_cast<size_t>(frames.length[i]));
        // The parser allows at most three frames, which is what the sample buffer holds. Frames
        // must be decoded in order because the decoder carries state from one to the next.
        side->codec.decode(side->staging, evrc::kFrameBytes, side->samples + i * evrc::kFrameSamples);
    }
    args->sample_count = frames.count * evrc::kFrameSamples;
    return 0;
}

}  // namespace audio
