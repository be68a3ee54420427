/*
 * Encodes, decodes and scales I420 pictures with libavcodec, x264 and libswscale.
 * VideoEncoder::create picks the x264 encoder for H.264 and the libavcodec one for the other two
 * kinds, and hands out only an encoder that opened. Pictures cross these interfaces packed, planes
 * and rows without gaps, while libavcodec frames may have padded rows, so data is copied row by
 * row between the two. Encoders, decoders and the scaler keep library state from call to call, so
 * one object must not be used by two threads at once.
 */
#include "platform/voxcore/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
#include <x264.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace voxcore {

// Compares with the names from videoCodecName, so both directions use one table. The match is
// exact, case included, and `kind` is unchanged when it fails.
bool videoCodecFromName(const char* name, VideoCodecKind& kind)
{
    if (!name)
        return false;
    for (VideoCodecKind k : {VideoCodecKind::H263, VideoCodecKind::H264, VideoCodecKind::Mpeg4}) {
        if (std::strcmp(name, videoCodecName(k)) == 0) {
            kind = k;
            return true;
        }
    }
    return false;
}

const char* videoCodecName(VideoCodecKind kind)
{
    switch (kind) {
        case VideoCodecKind::H263:
            return "SPIRIT H.263";
        case VideoCodecKind::H264:
            return "SPIRIT H.264";
        case VideoCodecKind::Mpeg4:
            return "SPIRIT MPEG-4";
    }
    return "";
}

namespace {

// Copies a packed I420 picture into a frame's planes (which may have padded rows).
void fillFrame(AVFrame* frame, const uint8_t* i420, int width, int height)
{
    // U and V follow Y at a quarter of its size each: for 640 x 480, U starts at 307200 and V at
    // 384000. Width and height must be even for this.
    const uint8_t* planes[3] = {i420, i420 + width * height,
                                i420 + width * height + (width / 2) * (height / 2)};
    for (int p = 0; p < 3; ++p) {
        const int w = p ? width / 2 : width, h = p ? height / 2 : height;
        for (int row = 0; row < h; ++row)
            std::memcpy(frame->data[p] + row * frame->linesize[p], planes[p] + row * w,
                        static_cast<size_t>(w));
    }
}

// The H.263 and MPEG-4 encoder. One frame and one packet are allocated in open and reused for each
// picture.
class AvEncoder : public VideoEncoder
{
public:
    ~AvEncoder() override
    {
        // The free functions accept null members, so this also cleans up after an open that failed
        // halfway.
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }
    bool open(VideoCodecKind kind, const VideoEncoderSettings& s)
    {
        // H.263 is encoded as H.263+, because libavcodec's plain H.263 encoder takes only the five
        // standard picture sizes.
        const AVCodec* codec =
            avcodec_find_encoder(kind == VideoCodecKind::H263 ? AV_CODEC_ID_H263P : AV_CODEC_ID_MPEG4);
        if (!codec)
            return false;
        m_context = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_context || !m_frame || !m_packet)
            return false;
        // Rounded to a whole rate of at least 1: 29.97 becomes 30, 0.4 becomes 1. The time base is
        // its inverse, so the timestamp goes up by one per picture.
        const int fps = std::max(1, static_cast<int>(std::lround(s.frameRate)));
        m_context->width = s.width;
        m_context->height = s.height;
        m_context->pix_fmt = AV_PIX_FMT_YUV420P;
        m_context->time_base = AVRational{1, fps};
        m_context->framerate = AVRational{fps, 1};
        m_context->bit_rate = s.bitrate;
        m_context->gop_size = s.keyIntervalFrames > 0 ? s.keyIntervalFrames : 600;
        // B-frames would hold pictures back and reorder them; without them packets come out in
        // input order.
        m_context->max_b_frames = 0;
        m_context->thread_count = 1;
        if (avcodec_open2(m_context, codec, nullptr) < 0)
            return false;
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = s.width;
        m_frame->height = s.height;
        return av_frame_get_buffer(m_frame, 0) == 0;
    }
    bool encode(const uint8_t* i420, bool key, std::vector<uint8_t>& out, bool& isKey) override
    {
        out.clear();
        isKey = false;
        // The encoder may still hold a reference to the buffer of the last picture; this gives the
        // frame a new one in that case, so that filling it does not change data in use.
        if (av_frame_make_writable(m_frame) < 0)
            return false;
        fillFrame(m_frame, i420, m_context->width, m_context->height);
        m_frame->pts = m_pts++;
        // The frame is reused, so the type is set each time; otherwise one forced key frame would
        // make all later ones key frames too.
        m_frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(m_context, m_frame) < 0)
            return false;
        while (avcodec_receive_packet(m_context, m_packet) == 0) {
            out.insert(out.end(), m_packet->data, m_packet->data + m_packet->size);
            isKey = isKey || (m_packet->flags & AV_PKT_FLAG_KEY);
            av_packet_unref(m_packet);
        }
        // True with an empty `out` means the picture was accepted but gave no packet yet.
        return true;
    }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_pts = 0;
};

