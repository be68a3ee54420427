/*
 * Puts G.711, AMR-NB, G.729, G.726 and plug-in codecs behind VoiceCodec; createVoiceCodec chooses
 * by name and createPluginCodec wraps a registered table. The library and plug-in codecs hold
 * their encoder and decoder from constructor to destructor, and these may keep state between
 * packets, so packets have to pass in stream order. A successful encode replaces the payload
 * buffer, while decode appends to the sample buffer, which lets a caller gather several payloads
 * in one.
 */
#include "platform/voxcore/VoiceCodec.h"

#include "platform/audiodev/G711.h"

extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

#include <algorithm>
#include <cstring>

namespace voxcore {
namespace {

// One byte stands for one sample in both directions, so the frame is a single sample, the payload
// is as long as the sample count, and no state passes between packets.
class G711Codec : public VoiceCodec
{
public:
    explicit G711Codec(bool ulaw) : ulaw_(ulaw) {}
    int frameSamples() const override { return 1; }
    int encode(const int16_t* samples, int count, std::vector<uint8_t>& payload) override
    {
        payload.resize(static_cast<size_t>(count));
        if (ulaw_)
            audiodev::encodeUlaw(samples, payload.size(), payload.data());
        else
            audiodev::encodeAlaw(samples, payload.size(), payload.data());
        return count;
    }
    bool decode(const uint8_t* payload, int length, std::vector<int16_t>& samples) override
    {
        // New samples go behind those already there: 160 bytes decoded onto 80 waiting samples
        // leave 240.
        const size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(length));
        if (ulaw_)
            audiodev::decodeUlaw(payload, static_cast<size_t>(length), samples.data() + at);
        else
            audiodev::decodeAlaw(payload, static_cast<size_t>(length), samples.data() + at);
        return true;
    }

private:
    bool ulaw_;
};

// AMR-NB in RFC 4867 octet-aligned form: a CMR byte (15, no request), one table-of-contents byte
// per frame (F, frame type, Q), then the frames' speech bits, each padded to whole bytes.
class AmrCodec : public VoiceCodec
{
public:
    // A mode outside 0 to 7 is pulled to the nearer end, as those are the eight speech modes of
    // the encoder.
    explicit AmrCodec(int mode) : mode_(static_cast<Mode>(std::clamp(mode, 0, 7)))
    {
        // The 0 turns discontinuous transmission off, so silence is encoded as speech frames too.
        encoder_ = Encoder_Interface_init(0);
        decoder_ = Decoder_Interface_init();
    }
    ~AmrCodec() override
    {
        Encoder_Interface_exit(encoder_);
        Decoder_Interface_exit(decoder_);
    }
    int frameSamples() const override { return 160; }
    int encode(const int16_t* samples, int count, std::vector<uint8_t>& payload) override
    {
        const int frames = count / 160;
        payload.assign(1, 0xF0);
        // The table of contents has to be complete before the first speech byte, so the speech is
        // collected apart and appended after the loop.
        std::vector<uint8_t> bits;
        for (int f = 0; f < frames; ++f) {
            uint8_t out[64];
            const int n = Encoder_Interface_Encode(encoder_, mode_, samples + 160 * f, out, 0);
            if (n < 1)
                return -1;
            // The encoder's first byte already holds the frame type in bits 3 to 6. The table
            // entry repeats it with Q set, and F set on all but the last frame: two frames of type
            // 7 give 0xBC and 0x3C.
            const uint8_t type = (out[0] >> 3) & 0x0F;
            payload.push_back(static_cast<uint8_t>((f + 1 < frames ? 0x80 : 0) | (type << 3) | 0x04));
            bits.insert(bits.end(), out + 1, out + n);
        }
        payload.insert(payload.end(), bits.begin(), bits.end());
        return static_cast<int>(payload.size());
    }
    bool decode(const uint8_t* payload, int length, std::vector<int16_t>& samples) override
    {
        // Speech bytes per frame type 0..8 (SID 8); 15 is "no data".
        static const int kBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};
        // The table is walked twice, first to check that the bytes of each frame are there and
        // then to decode. A payload that is cut short is thus refused before the decoder's state
        // or the sample buffer has changed.
        if (length < 2)
            return false;
        int at = 1;
        std::vector<uint8_t> toc;
        do {
            if (at >= length || toc.size() >= 10)
                return false;  // cut, or more frames than 200 ms
            toc.push_back(payload[at]);
        } while (payload[at++] & 0x80);
        for (uint8_t entry : toc) {
            const int type = (entry >> 3) & 0x0F;
            // Types 9 to 14 are refused. Type 15 passes with no bytes of its own and still yields
            // 160 samples below.
            if ((type > 8 && type != 15) || at + kBytes[type] > length)
                return false;
            at += kBytes[type];
        }
        // Back to the first speech byte, just behind the CMR byte and the table.
        at = 1 + static_cast<int>(toc.size());
        for (uint8_t entry : toc) {
            const int type = (entry >> 3) & 0x0F;
            uint8_t frame[40];
            // The decoder expects a header byte ahead of the speech bits. The mask keeps type and
            // Q and drops F, which has a meaning in the payload alone. A clear Q bit marks a
            // damaged frame and becomes the bad-frame flag of the call.
            frame[0] = static_cast<uint8_t>(entry & 0x7C);
            std::memcpy(frame + 1, payload + at, static_cast<size_t>(kBytes[type]));
            at += kBytes[type];
            int16_t out[160];
            Decoder_Interface_Decode(decoder_, frame, out, (entry & 0x04) ? 0 : 1);
            samples.insert(samples.end(), out, out + 160);
        }
        return true;
    }

private:
    Mode mode_;
    void* encoder_;
    void* decoder_;
};

