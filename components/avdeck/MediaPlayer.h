// The common base of the component's players: every file is played through one player object seen
// as a CMediaPlayer (the raw-PCM and AMR player and the play-engine player derive from it). It holds
// the file path, the volume and the worker thread, and reports through three signals, which fire on
// the player's own threads.
//
// Media type in the reports: 1 audio only, 2 video. Results of the operations: 0 done, 1000 an
// audio-output or play-engine call failed, 1001 Start without a prepared engine, 1003 no memory,
// 1502 the file cannot be opened, 1515 the audio layer cannot start, 1516 the audio stream cannot be
// opened, 1530 unsupported file format, 1540 the engine's player cannot be made, 1541 the engine
// refused the URL, a pause or a seek.
#pragma once

#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Thread.h"

#include <cstdint>
#include <memory>
#include <string>

namespace AVDECK {

class CMediaPlayer : public sigslot::has_slots
{
public:
    CMediaPlayer() = default;
    ~CMediaPlayer() override;

    virtual void SetDateSource(const std::string& path);
    // The window to draw into; the base draws nothing.
    virtual void SetWindow(int window, int x, int y, int width, int height);
    virtual int GetMediaTotalTime() = 0;
    virtual void SetVolume(int volume);
    virtual int Prepare() = 0;
    virtual int Release() = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Pause() = 0;
    virtual int Seek(uint32_t ms) = 0;

    const std::string& Path() const { return m_path; }
    int Volume() const { return m_volume; }

    // (path, media type): playback finished.
    sigslot::locked_signal2<const std::string&, int> SignalPlayComplete;
    // (path, played ms, total ms, media type).
    sigslot::locked_signal4<const std::string&, int, int, int> SignalPlayProgress;
    // (path, status code, media type): a failure reported by the play engine.
    sigslot::locked_signal3<const std::string&, int, int> SignalPlayStatus;

protected:
    std::string m_path;
    int m_volume = 0;
    std::unique_ptr<talk_base::Thread> m_thread;
};

}  // namespace AVDECK