class X264Encoder : public VideoEncoder
{
public:
    ~X264Encoder() override
    {
        if (m_encoder)
            x264_encoder_close(m_encoder);
    }
    bool open(const VideoEncoderSettings& s)
    {
        x264_param_t param;
        // The zerolatency tune turns off lookahead and B-frames, so that a picture is coded in the
        // call that brings it.
        if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0)
            return false;
        const int fps = std::max(1, static_cast<int>(std::lround(s.frameRate)));
        param.i_csp = X264_CSP_I420;
        param.i_width = s.width;
        param.i_height = s.height;
        param.i_fps_num = static_cast<uint32_t>(fps);
        param.i_fps_den = 1;
        param.i_threads = 1;
        // Without an interval there are no periodic key frames: later ones come on request through
        // `key` or where x264 picks them.
        param.i_keyint_max = s.keyIntervalFrames > 0 ? s.keyIntervalFrames : X264_KEYINT_MAX_INFINITE;
        param.rc.i_rc_method = X264_RC_ABR;
        // x264 counts in kilobits: 64000 becomes 64, and anything below 1000 is raised to 1 so
        // that the rate never becomes 0.
        param.rc.i_bitrate = std::max(1, s.bitrate / 1000);
        param.b_repeat_headers = 1;  // parameter sets before each key frame: a receiver can join there
        param.b_annexb = 1;
        param.i_log_level = X264_LOG_NONE;
        // Applied after the settings above, since it restricts them to what the profile allows.
        if (x264_param_apply_profile(&param, "baseline") < 0)
            return false;
        m_width = s.width;
        m_height = s.height;
        m_encoder = x264_encoder_open(&param);
        return m_encoder != nullptr;
    }
    bool encode(const uint8_t* i420, bool key, std::vector<uint8_t>& out, bool& isKey) override
    {
        out.clear();
        isKey = false;
        x264_picture_t in, coded;
        x264_picture_init(&in);
        in.img.i_csp = X264_CSP_I420;
        in.img.i_plane = 3;
        // The planes point straight into the caller's picture without a copy. x264 only reads
        // them, but its struct has no const pointers.
        in.img.plane[0] = const_cast<uint8_t*>(i420);
        in.img.plane[1] = in.img.plane[0] + m_width * m_height;
        in.img.plane[2] = in.img.plane[1] + (m_width / 2) * (m_height / 2);
        in.img.i_stride[0] = m_width;
        in.img.i_stride[1] = in.img.i_stride[2] = m_width / 2;
        in.i_pts = m_pts++;
        in.i_type = key ? X264_TYPE_IDR : X264_TYPE_AUTO;
        x264_nal_t* nals = nullptr;
        int count = 0;
        const int size = x264_encoder_encode(m_encoder, &nals, &count, &in, &coded);
        if (size < 0)
            return false;
        // Size 0 means no output for this call; it still counts as success, with `out` empty.
        if (size > 0) {
            // The payloads of one call lie one after the other.
            out.assign(nals[0].p_payload, nals[0].p_payload + size);
            isKey = coded.b_keyframe;
        }
        return true;
    }

