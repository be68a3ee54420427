// The camera preview: the raw frames of one capture drawn into a window of the main program, a
// report when the first frame has been drawn (status 4), and an armed snapshot of a chosen frame
// written as a BMP file. The window is an int handle looked up in platform/videowindow; each frame
// is drawn at its own size at the window's top left.
//
// CVideoPreview states: created -- Start (connected to the capture's SignalRawFrame, running) --
// Stop (running cleared; a draw in progress finishes first, none follows) -- destroyed (the
// connection ends). Start, Stop and SnapShoot run on the command thread, frames arrive on the
// capture thread, where the status and snapshot signals are emitted (never while the preview holds
// its own lock, so a receiver may call back into it).
//
// Start answers 0, 1001 (no capture), 1552 (no window handle) or 1550 (no window has the handle);
// SnapShoot 0 or 1570 (not a ".bmp" path).
#pragma once

#include "components/avdeck/VideoCapture.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace AVDECK {

class CVideoPreview : public sigslot::has_slots
{
public:
    enum { kStatusFirstFrame = 4 };

    CVideoPreview() = default;
    ~CVideoPreview() override;

    int Start(CVideoCapture* camera, int window, int width, int height);
    void Stop();
    // Arms a snapshot of the frame `frames` frames after the last one drawn (the first frame when
    // none has been drawn yet); a later call replaces an armed one.
    int SnapShoot(int frames, const std::string& path);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Status 4: the first frame was drawn.
    sigslot::locked_signal1<int> SignalStatus;
    // (the BMP writer's result, the path).
    sigslot::locked_signal2<int, const std::string&> SignalSnapShoot;

private:
    void OnRawFrame(CMediaFrame* frame);
    void Draw(const CMediaFrame& frame);

    std::mutex m_lock;  // the fields below; held across a draw
    int m_width = 0;
    int m_height = 0;
    int m_window = 0;
    bool m_running = false;
    bool m_firstFrameSeen = false;
    int m_snapTarget = 0;
    int m_framesDrawn = 0;
    bool m_snapArmed = false;
    std::string m_snapPath;
    std::vector<uint8_t> m_pixels;  // the frame as the window takes it: 4 bytes a pixel, top down
};

}  // namespace AVDECK