// G.729 in RFC 3551 form: 10-byte frames of 10 ms, a 2-byte comfort-noise frame last.
class G729Codec : public VoiceCodec
{
public:
    // The 0 leaves the encoder's voice activity detection off.
    G729Codec() : encoder_(initBcg729EncoderChannel(0)), decoder_(initBcg729DecoderChannel()) {}
    ~G729Codec() override
    {
        closeBcg729EncoderChannel(encoder_);
        closeBcg729DecoderChannel(decoder_);
    }
    int frameSamples() const override { return 80; }
    int encode(const int16_t* samples, int count, std::vector<uint8_t>& payload) override
    {
        payload.clear();
        // Samples that do not fill a frame of 80 are left out: 200 samples give two frames, and
        // the last 40 are not encoded.
        for (int f = 0; f + 80 <= count; f += 80) {
            uint8_t out[10];
            uint8_t n = 0;
            bcg729Encoder(encoder_, samples + f, out, &n);
            payload.insert(payload.end(), out, out + n);
        }
        return static_cast<int>(payload.size());
    }
    bool decode(const uint8_t* payload, int length, std::vector<int16_t>& samples) override
    {
        // Whole 10-byte frames pass, with or without a 2-byte one behind them: 20 and 22 are
        // accepted, 15 is refused.
        if (length <= 0 || (length % 10 != 0 && length % 10 != 2))
            return false;
        for (int at = 0; at < length;) {
            // After the length check, fewer than ten bytes can be left at the last step alone, and
            // they are then the 2-byte frame, which the decoder is told of by its SID flag. Both
            // kinds yield 80 samples.
            const int n = length - at >= 10 ? 10 : 2;
            int16_t out[80];
            bcg729Decoder(decoder_, payload + at, static_cast<uint8_t>(n), 0, n == 2, 0, out);
            samples.insert(samples.end(), out, out + 80);
            at += n;
        }
        return true;
    }

private:
    bcg729EncoderChannelContextStruct* encoder_;
    bcg729DecoderChannelContextStruct* decoder_;
};