private:
    x264_t* m_encoder = nullptr;
    int m_width = 0, m_height = 0;
    int64_t m_pts = 0;
};

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(VideoCodecKind kind, const VideoEncoderSettings& settings)
{
    // Odd sizes are refused because the chroma planes are exactly half as wide and high. The upper
    // limit also keeps the int plane offsets far from overflow: 4096 x 4096 is 16777216.
    if (settings.width <= 0 || settings.height <= 0 || (settings.width & 1) || (settings.height & 1) ||
        settings.width > 4096 || settings.height > 4096)
        return nullptr;
    if (kind == VideoCodecKind::H264) {
        auto encoder = std::make_unique<X264Encoder>();
        // When open fails, the encoder is destroyed on return and its destructor frees what was
        // already allocated.
        return encoder->open(settings) ? std::move(encoder) : nullptr;
    }
    auto encoder = std::make_unique<AvEncoder>();
    return encoder->open(kind, settings) ? std::move(encoder) : nullptr;
}

// Holds plain pointers and frees nothing itself; that is left to the destructor of VideoDecoder.
struct VideoDecoder::Impl
{
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
};

VideoDecoder::~VideoDecoder()
{
    if (m) {
        av_packet_free(&m->packet);
        av_frame_free(&m->frame);
        avcodec_free_context(&m->context);
    }
}

