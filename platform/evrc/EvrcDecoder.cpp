// The decoder over libavcodec. Erasures are handed to it as the one-byte erasure packet (rate code
// 14) so that it runs its own concealment; a frame it refuses is handed over again the same way.
#include "platform/evrc/EvrcDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstring>
#include <mutex>

namespace evrc {

namespace {

constexpr uint8_t kErasurePacket = 14;

void quietLibraryLog()
{
    // The decoder reports each erasure on the library log; erasures are ours to count.
    static std::once_flag once;
    // The log level is process-wide and is only ever lowered here, so a quieter level set
    // elsewhere stays.
    std::call_once(once, [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });
}

}  // namespace

int16_t clampSample(float value)
{
    if (value > 32767.0f)
        return 32767;
    if (value < -32768.0f)
        return -32767;
    // A NaN fails both comparisons above, and converting it to an integer is undefined, so it must
    // be caught before the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<int16_t>(value);  // truncation toward zero
}

void LibraryDecoder::open()
{
    quietLibraryLog();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_EVRC);
    if (!codec)
        return;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c)
        return;
    c->sample_rate = 8000;
    av_channel_layout_default(&c->ch_layout, 1);
    av_opt_set_int(c->priv_data, "postfilter", 0, 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return;
    }
    context_ = c;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    // Closing also clears context_, so a non-null context_ implies that the packet and frame exist
    // too; decode relies on this and tests only context_.
    if (!packet_ || !frame_)
        close();
}

// The library's free functions accept null and null the pointer they are given, so this may run
// after a failed open or twice in a row.
void LibraryDecoder::close()
{
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

bool LibraryDecoder::decode(const uint8_t* bytes, int size, float samples[kFrameSamples])
{
    // av_new_packet allocates the zeroed padding the library's bit readers may run into, which the
    // caller's buffer need not have; hence the copy.
    if (!context_ || av_new_packet(packet_, size) < 0)
        return false;
    std::memcpy(packet_->data, bytes, static_cast<size_t>(size));
    const int sent = avcodec_send_packet(context_, packet_);
    // The codec holds its own reference to accepted data, so the packet is released on either
    // outcome and can be reused by the next call.
    av_packet_unref(packet_);
    if (sent < 0)
        return false;
    bool got = false;
    // Receiving until the codec has nothing left keeps the next send from being refused for
    // pending output; only the first suitable frame is kept.
    while (avcodec_receive_frame(context_, frame_) == 0) {
        if (!got && frame_->nb_samples >= kFrameSamples && frame_->format == AV_SAMPLE_FMT_FLT) {
            const float* s = reinterpret_cast<const float*>(frame_->data[0]);
            // Full scale is 1.0 in the library's float format: 0.5 becomes 16384, and 1.0 becomes
            // 32768, which clampSample later limits to 32767.
            for (int i = 0; i < kFrameSamples; ++i)
                samples[i] = s[i] * 32768.0f;
            got = true;
        }
        av_frame_unref(frame_);
    }
    return got;
}

bool LibraryDecoder::decodeErasure(float samples[kFrameSamples])
{
    return decode(&kErasurePacket, 1, samples);
}

void Decoder::reset()
{
    library_.reopen();
    frames_ = 0;
    lastErasure_ = Erasure::None;
}

int Decoder::decode(const uint8_t* frame, int length, int16_t samples[kFrameSamples])
{
    uint8_t bytes[kFrameBytes] = {};
    if (frame && length > 0)
        std::memcpy(bytes, frame, static_cast<size_t>(length < kFrameBytes ? length : kFrameBytes));
    lastErasure_ = frameErasure(bytes);
    float out[kFrameSamples];
    bool done = false;
    if (lastErasure_ == Erasure::None) {
        uint8_t network[kFrameBytes];
        toNetworkOrder(bytes, network);
        done = library_.decode(network, kFrameBytes, out);
    }
    if (!done)
        done = library_.decodeErasure(out);
    // When concealment fails as well, out was never written, so done decides between it and
    // silence; the frame is counted regardless.
    for (int i = 0; i < kFrameSamples; ++i)
        samples[i] = done ? clampSample(out[i]) : 0;
    return ++frames_;
}

}  // namespace evrc
