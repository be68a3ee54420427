/*
 * Turns blocks of samples into PCM, AMR-NB or AAC bytes and hands them out on SignalData; the AMR
 * path also emits its file magic on SignalHeader while it opens. PCM keeps no state, while the AMR
 * and AAC paths hold a codec instance and an output buffer or packet between calls, so Open must
 * succeed before Encode. The emitted pointers refer to the caller's samples or to these reused
 * buffers, so a receiver has to use or copy the bytes before its slot returns.
 */
#include "components/avdeck/AudioEncoder.h"

#include "components/avdeck/AmrCodec.h"
#include "components/avdeck/MediaLog.h"

#include "components/avdeck/AvLibrary.h"

#include <cstdlib>
#include <cstring>

namespace AVDECK {

namespace {
constexpr int kAmrMode122 = 7;
// One 12.2 kbit/s frame is 244 bits, which fill 31 bytes, plus one leading type byte: 32.
constexpr int kAmrFrameCapacity = 32;
}  // namespace

// ---- PCM ---------------------------------------------------------------------------------------

int CAudioEncoderPcm::Open()
{
    return 0;
}

int CAudioEncoderPcm::Encode(const int16_t* samples, int count)
{
    // No copy is made: 160 samples go out as 320 bytes in the machine's own byte order.
    SignalData.emit(reinterpret_cast<const uint8_t*>(samples), count * 2);
    return 0;
}

int CAudioEncoderPcm::Close()
{
    return 0;
}

// ---- AMR-NB ------------------------------------------------------------------------------------

CAudioEncoderAmrnb::~CAudioEncoderAmrnb()
{
    // Close returns early without an instance, so a buffer left by an Open whose AmrEnc_Open
    // failed is released by the free that follows. After a full Close the pointer is null and that
    // free does nothing.
    Close();
    std::free(m_buffer);
}

int CAudioEncoderAmrnb::Open()
{
    MEDIA_TRACE("AVDECK::CAudioEncoderAmrnb::Open");
    // The magic goes out during Open, so the receiver must be connected before Open is called.
    SignalHeader.emit(kAmrMagic, static_cast<int>(sizeof kAmrMagic));
    if (!m_buffer)
        m_buffer = static_cast<uint8_t*>(std::calloc(kAmrFrameCapacity, 1));
    if (!m_buffer) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderAmrnb::Open", "MALLOC_MEMORY Error!");
        return 1;
    }
    m_instance = AmrEnc_Open(0);
    if (!m_instance) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderAmrnb::Open", "AmrEnc_Open Error!");
        return 2;
    }
    return 0;
}

int CAudioEncoderAmrnb::Encode(const int16_t* samples, int)
{
    if (!m_instance) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderAmrnb::Encode", "m_pInst is NULL!");
        return 2;
    }
    // Capacity on the way in, encoded size on the way out; it is set again for each call because
    // the encoder overwrites it.
    int length = kAmrFrameCapacity;
    AmrEnc_Encode(m_instance, kAmrMode122, samples, m_buffer, &length);
    if (length > 0)
        SignalData.emit(m_buffer, length);
    return 0;
}

int CAudioEncoderAmrnb::Close()
{
    if (!m_instance)
        return 2;
    AmrEnc_Close(m_instance);
    m_instance = nullptr;
    std::free(m_buffer);
    m_buffer = nullptr;
    return 0;
}

// ---- AAC ---------------------------------------------------------------------------------------

CAudioEncoderFAAC::~CAudioEncoderFAAC()
{
    // Free rather than Close: frames still inside the encoder are dropped here, so an owner that
    // wants the tail of the recording calls Close first.
    Free();
}

void CAudioEncoderFAAC::Free()
{
    // Besides saving work, this keeps Open from calling through the function table before it has
    // checked that the libraries loaded; without them the table's pointers are null.
    if (!m_context && !m_frame && !m_packet)
        return;
    AV(avcodec_free_context)(&m_context);
    AV(av_frame_free)(&m_frame);
    AV(av_packet_free)(&m_packet);
}

