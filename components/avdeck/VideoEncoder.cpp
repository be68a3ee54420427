/*
 * Turns YV12 frames into H.264 access units through one libx264 encoder. Open sets up the library
 * and a reusable input picture, Encode copies a frame into that picture and hands it to EncodeOne,
 * and Close drains delayed frames through the same EncodeOne before Free releases the library's
 * objects. m_pass keeps encoding and closing apart, and m_closing turns frames away once closing
 * has begun. Until Open has succeeded, Encode drops frames and answers 0.
 */
#include "components/avdeck/VideoEncoder.h"

#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"

#include <x264.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace AVDECK {

CVideoEncoderH264::CVideoEncoderH264(int width, int height, int qp, int frameRate)
    : CVideoEncoder(width, height, qp, frameRate)
{
}

// Close can still emit from here, because the signals belong to the base class, which is destroyed
// later.
CVideoEncoderH264::~CVideoEncoderH264()
{
    Close();
}

// A failed step returns without freeing what was made before it; Close or the destructor does
// that.
int CVideoEncoderH264::Open()
{
    MEDIA_TRACE("AVDECK::CVideoEncoderH264::Open");
    const char* const function = "AVDECK::CVideoEncoderH264::Open";
    // What the library refuses anyway is refused here: its refusal keeps copies of the parameters.
    if (m_width <= 0 || m_height <= 0 || m_frameRate <= 0) {
        MEDIA_LOG_ERROR(function, "x264_encoder_open");
        return kMediaVideoOpen;
    }
    m_param.reset(new (std::nothrow) x264_param_t);
    if (!m_param) {
        MEDIA_LOG_ERROR(function, "new x264_param_t");
        return kMediaNoMemory;
    }
    x264_param_t& param = *m_param;
    x264_param_default_preset(&param, "medium", "film");
    param.i_width = m_width;
    param.i_height = m_height;
    param.i_csp = X264_CSP_YV12;
    param.b_annexb = 0;
    // Without repeated headers, SPS and PPS are not put before each keyframe, so receivers must
    // keep what SignalFileHeader gives them.
    param.b_repeat_headers = 0;
    param.i_fps_num = static_cast<uint32_t>(m_frameRate);
    param.i_fps_den = 1;
    // The time base 1 / frame rate, so that one frame is one tick of the video track.
    param.i_timebase_num = 1;
    param.i_timebase_den = static_cast<uint32_t>(m_frameRate);
    param.rc.i_rc_method = X264_RC_CQP;
    param.rc.i_qp_constant = m_qp;
    param.b_deblocking_filter = 1;
    param.i_log_level = X264_LOG_NONE;
    // Applied after the preset, whose B-frames and CABAC baseline does not allow.
    x264_param_apply_profile(&param, "baseline");

    m_encoder = x264_encoder_open(&param);
    if (!m_encoder) {
        MEDIA_LOG_ERROR(function, "x264_encoder_open");
        return kMediaVideoOpen;
    }
    // Reads back the values the library really uses; the signal, the picture size, the time step
    // and the plane sizes in Encode all rely on them.
    x264_encoder_parameters(m_encoder, &param);
    SignalOpenParams(&param);

    x264_nal_t* nals = nullptr;
    int count = 0;
    // SignalFileHeader passes a bare pointer without the count, so fewer than three units must not
    // get through.
    if (x264_encoder_headers(m_encoder, &nals, &count) < 0 || count < 3) {
        MEDIA_LOG_ERROR(function, "x264_encoder_headers");
        return -1;
    }
    SignalFileHeader(nals);

    m_picture.reset(new (std::nothrow) x264_picture_t);
    m_output.reset(new (std::nothrow) x264_picture_t);
    if (!m_picture || !m_output) {
        MEDIA_LOG_ERROR(function, "new x264_picture_t");
        return kMediaNoMemory;
    }
    x264_picture_init(m_picture.get());
    x264_picture_init(m_output.get());
    if (x264_picture_alloc(m_picture.get(), X264_CSP_YV12, param.i_width, param.i_height) < 0) {
        MEDIA_LOG_ERROR(function, "new x264_picture_t");
        return kMediaNoMemory;
    }
    m_pictureAllocated = true;
    m_picture->i_type = X264_TYPE_AUTO;
    m_picture->i_qpplus1 = X264_QP_AUTO;

    const int64_t step = static_cast<int64_t>(param.i_timebase_den) * param.i_fps_den;
    const int64_t per = static_cast<int64_t>(param.i_timebase_num) * param.i_fps_num;
    // At 25 frames a second this is (25 * 1) / (1 * 25) = 1 tick per frame; the lower bound keeps
    // the times rising.
    m_ptsIncrement = per > 0 ? std::max<int64_t>(step / per, 1) : 1;
    m_closing = false;
    return 0;
}

