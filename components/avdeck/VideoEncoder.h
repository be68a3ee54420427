// The H.264 encoder of a video recording: the capture's YV12 frames into baseline H.264 at a
// constant quantiser through libx264, each NAL unit with a 4-byte big-endian length in front (the
// MP4 sample form). Its output leaves on signals: the effective parameters and the stream headers
// (SPS, PPS, SEI) once in Open, one access unit per encoded frame on the frame record it came
// with, and in Close the two largest presentation times handed in (the container fixes the last
// sample's duration from them).
//
// Open and Close run on the command thread, Encode on the capture thread. Close first makes later
// Encode calls return at once, then waits for the one in progress, so the library is never flushed
// or closed under a running encode. Open answers 0, 1003 (no memory), 1531 (the library refused the
// parameters) or -1 (no stream headers); Encode 0, 1001 (no frame) or 1532 (the library failed).
#pragma once

#include "components/avdeck/VideoCapture.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

typedef struct x264_t x264_t;
typedef struct x264_param_t x264_param_t;

namespace AVDECK {

class CVideoEncoder
{
public:
    // width x height is the size of the frames that will be encoded (the capture's own size).
    CVideoEncoder(int width, int height, int qp, int frameRate)
        : m_width(width), m_height(height), m_qp(qp), m_frameRate(frameRate)
    {
    }
    virtual ~CVideoEncoder() = default;
    virtual int Open() = 0;
    virtual int Encode(CMediaFrame* frame) = 0;
    virtual int Close() = 0;

    sigslot::locked_signal1<const x264_nal_t*> SignalFileHeader;
    sigslot::locked_signal1<const x264_param_t*> SignalOpenParams;
    // (largest, second largest presentation time)
    sigslot::locked_signal2<int64_t, int64_t> SignalCloseDts;
    sigslot::locked_signal1<CMediaFrame*> SignalMediaFrame;

protected:
    int m_width;
    int m_height;
    int m_qp;
    int m_frameRate;
};

class CVideoEncoderH264 : public CVideoEncoder
{
public:
    CVideoEncoderH264(int width, int height, int qp, int frameRate);
    ~CVideoEncoderH264() override;
    int Open() override;
    int Encode(CMediaFrame* frame) override;
    int Close() override;

    // The presentation-time step of the effective parameters (1 at a time base of 1 / frame rate).
    int64_t PtsIncrement() const { return m_ptsIncrement; }

private:
    // Emits what the library gives back for one call (an access unit, if any) on `frame`.
    int EncodeOne(x264_picture_t* input, CMediaFrame* frame);
    void Free();

    std::mutex m_pass;
    x264_t* m_encoder = nullptr;
    std::unique_ptr<x264_param_t> m_param;
    std::unique_ptr<x264_picture_t> m_picture;
    std::unique_ptr<x264_picture_t> m_output;
    bool m_pictureAllocated = false;
    std::atomic<bool> m_closing{false};
    int m_lastResult = 0;
    int m_outputCount = 0;
    int64_t m_lastDts = 0;
    int64_t m_largestPts = 0;
    int64_t m_secondPts = 0;
    int64_t m_ptsIncrement = 1;
    int64_t m_inputCount = 0;
    // A copy of the last frame record handed in: the frames held by the library come out in Close
    // on it, when the capture's own record may be in use again.
    CMediaFrame m_lastFrame;
};

}  // namespace AVDECK
