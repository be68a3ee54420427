/*
 * Takes each raw camera frame through up to three stages: it is counted under the lock, any status
 * or snapshot due is reported with the lock released, and it is then converted and drawn under the
 * lock again. Start connects the frame handler last, once the window and the running flag are
 * stored. Stop ends drawing through that flag alone and leaves the connection in place. The frame
 * count and the first-frame flag survive Stop, so a restarted preview goes on counting and does
 * not report a first frame twice.
 */
#include "components/avdeck/VideoPreview.h"

#include "components/avdeck/MediaFileContainer.h"
#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/WriteBmp.h"
#include "platform/videowindow/VideoWindow.h"

#include <new>

namespace AVDECK {

CVideoPreview::~CVideoPreview()
{
    // Ends the camera connection before the members go: a frame in progress finishes first.
    disconnect_all();
}

int CVideoPreview::Start(CVideoCapture* camera, int window, int width, int height)
{
    MEDIA_TRACE("AVDECK::CVideoPreview::Start");
    const char* const function = "AVDECK::CVideoPreview::Start";
    if (!camera) {
        MEDIA_LOG_ERROR(function, "pVideoCapture is NULL!");
        return kMediaNoInput;
    }
    if (!window) {
        MEDIA_LOG_ERROR(function, "HWND error!");
        return kMediaPreviewNoWindow;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_width = width;
        m_height = height;
    }
    // The size is already stored here, so a failure keeps the new width and height but leaves the
    // window, the running flag and the connection as they were.
    if (!videowindow::IsWindow(window)) {
        MEDIA_LOG_ERROR(function, "GetDC Fail!");
        return kMediaPreviewWindow;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_window = window;
        m_running = true;
    }
    camera->SignalRawFrame.connect(this, &CVideoPreview::OnRawFrame);
    return 0;
}

void CVideoPreview::Stop()
{
    MEDIA_TRACE("AVDECK::CVideoPreview::Stop");
    // Taking the lock waits for a draw in progress; frames after it see running cleared.
    std::lock_guard<std::mutex> guard(m_lock);
    m_running = false;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

int CVideoPreview::SnapShoot(int frames, const std::string& path)
{
    if (PathExtension(path) != ".bmp") {
        MEDIA_LOG_ERROR("AVDECK::CVideoPreview::SnapShoot", "Not bmp File: %s", path.c_str());
        return kMediaSnapshotType;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Counted from the frames accepted so far: after 10 of them, a request for 3 sets the target
    // to 13.
    m_snapTarget = m_framesDrawn + frames;
    m_snapPath = path;
    m_snapArmed = true;
    return 0;
}

void CVideoPreview::OnRawFrame(CMediaFrame* frame)
{
    if (!frame || !frame->data || frame->width <= 0 || frame->height <= 0)
        return;
    // A frame whose bytes do not cover its own size is neither drawn nor written.
    const int64_t bytes = static_cast<int64_t>(frame->width) * frame->height * 3;
    if (frame->size < bytes)
        return;
    bool first = false;
    bool snapshot = false;
    std::string snapPath;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running)
            return;
        first = !m_firstFrameSeen;
        ++m_framesDrawn;
        m_firstFrameSeen = true;
        // An armed snapshot is taken at count 1 whatever its target. Disarming under the same lock
        // makes one request yield one file.
        if (m_snapArmed && (m_framesDrawn == 1 || m_framesDrawn == m_snapTarget)) {
            snapshot = true;
            snapPath = m_snapPath;
            m_snapArmed = false;
        }
    }
    if (first)
        SignalStatus(kStatusFirstFrame);
    if (snapshot) {
        const int rc = WriteBmp(frame->data, frame->width, frame->height, snapPath);
        SignalSnapShoot(rc, snapPath);
    }
    // The lock was free during the signals, so Stop may have run meanwhile, even from a receiver;
    // the flag is tested again before the window and pixel buffer are used.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running)
        Draw(*frame);
}

void CVideoPreview::Draw(const CMediaFrame& frame)
{
    // Bottom-up rows of three bytes into top-down rows of four, as the window takes them.
    const int width = frame.width;
    const int height = frame.height;
    const size_t need = static_cast<size_t>(width) * height * 4;
    // The buffer is reused while the byte count stays the same. The fourth byte of each pixel
    // keeps the zero set here, as the loop writes three.
    if (m_pixels.size() != need)
        m_pixels.assign(need, 0);
    const size_t inRow = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // For a 4 x 3 frame, output row 0 reads from byte 24 and output row 2 from byte 0.
        const uint8_t* __restrict in = frame.data + static_cast<size_t>(height - 1 - y) * inRow;
        uint8_t* __restrict out = m_pixels.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
        }
    }
    videowindow::Draw(m_window, videowindow::Frame{m_pixels.data(), width, height, width * 4}, 0, 0);
}

}  // namespace AVDECK
