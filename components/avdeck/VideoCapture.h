// The camera of a preview or a recording. CVideoCapture opens one camera of the capture layer
// (platform/capture/VideoInput.h) at a size, runs a capture loop on a thread of its own, holds the
// frame rate down to a maximum, and hands every frame out twice: raw (bottom-up BGR, for the
// preview and snapshots) on SignalRawFrame and converted (YV12 for the H.264 encoder, or top-down
// RGB) on SignalFrame. CCameraManager shares one capture per camera by reference count.
//
// CVideoCapture states and transitions (Prepare, Start, Stop and Release on the command thread):
//   created (0)  -- Prepare: camera open, buffers and the capture thread made -> prepared (1)
//   prepared (1) -- Start: the loop runs on the capture thread (message 0)   -> started (2)
//   started (2)  -- Stop: the loop ends after the pass in progress            -> stopped (3)
//   stopped (3)  -- Start again, or Release: thread joined, camera closed, buffers freed.
//
// The size of every frame is the size the camera actually gives (Width, Height), which may differ
// from the one asked for (a shared camera keeps its first user's size; a camera may choose its
// own); users of the frames take their sizes from the frames or from the capture, never from what
// they asked for.
#pragma once

#include "platform/capture/VideoInput.h"
#include "platform/talkbase/Event.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>

typedef struct x264_nal_t x264_nal_t;
typedef struct x264_picture_t x264_picture_t;

namespace AVDECK {

// One frame of a capture: the capture fills data, size, duration, width and height, the H.264
// encoder the rest. One record per capture, reused for every frame; receivers copy what they keep.
struct CMediaFrame
{
    uint8_t* data = nullptr;
    int size = 0;
    x264_nal_t* nals = nullptr;
    int encodedSize = 0;
    x264_picture_t* picture = nullptr;
    int duration = 0;  // milliseconds since the previously delivered frame, at least 1
    int width = 0;
    int height = 0;
};

// The frame-rate cap of the capture loop. From the sixth frame of a run on, the time saved
// against the frame interval (the slack) decides: a frame that would run ahead by more than the
// interval less 10 ms is dropped. The slack carries over from run to run.
class CFrameRateCap
{
public:
    void SetInterval(int intervalMs) { m_interval = intervalMs; }
    // A new run of the loop: the frame times and the count start again.
    void Restart();
    // The frame seen at `nowMs`: true when it is delivered, with its duration in *durationMs.
    bool Admit(int64_t nowMs, int* durationMs);

private:
    int m_interval = 40;
    int64_t m_slack = 0;
    int64_t m_previous = 0;
    int64_t m_lastDelivered = 0;
    bool m_started = false;
    int m_count = 0;
};

// Bottom-up BGR rows into top-down RGB rows (rows reversed, red and blue exchanged).
void FlipBgrToRgb(const uint8_t* bgr, int width, int height, uint8_t* rgb);
// Top-down RGB into planar 4:2:0 in the order Y, V, U (width x height x 3 / 2 bytes), in 20-bit
// fixed point with the chroma offset 127. Width and height even.
void ConvertRgbToYv12(const uint8_t* rgb, int width, int height, uint8_t* yv12);
// A raw frame (bottom-up BGR) into the same bytes as FlipBgrToRgb then ConvertRgbToYv12.
void ConvertRawToYv12(const uint8_t* bgr, int width, int height, uint8_t* yv12);

class CVideoCapture : public capture::VideoInput, public talk_base::MessageHandler
{
public:
    enum State { kCreated = 0, kPrepared = 1, kStarted = 2, kStopped = 3 };
    enum DataFormat { kYuvFrames = 0, kRgbFrames = 1 };

    CVideoCapture();
    ~CVideoCapture() override;

    // 0, 1522 (the camera cannot be set up at a usable size), 1003 (no memory).
    int Prepare(int device, int width, int height);
    // Frames a second; below 1 counts as 15.
    void SetMaxFrameRate(int rate);
    void SetDataFormat(int format);
    void Start();
    void Stop();
    void Release();
    void OnMessage(talk_base::Message* msg) override;
    // No camera has a settings window on this system: the request is logged and nothing opens.
    bool showSettingsWindow(int index) override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Device() const { return m_device; }
    int GetState() const { return m_state; }

    // Both emitted on the capture thread.
    sigslot::locked_signal1<CMediaFrame*> SignalRawFrame;
    sigslot::locked_signal1<CMediaFrame*> SignalFrame;

private:
    void CaptureLoop();

    int m_device = 0;
    std::atomic<int> m_dataFormat{kYuvFrames};
    std::unique_ptr<uint8_t[]> m_rgb;
    std::unique_ptr<uint8_t[]> m_rgbFlip;
    std::unique_ptr<uint8_t[]> m_yuv;
    int m_rgbSize = 0;
    int m_yuvSize = 0;
    int m_width = 0;
    int m_height = 0;
    std::atomic<int> m_maxFrameRate{15};
    std::atomic<int> m_interval{40};
    std::unique_ptr<CMediaFrame> m_frame;
    std::atomic<bool> m_running{false};
    std::unique_ptr<talk_base::Thread> m_thread;
    std::unique_ptr<talk_base::Event> m_pass;
    CFrameRateCap m_cap;
    std::atomic<int> m_state{kCreated};
};

class CCameraManager
{
public:
    // The capture of `device`: the one already open (its count raised; it keeps its own size) or a
    // new one prepared at width x height; null when none can be made (GetCreateError says why).
    static CVideoCapture* GetInstance(int device, int width, int height);
    static CVideoCapture* CreatCameraInstance(int device, int width, int height);
    // Lowers the count of `device`; at 0 the capture is released and deleted.
    static void Destory(int device);
    static int GetCreateError();
};

}  // namespace AVDECK