// G.726 through libavcodec, code words packed as RFC 3551 gives them (first sample in the
// least significant bits).
class G726Codec : public VoiceCodec
{
public:
    explicit G726Codec(int kbits)
    {
        // Bits per sample at 8000 samples a second: 16 kbit/s give 2, 24 give 3 and 40 give 5. Any
        // other value, 32 included, gives 4.
        bitsPerSample_ = (kbits == 16 || kbits == 24 || kbits == 40) ? kbits / 8 : 4;
        enc_ = open(true);
        dec_ = open(false);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
    }
    ~G726Codec() override
    {
        avcodec_free_context(&enc_);
        avcodec_free_context(&dec_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }
    // The constructor cannot report a failure, so createVoiceCodec asks here. It has to be true
    // before encode or decode is called, since both use the pointers unchecked.
    bool ok() const { return enc_ && dec_ && frame_ && packet_; }
    // 8 samples fill a whole number of bytes at every rate.
    int frameSamples() const override { return 8; }
    int encode(const int16_t* samples, int count, std::vector<uint8_t>& payload) override
    {
        payload.clear();
        // encode and decode share this frame, so whatever its last use left is dropped before a
        // new buffer is asked for.
        av_frame_unref(frame_);
        frame_->nb_samples = count;
        frame_->format = AV_SAMPLE_FMT_S16;
        frame_->sample_rate = 8000;
        av_channel_layout_default(&frame_->ch_layout, 1);
        if (av_frame_get_buffer(frame_, 0) < 0)
            return -1;
        std::memcpy(frame_->data[0], samples, sizeof(int16_t) * static_cast<size_t>(count));
        if (avcodec_send_frame(enc_, frame_) < 0)
            return -1;
        // One frame in may give several packets or none, so packets are taken until the encoder
        // has no more.
        while (avcodec_receive_packet(enc_, packet_) == 0) {
            payload.insert(payload.end(), packet_->data, packet_->data + packet_->size);
            av_packet_unref(packet_);
        }
        return static_cast<int>(payload.size());
    }
    bool decode(const uint8_t* payload, int length, std::vector<int16_t>& samples) override
    {
        if (length <= 0)
            return false;
        // The packet borrows the caller's bytes for this one call. libavcodec copies data that has
        // no reference-counted buffer, so the pointer can be cleared right after, and packet_
        // keeps none to memory it does not own.
        packet_->data = const_cast<uint8_t*>(payload);
        packet_->size = length;
        const int sent = avcodec_send_packet(dec_, packet_);
        packet_->data = nullptr;
        packet_->size = 0;
        if (sent < 0)
            return false;
        while (avcodec_receive_frame(dec_, frame_) == 0) {
            const auto* s = reinterpret_cast<const int16_t*>(frame_->data[0]);
            samples.insert(samples.end(), s, s + frame_->nb_samples);
            av_frame_unref(frame_);
        }
        return true;
    }

private:
    AVCodecContext* open(bool encoder)
    {
        const AVCodec* codec = encoder ? avcodec_find_encoder(AV_CODEC_ID_ADPCM_G726LE)
                                       : avcodec_find_decoder(AV_CODEC_ID_ADPCM_G726LE);
        if (!codec)
            return nullptr;
        AVCodecContext* c = avcodec_alloc_context3(codec);
        c->sample_rate = 8000;
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&c->ch_layout, 1);
        // Both fields are needed: the encoder works out its code size from the bit rate, the
        // decoder takes it from the coded bits. Four bits per sample give 32000.
        c->bit_rate = 8000 * bitsPerSample_;
        c->bits_per_coded_sample = bitsPerSample_;
        // Freeing also sets c to null, which is how ok() learns of the failure.
        if (avcodec_open2(c, codec, nullptr) < 0)
            avcodec_free_context(&c);
        return c;
    }

