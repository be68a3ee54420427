#include "components/avdeck/VideoCapture.h"

#include "components/avdeck/MediaLog.h"
#include "components/avdeck/MediaProcess.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace AVDECK {

namespace {

// How long one frame copy may wait for the camera: well below the 1000 ms that Stop waits for a
// pass, so that a camera that stops delivering never holds Stop or Release up.
constexpr int kCopyTimeoutMs = 500;
// The pause after a failed copy, so that a camera that fails at once every time costs no busy loop.
constexpr int kFailurePauseMs = 10;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

// ---- frame-rate cap ------------------------------------------------------------------------------

void CFrameRateCap::Restart()
{
    m_previous = 0;
    m_lastDelivered = 0;
    m_started = false;
    m_count = 0;
}

bool CFrameRateCap::Admit(int64_t nowMs, int* durationMs)
{
    if (!m_started) {
        m_previous = nowMs;
        m_lastDelivered = nowMs;
        m_started = true;
    }
    int64_t elapsed = nowMs - m_previous;
    ++m_count;
    m_previous = nowMs;
    if (m_count >= 6) {
        m_slack += m_interval - elapsed;
        if (m_slack > m_interval - 10) {
            m_slack -= m_interval;
            return false;
        }
        elapsed = nowMs - m_lastDelivered;
    }
    m_lastDelivered = nowMs;
    *durationMs = elapsed > 0 ? static_cast<int>(std::min<int64_t>(elapsed, 1 << 30)) : 1;
    return true;
}

// ---- conversions ---------------------------------------------------------------------------------

void FlipBgrToRgb(const uint8_t* bgr, int width, int height, uint8_t* rgb)
{
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* __restrict in = bgr + static_cast<size_t>(height - 1 - y) * rowBytes;
        uint8_t* __restrict out = rgb + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
}

namespace {

// One pixel's luma and its two chroma terms (each shifted on its own, as the block's average sums
// them). R and B are the byte offsets of red and blue in a pixel.
template <int R, int B>
inline int Luma(const uint8_t* p)
{
    return (313524 * p[R] + 615514 * p[1] + 119538 * p[B]) >> 20;
}
template <int R, int B>
inline void Terms(const uint8_t* p, int luma, int& cb, int& cr)
{
    cb += ((p[B] - luma) * 589244) >> 20;
    cr += ((p[R] - luma) * 743962) >> 20;
}

// The picture whose top row starts at `top` and whose next row is `step` bytes further (negative
// for bottom-up rows) into Y, V, U planes: one pass over each pair of rows, a 2 x 2 block at a time,
// with the block's chroma summed in registers.
template <int R, int B>
void ConvertToYv12(const uint8_t* top, ptrdiff_t step, int width, int height, uint8_t* yv12)
{
    const int halfWidth = width / 2;
    uint8_t* yPlane = yv12;
    uint8_t* vPlane = yv12 + static_cast<size_t>(width) * height;
    uint8_t* uPlane = vPlane + static_cast<size_t>(halfWidth) * (height / 2);
    for (int y = 0; y + 1 < height; y += 2) {
        const uint8_t* __restrict row0 = top + step * y;
        const uint8_t* __restrict row1 = row0 + step;
        uint8_t* __restrict y0 = yPlane + static_cast<size_t>(y) * width;
        uint8_t* __restrict y1 = y0 + width;
        uint8_t* __restrict u = uPlane + static_cast<size_t>(y / 2) * halfWidth;
        uint8_t* __restrict v = vPlane + static_cast<size_t>(y / 2) * halfWidth;
        for (int j = 0; j < halfWidth; ++j) {
            const uint8_t* a = row0 + 6 * j;
            const uint8_t* b = row1 + 6 * j;
            const int l00 = Luma<R, B>(a), l01 = Luma<R, B>(a + 3);
            const int l10 = Luma<R, B>(b), l11 = Luma<R, B>(b + 3);
            y0[2 * j] = static_cast<uint8_t>(l00);
            y0[2 * j + 1] = static_cast<uint8_t>(l01);
            y1[2 * j] = static_cast<uint8_t>(l10);
            y1[2 * j + 1] = static_cast<uint8_t>(l11);
            int sumU = 0, sumV = 0;
            Terms<R, B>(a, l00, sumU, sumV);
            Terms<R, B>(a + 3, l01, sumU, sumV);
            Terms<R, B>(b, l10, sumU, sumV);
            Terms<R, B>(b + 3, l11, sumU, sumV);
            u[j] = Clamp255((sumU >> 2) + 127);
            v[j] = Clamp255((sumV >> 2) + 127);
        }
        // An odd width's last column has luma only.
        if (width % 2) {
            y0[width - 1] = static_cast<uint8_t>(Luma<R, B>(row0 + 3 * (width - 1)));
            y1[width - 1] = static_cast<uint8_t>(Luma<R, B>(row1 + 3 * (width - 1)));
        }
    }
}

}  // namespace

void ConvertRgbToYv12(const uint8_t* rgb, int width, int height, uint8_t* yv12)
{
    ConvertToYv12<0, 2>(rgb, static_cast<ptrdiff_t>(width) * 3, width, height, yv12);
}

void ConvertRawToYv12(const uint8_t* bgr, int width, int height, uint8_t* yv12)
{
    const ptrdiff_t row = static_cast<ptrdiff_t>(width) * 3;
    ConvertToYv12<2, 0>(bgr + row * (height - 1), -row, width, height, yv12);
}

// ---- capture -------------------------------------------------------------------------------------

CVideoCapture::CVideoCapture() = default;

CVideoCapture::~CVideoCapture()
{
    Release();
}

int CVideoCapture::Prepare(int device, int width, int height)
{
    MEDIA_TRACE("AVDECK::CVideoCapture::Prepare");
    const char* const function = "AVDECK::CVideoCapture::Prepare";
    if (m_state != kCreated) {
        MEDIA_LOG_INFO(function, "Has Prepared, State: %d", m_state.load());
        return 0;
    }
    m_width = width;
    m_height = height;
    m_device = device;
    m_state = kPrepared;
    if (!setupDevice(device, width, height)) {
        MEDIA_LOG_ERROR(function, "setupDevice Fail!");
        return kMediaCameraSetup;
    }
    // The camera's own size, when it chose another one, is the size of every frame.
    m_width = getWidth(device);
    m_height = getHeight(device);
    if (m_width != width || m_height != height)
        MEDIA_LOG_INFO(function, "Camera Size(%d, %d) For (%d, %d)", m_width, m_height, width, height);
    m_rgbSize = getSize(device);
    m_yuvSize = m_rgbSize / 2;
    m_rgb.reset(new (std::nothrow) uint8_t[m_rgbSize]);
    if (!m_rgb) {
        MEDIA_LOG_ERROR(function, "new m_pRgbData Fail!");
        return kMediaNoMemory;
    }
    m_rgbFlip.reset(new (std::nothrow) uint8_t[m_rgbSize]);
    if (!m_rgbFlip) {
        MEDIA_LOG_ERROR(function, "new m_pRgbFlipData Fail!");
        return kMediaNoMemory;
    }
    m_thread.reset(new (std::nothrow) talk_base::Thread);
    if (!m_thread) {
        MEDIA_LOG_ERROR(function, "new talk_base::Thread Fail!");
        return kMediaNoMemory;
    }
    m_thread->SetName("avdeck-capture", this);
    m_thread->Start();
    m_pass.reset(new (std::nothrow) talk_base::Event(true, true));
    if (!m_pass) {
        MEDIA_LOG_ERROR(function, "new talk_base::Event(true, true) Fail!");
        return kMediaNoMemory;
    }
    // The YUV buffer is made whatever the data format: the format may change while the loop runs,
    // and the loop must never meet a buffer being made.
    m_yuv.reset(new (std::nothrow) uint8_t[m_yuvSize]);
    if (!m_yuv) {
        MEDIA_LOG_ERROR(function, "new m_pYuvData Fail!");
        return kMediaNoMemory;
    }
    m_frame.reset(new (std::nothrow) CMediaFrame);
    if (!m_frame) {
        MEDIA_LOG_ERROR(function, "new m_pMediaFrame Fail!");
        return kMediaNoMemory;
    }
    m_frame->width = m_width;
    m_frame->height = m_height;
    return 0;
}

void CVideoCapture::SetMaxFrameRate(int rate)
{
    // A rate below 1 would divide by zero; the default stands in for it.
    if (rate < 1)
        rate = 15;
    m_maxFrameRate = rate;
    m_interval = 1000 / rate;
    MEDIA_LOG_INFO("AVDECK::CVideoCapture::SetMaxFrameRate", "MaxFrameRate: %d", rate);
}

void CVideoCapture::SetDataFormat(int format)
{
    m_dataFormat = format;
}

void CVideoCapture::Start()
{
    MEDIA_TRACE("AVDECK::CVideoCapture::Start");
    if (m_state == kStarted || !m_thread || !m_frame)
        return;
    m_state = kStarted;
    // The flag is set here, not when the message is served: a Stop that comes before the loop has
    // begun then ends it before its first pass.
    m_running = true;
    m_thread->Post(this, 0);
}

void CVideoCapture::Stop()
{
    MEDIA_TRACE("AVDECK::CVideoCapture::Stop");
    if (m_state == kStopped)
        return;
    m_running = false;
    if (m_pass)
        m_pass->Wait(1000);
    m_state = kStopped;
}

void CVideoCapture::Release()
{
    if (m_thread)
        m_thread->Clear(this);
    m_running = false;
    if (m_thread) {
        m_thread->Stop();
        m_thread.reset();
    }
    m_pass.reset();
    stopDevice(m_device);
    m_rgb.reset();
    m_rgbFlip.reset();
    m_yuv.reset();
    m_frame.reset();
}

bool CVideoCapture::showSettingsWindow(int index)
{
    MEDIA_LOG_INFO("AVDECK::CVideoCapture::showSettingsWindow", "No Settings Window For Camera %d", index);
    return capture::VideoInput::showSettingsWindow(index);
}

void CVideoCapture::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id != 0)
        return;
    CaptureLoop();
}