// A result of 0 means the library kept the frame back, and nothing is emitted. A later call may
// then return an earlier input's access unit on this record, so its times are those in
// frame->picture. The NAL memory belongs to the library and lasts only until the next encode call.
int CVideoEncoderH264::EncodeOne(x264_picture_t* input, CMediaFrame* frame)
{
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int bytes = x264_encoder_encode(m_encoder, &nals, &count, input, m_output.get());
    m_lastResult = bytes;
    if (bytes > 0 && count > 0) {
        frame->nals = nals;
        frame->encodedSize = bytes;
        frame->picture = m_output.get();
        ++m_outputCount;
        m_lastDts = m_output->i_dts;
        SignalMediaFrame(frame);
    }
    return bytes;
}

int CVideoEncoderH264::Encode(CMediaFrame* frame)
{
    if (!frame) {
        MEDIA_LOG_ERROR("AVDECK::CVideoEncoderH264::Encode", "pMediaFrame == NULL");
        return kMediaNoInput;
    }
    if (m_closing)
        return 0;
    std::lock_guard<std::mutex> guard(m_pass);
    // Checked again under the lock: Close may have freed the encoder while this call waited.
    if (m_closing || !m_encoder || !m_pictureAllocated)
        return 0;
    // The frame's planes Y, V, U into the picture's; never more than the picture holds, whatever
    // the frame's size says.
    const uint8_t* in = frame->data;
    // Null data or a negative size counts as no bytes. Rows the input does not reach keep the
    // previous contents of the picture.
    size_t left = frame->data ? static_cast<size_t>(std::max(frame->size, 0)) : 0;
    const x264_image_t& image = m_picture->img;
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? m_param->i_width / 2 : m_param->i_width;
        const int h = plane ? m_param->i_height / 2 : m_param->i_height;
        for (int row = 0; row < h; ++row) {
            const size_t take = std::min(left, static_cast<size_t>(w));
            if (take)
                std::memcpy(image.plane[plane] + static_cast<size_t>(row) * image.i_stride[plane], in, take);
            in += take;
            left -= take;
        }
    }
    ++m_inputCount;
    m_picture->i_pts = m_inputCount * m_ptsIncrement;
    // Times only rise, so the previous largest is the second largest: after three frames at step 1
    // the pair is 3 and 2.
    m_secondPts = m_largestPts;
    m_largestPts = m_picture->i_pts;
    m_lastFrame = *frame;
    if (EncodeOne(m_picture.get(), frame) < 0) {
        MEDIA_LOG_ERROR("AVDECK::CVideoEncoderH264::Encode", "x264_encoder_encode: %d", m_lastResult);
        return kMediaVideoEncode;
    }
    return 0;
}

int CVideoEncoderH264::Close()
{
    // m_param is tested too, so that an Open that failed after an earlier Close still gets its
    // parameters freed.
    if (m_closing && !m_encoder && !m_param)
        return 0;
    m_closing = true;
    std::lock_guard<std::mutex> guard(m_pass);
    if (m_encoder) {
        MEDIA_TRACE("AVDECK::CVideoEncoderH264::Close");
        int flushes = 0;
        while (x264_encoder_delayed_frames(m_encoder) > 0) {
            ++flushes;
            if (EncodeOne(nullptr, &m_lastFrame) < 0)
                break;
        }
        MEDIA_LOG_INFO("AVDECK::CVideoEncoderH264::Close", "Delayed Frames Count: %d", flushes);
        // Sent after the flush, when the delayed access units have already been emitted.
        SignalCloseDts(m_largestPts, m_secondPts);
    }
    Free();
    return 0;
}

void CVideoEncoderH264::Free()
{
    // The planes come from x264_picture_alloc, and deleting the struct alone would leak them.
    if (m_pictureAllocated) {
        x264_picture_clean(m_picture.get());
        m_pictureAllocated = false;
    }
    if (m_encoder) {
        x264_encoder_close(m_encoder);
        m_encoder = nullptr;
    }
    m_param.reset();
    m_picture.reset();
    m_output.reset();
}

}  // namespace AVDECK