int CAudioEncoderFAAC::Open()
{
    MEDIA_TRACE("AVDECK::CAudioEncoderFAAC::Open");
    Free();
    if (!AvLib().ok) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderFAAC::Open", "faacEncOpen: the codec library cannot be loaded");
        return 3;
    }
    const AVCodec* codec = AV(avcodec_find_encoder)(AV_CODEC_ID_AAC);
    // A missing encoder leaves the context null, so the check below catches it together with
    // failed allocations and tells them apart by codec: 3 without an encoder, 1 without memory.
    m_context = codec ? AV(avcodec_alloc_context3)(codec) : nullptr;
    m_frame = AV(av_frame_alloc)();
    m_packet = AV(av_packet_alloc)();
    if (!m_context || !m_frame || !m_packet) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderFAAC::Open", "MALLOC_MEMORY Error!");
        Free();
        return codec ? 1 : 3;
    }
    // MPEG-4 AAC low complexity, 8000 Hz mono, 8 kbit/s, raw access units.
    m_context->sample_rate = 8000;
    AV(av_channel_layout_default)(&m_context->ch_layout, 1);
    m_context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_context->bit_rate = 8000;
    m_context->profile = FF_PROFILE_AAC_LOW;
    // One tick is one sample, so timestamps count samples: successive blocks of 1024 get 0, 1024,
    // 2048, each 128 ms apart.
    m_context->time_base = AVRational{1, 8000};
    const int rc = AV(avcodec_open2)(m_context, codec, nullptr);
    if (rc < 0) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderFAAC::Open", "Call faacEncSetConfiguration Fail!");
        Free();
        return 3;
    }
    m_inputSamples = m_context->frame_size > 0 ? m_context->frame_size : 1024;
    // Format, sample count and channel layout must be set before av_frame_get_buffer, which sizes
    // the planes from them.
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->nb_samples = m_inputSamples;
    m_frame->sample_rate = 8000;
    AV(av_channel_layout_copy)(&m_frame->ch_layout, &m_context->ch_layout);
    if (AV(av_frame_get_buffer)(m_frame, 0) < 0) {
        MEDIA_LOG_ERROR("AVDECK::CAudioEncoderFAAC::Open", "MALLOC_MEMORY Error!");
        Free();
        return 1;
    }
    m_pts = 0;
    return 0;
}

int CAudioEncoderFAAC::Drain()
{
    // Stops at the first nonzero result, which is also how the encoder says that it needs more
    // input or has been fully flushed.
    while (AV(avcodec_receive_packet)(m_context, m_packet) == 0) {
        if (m_packet->size > 0)
            SignalData.emit(m_packet->data, m_packet->size);
        AV(av_packet_unref)(m_packet);
    }
    return 0;
}

int CAudioEncoderFAAC::Encode(const int16_t* samples, int count)
{
    if (!m_context)
        return 2;
    // The encoder may still hold a reference to the previous block's data; this gives the frame a
    // buffer of its own before the samples are overwritten.
    if (AV(av_frame_make_writable)(m_frame) < 0)
        return 1;
    // The encoder takes its own block size; a shorter block is padded with silence.
    float* plane = reinterpret_cast<float*>(m_frame->data[0]);
    // Scales to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5. A null pointer gives a silent
    // block, and samples past m_inputSamples are not read.
    for (int i = 0; i < m_inputSamples; ++i)
        plane[i] = (samples && i < count) ? samples[i] / 32768.0f : 0.0f;
    m_frame->pts = m_pts;
    m_pts += m_inputSamples;
    if (AV(avcodec_send_frame)(m_context, m_frame) < 0)
        return 0;
    return Drain();
}

int CAudioEncoderFAAC::Close()
{
    if (!m_context)
        return 0;
    // A null frame puts the encoder into flushing mode, after which it accepts no more input;
    // hence the context is freed and a new recording needs Open again.
    if (AV(avcodec_send_frame)(m_context, nullptr) == 0)
        Drain();
    Free();
    return 0;
}

}  // namespace AVDECK