    int bitsPerSample_;
    AVCodecContext* enc_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

// A plug-in's sides are taken when the codec is made and released when it goes (the channel
// switches codec, the plug-in is unregistered or the channel deleted); nothing calls them after.
class PluginCodec : public VoiceCodec
{
public:
    // A side that the plug-in does not give stays null. encode then answers -1, or decode false,
    // while the other side goes on working.
    PluginCodec(const TS_CodecPluginTable* table, void* plugin, int packetSamples, int parameter)
    {
        void* again = nullptr;
        if (table->get_encoder && table->get_encoder(plugin, &encoder_, &again) != 0)
            encoder_ = nullptr;
        if (table->get_decoder && table->get_decoder(plugin, &decoder_, &again) != 0)
            decoder_ = nullptr;
        TS_CodecInfo info{};
        info.mask = 0x4;
        // The frame size is taken when the plug-in answers with a positive one; otherwise the 160
        // of the field's initialiser stays.
        if (table->get_info && table->get_info(plugin, &info) == 0 && info.frame_samples > 0)
            frame_ = info.frame_samples;
        // The encoder side takes the channel's packet size and codec parameter.
        if (encoder_) {
            auto* t = encoderTable();
            if (t->set_format) {
                TS_CodecFormat f{};
                f.mask = TS_FMT_SAMPLES | TS_FMT_PARAMETER;
                f.samples = packetSamples;
                f.parameter = parameter;
                t->set_format(encoder_, &f);
            }
        }
    }
    ~PluginCodec() override
    {
        if (encoder_ && encoderTable()->release)
            encoderTable()->release(encoder_);
        if (decoder_ && decoderTable()->release)
            decoderTable()->release(decoder_);
    }
    int frameSamples() const override { return frame_; }
    int encode(const int16_t* samples, int count, std::vector<uint8_t>& payload) override
    {
        if (!encoder_)
            return -1;
        auto* table = encoderTable();
        TS_EncodeArgs args{samples, count, nullptr, 0};
        // The plug-in answers through args with a pointer and a length, and the bytes are copied
        // out before returning. A length of 0 is accepted and gives an empty payload.
        if (!table->encode || table->encode(encoder_, &args) != 0 || !args.packet || args.packet_length < 0)
            return -1;
        payload.assign(args.packet, args.packet + args.packet_length);
        return args.packet_length;
    }
    bool decode(const uint8_t* payload, int length, std::vector<int16_t>& samples) override
    {
        if (!decoder_)
            return false;
        auto* table = decoderTable();
        TS_DecodeArgs args{payload, length, nullptr, 0, 0};
        if (!table->decode || table->decode(decoder_, &args) != 0)
            return false;
        // An answer of zero samples is accepted and adds nothing. A positive count without a
        // buffer, or with samples that are not two bytes wide, refuses the payload.
        if (!args.samples || args.sample_count <= 0 || args.sample_width != 2)
            return args.sample_count == 0;
        samples.insert(samples.end(), args.samples, args.samples + args.sample_count);
        return true;
    }

private:
    // Each side is an object whose first member points to its table.
    const TS_CodecEncoderTable* encoderTable() const
    {
        // Two steps: the object's address is read as a pointer to its first member, and that
        // member is the table. The side must not be null here, so callers test it first.
        return *static_cast<const TS_CodecEncoderTable* const*>(encoder_);
    }
    const TS_CodecDecoderTable* decoderTable() const
    {
        return *static_cast<const TS_CodecDecoderTable* const*>(decoder_);
    }

    void* encoder_ = nullptr;
    void* decoder_ = nullptr;
    int frame_ = 160;
};

}  // namespace

std::unique_ptr<VoiceCodec> createVoiceCodec(const std::string& name, int parameter)
{
    if (name == "G.711 uLaw")
        return std::make_unique<G711Codec>(true);
    if (name == "G.711 ALaw")
        return std::make_unique<G711Codec>(false);
    if (name == "GSM AMR NB")
        return std::make_unique<AmrCodec>(parameter);
    if (name == "G.729")
        return std::make_unique<G729Codec>();
    if (name == "SPIRIT IP-MR Ver2.5") {
        // This name gives the G.726 codec, with parameter as its bit rate. When a library side
        // cannot be opened, control falls through to null, so a half-made codec does not get out.
        auto codec = std::make_unique<G726Codec>(parameter);
        if (codec->ok())
            return codec;
    }
    return nullptr;
}

std::unique_ptr<VoiceCodec> createPluginCodec(const TS_CodecPluginTable* table, void* plugin,
                                              int packetSamples, int parameter)
{
    // The constructor reads the table unchecked, so it must not be null.
    return std::make_unique<PluginCodec>(table, plugin, packetSamples, parameter);
}

std::string pluginName(const TS_CodecPluginTable* table, void* plugin)
{
    TS_CodecInfo info{};
    info.mask = 0x1;
    // The empty string covers a null table, a refusal and a missing name alike;
    // TSVoice_RegisterCodec turns it into TS_ERR_ARGUMENT.
    if (!table || !table->get_info || table->get_info(plugin, &info) != 0 || !info.name)
        return {};
    return info.name;
}

}  // namespace voxcore