void CVideoCapture::CaptureLoop()
{
    m_cap.Restart();
    int failures = 0;
    while (m_running) {
        m_pass->Reset();
        if (!getPixels(m_device, m_rgb.get(), static_cast<size_t>(m_rgbSize), kCopyTimeoutMs)) {
            // One line for a run of failures, not one per copy.
            if (failures++ == 0)
                MEDIA_LOG_ERROR("AVDECK::CVideoCapture::OnMessage", "getPixels Fail");
            m_pass->Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(kFailurePauseMs));
            continue;
        }
        if (failures > 1)
            MEDIA_LOG_INFO("AVDECK::CVideoCapture::OnMessage", "getPixels Fail: %d times", failures);
        failures = 0;
        int duration = 1;
        m_cap.SetInterval(m_interval);
        if (!m_cap.Admit(NowMs(), &duration))
            continue;
        CMediaFrame* frame = m_frame.get();
        frame->duration = duration;
        frame->nals = nullptr;
        frame->encodedSize = 0;
        frame->picture = nullptr;
        frame->data = m_rgb.get();
        frame->size = m_rgbSize;
        SignalRawFrame(frame);
        // YUV frames come straight from the raw rows (the same bytes as flipping first).
        if (m_dataFormat == kYuvFrames) {
            ConvertRawToYv12(m_rgb.get(), m_width, m_height, m_yuv.get());
            frame->data = m_yuv.get();
            frame->size = m_yuvSize;
        } else {
            FlipBgrToRgb(m_rgb.get(), m_width, m_height, m_rgbFlip.get());
            frame->data = m_rgbFlip.get();
            frame->size = m_rgbSize;
        }
        SignalFrame(frame);
        m_pass->Set();
    }
    // A dropped frame leaves the event reset: the loop's end sets it, so Stop does not wait in vain.
    m_pass->Set();
}