std::unique_ptr<VideoDecoder> VideoDecoder::create(VideoCodecKind kind)
{
    const AVCodecID id = kind == VideoCodecKind::H263   ? AV_CODEC_ID_H263
                         : kind == VideoCodecKind::H264 ? AV_CODEC_ID_H264
                                                        : AV_CODEC_ID_MPEG4;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec)
        return nullptr;
    // Owned from here on, so each early return below releases what has been allocated so far.
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
    decoder->m = std::make_unique<Impl>();
    Impl& d = *decoder->m;
    d.context = avcodec_alloc_context3(codec);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.context || !d.frame || !d.packet)
        return nullptr;
    d.context->thread_count = 1;
    if (avcodec_open2(d.context, codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

// True only when at least one picture came out. If the data yields several, the last one wins; on
// false `picture` is unchanged.
bool VideoDecoder::decode(const uint8_t* data, size_t length, DecodedPicture& picture)
{
    // The packet size is an int and the padding is added to it, so the sum must still fit.
    if (!data || length == 0 || length > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        return false;
    // The decoder reads a little past the end: the bytes go into a padded buffer of its own.
    if (av_new_packet(m->packet, static_cast<int>(length)) < 0)
        return false;
    std::memcpy(m->packet->data, data, length);
    // The decoder takes its own reference to the data, so the packet can be released at once,
    // whether or not the send succeeded.
    const int sent = avcodec_send_packet(m->context, m->packet);
    av_packet_unref(m->packet);
    if (sent < 0)
        return false;
    bool got = false;
    while (avcodec_receive_frame(m->context, m->frame) == 0) {
        const AVFrame* f = m->frame;
        // Pictures in another pixel format or of odd size are dropped, but the loop goes on to
        // drain the decoder.
        if (f->format == AV_PIX_FMT_YUV420P && f->width > 0 && f->height > 0 && !(f->width & 1) &&
            !(f->height & 1)) {
            // The size is taken from each frame, since the stream may change it on the way.
            picture.width = f->width;
            picture.height = f->height;
            picture.i420.resize(static_cast<size_t>(f->width) * f->height * 3 / 2);
            uint8_t* out = picture.i420.data();
            for (int p = 0; p < 3; ++p) {
                const int w = p ? f->width / 2 : f->width, h = p ? f->height / 2 : f->height;
                // Rows are copied singly because a frame's stride may be larger than its width;
                // the result is packed.
                for (int row = 0; row < h; ++row)
                    std::memcpy(out + row * w, f->data[p] + row * f->linesize[p], static_cast<size_t>(w));
                out += w * h;
            }
            got = true;
        }
        av_frame_unref(m->frame);
    }
    return got;
}

PictureScaler::~PictureScaler()
{
    sws_freeContext(m_context);
}

bool PictureScaler::toI420(const uint8_t* in, int inWidth, int inHeight, int outWidth, int outHeight,
                           std::vector<uint8_t>& out)
{
    return convert(in, inWidth, inHeight, outWidth, outHeight, false, out);
}

bool PictureScaler::toBgr(const uint8_t* in, int inWidth, int inHeight, int outWidth, int outHeight,
                          std::vector<uint8_t>& out)
{
    return convert(in, inWidth, inHeight, outWidth, outHeight, true, out);
}

// Does the work for toI420 and toBgr. `in` must hold a whole packed I420 picture of the given
// size, 460800 bytes for 640 x 480.
bool PictureScaler::convert(const uint8_t* in, int inWidth, int inHeight, int outWidth, int outHeight,
                            bool bgr, std::vector<uint8_t>& out)
{
    if (inWidth <= 0 || inHeight <= 0 || outWidth <= 0 || outHeight <= 0 || outWidth > 4096 ||
        outHeight > 4096)
        return false;
    const int key[5] = {inWidth, inHeight, outWidth, outHeight, bgr ? 1 : 0};
    // The context is kept while sizes and output format stay the same. Both directions share it,
    // so alternating between them on one scaler rebuilds it every time.
    if (!m_context || !std::equal(key, key + 5, m_key)) {
        sws_freeContext(m_context);
        m_context = sws_getContext(inWidth, inHeight, AV_PIX_FMT_YUV420P, outWidth, outHeight,
                                   bgr ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
        // The key is stored even if no context could be made; the null context then forces a new
        // attempt on the next call.
        std::copy(key, key + 5, m_key);
        if (!m_context)
            return false;
    }
    // libswscale's vector loads read a few bytes past the end of a plane's rows, which for the
    // last chroma row lies outside the caller's picture: it is copied into a buffer with room
    // behind its end.
    const size_t lumaBytes = static_cast<size_t>(inWidth) * inHeight;
    const size_t chromaBytes = static_cast<size_t>(inWidth / 2) * (inHeight / 2);
    m_padded.resize(lumaBytes + 2 * chromaBytes + 64);
    // Copied before `out` is resized, so `in` may point into `out`.
    std::memcpy(m_padded.data(), in, lumaBytes + 2 * chromaBytes);
    in = m_padded.data();
    const uint8_t* src[3] = {in, in + lumaBytes, in + lumaBytes + chromaBytes};
    const int srcStride[3] = {inWidth, inWidth / 2, inWidth / 2};
    if (bgr) {
        out.resize(static_cast<size_t>(outWidth) * outHeight * 3);
        uint8_t* dst[1] = {out.data()};
        const int dstStride[1] = {outWidth * 3};
        // sws_scale returns the number of rows it wrote; fewer than the full height counts as
        // failure, though `out` has already been resized.
        return sws_scale(m_context, src, srcStride, 0, inHeight, dst, dstStride) == outHeight;
    }
    out.resize(static_cast<size_t>(outWidth) * outHeight * 3 / 2);
    uint8_t* dst[3] = {out.data(), out.data() + outWidth * outHeight,
                       out.data() + outWidth * outHeight + (outWidth / 2) * (outHeight / 2)};
    const int dstStride[3] = {outWidth, outWidth / 2, outWidth / 2};
    return sws_scale(m_context, src, srcStride, 0, inHeight, dst, dstStride) == outHeight;
}

}  // namespace voxcore