// ---- camera manager ------------------------------------------------------------------------------

namespace {

struct CameraEntry
{
    int count = 0;
    CVideoCapture* capture = nullptr;
};

struct Cameras
{
    std::mutex lock;
    std::map<int, CameraEntry> entries;
    int createError = 0;
};

Cameras& TheCameras()
{
    static Cameras cameras;
    return cameras;
}

}  // namespace

CVideoCapture* CCameraManager::GetInstance(int device, int width, int height)
{
    Cameras& cameras = TheCameras();
    std::lock_guard<std::mutex> guard(cameras.lock);
    const auto it = cameras.entries.find(device);
    if (it != cameras.entries.end()) {
        ++it->second.count;
        return it->second.capture;
    }
    CVideoCapture* capture = CreatCameraInstance(device, width, height);
    if (!capture)
        return nullptr;
    cameras.entries[device] = {1, capture};
    return capture;
}

CVideoCapture* CCameraManager::CreatCameraInstance(int device, int width, int height)
{
    CVideoCapture* capture = new (std::nothrow) CVideoCapture;
    if (!capture) {
        TheCameras().createError = kMediaNoMemory;
        return nullptr;
    }
    const int rc = capture->Prepare(device, width, height);
    if (rc != 0) {
        MEDIA_LOG_ERROR("AVDECK::CCameraManager::CreatCameraInstance", "pVideoCapture->Prepare: %d", rc);
        delete capture;
        TheCameras().createError = rc;
        return nullptr;
    }
    return capture;
}

void CCameraManager::Destory(int device)
{
    Cameras& cameras = TheCameras();
    std::lock_guard<std::mutex> guard(cameras.lock);
    const auto it = cameras.entries.find(device);
    if (it == cameras.entries.end())
        return;
    if (--it->second.count > 0)
        return;
    CVideoCapture* capture = it->second.capture;
    cameras.entries.erase(it);
    capture->Release();
    delete capture;
}

int CCameraManager::GetCreateError()
{
    Cameras& cameras = TheCameras();
    std::lock_guard<std::mutex> guard(cameras.lock);
    return cameras.createError;
}

}  // namespace AVDECK
