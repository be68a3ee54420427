// The players. Every file is played through one player object seen as a CMediaPlayer, which holds
// the file path, the volume and the worker thread and reports through three signals, fired on the
// player's own threads:
//   CAudioPlayer  raw PCM (and AMR-NB) files decoded on its worker thread and written to the default
//                 audio output of platform/audiodev (blocking writes);
//   CVideoPlayer  every other file through the play engine's player object (libvidora.so), drawing
//                 into the window given to it; progress every 250 ms on its worker thread.
//
// Call order (the session controller's): construct; SetWindow (video player); SetVolume; connect;
// SetDateSource; Prepare; Start; then Pause, Start again (resume) and Seek as commanded; Stop,
// Release, destroy. Stop and Release accept a player that was never prepared.
//
// A playback reports its end once: a completion (with one last progress of played = total first)
// or a failure through SignalPlayStatus; nothing is reported after either.
//
// Media type in the reports: 1 audio only, 2 video. Results of the operations: 0 done, 1000 an
// audio-output or play-engine call failed, 1001 Start without a prepared engine, 1003 no memory,
// 1502 the file cannot be opened, 1515 the audio layer cannot start, 1516 the audio stream cannot be
// opened, 1530 unsupported file format, 1540 the engine's player cannot be made, 1541 the engine
// refused the URL, a pause or a seek.
#pragma once

#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct TmxMediaPlayer;

namespace audiodev {
class AudioStream;
class StreamBackend;
}  // namespace audiodev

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

class CAudioDecoder;

class CAudioPlayer : public CMediaPlayer, public talk_base::MessageHandler
{
public:
    enum Format { kFormatPcm = 0, kFormatAmr = 1 };

    CAudioPlayer() = default;
    ~CAudioPlayer() override;

    // The extension chooses the format: ".pcm" PCM, ".amr" AMR-NB; any other keeps the format.
    void SetDateSource(const std::string& path) override;
    int GetMediaTotalTime() override { return 0; }
    int Prepare() override;
    int Release() override;
    // Starts the decode on the worker thread; a second Start (a resume) changes nothing.
    int Start() override;
    int Stop() override;
    // Nothing to pause or seek in a raw stream.
    int Pause() override { return 0; }
    int Seek(uint32_t) override { return 0; }

    void OnMessage(talk_base::Message* msg) override;
    int Format() const { return m_format; }

private:
    enum { kMsgDecode = 2 };
    void OnDecodeResult(const int16_t* samples, int count);
    void OnDecodeComplete();

    int m_format = kFormatPcm;
    bool m_started = false;
    std::unique_ptr<CAudioDecoder> m_decoder;
    std::unique_ptr<audiodev::StreamBackend> m_backend;
    std::unique_ptr<audiodev::AudioStream> m_stream;
};

class CVideoPlayer : public CMediaPlayer, public talk_base::MessageHandler
{
public:
    enum ProgressState { kIdle = 0, kPlaying = 3, kCompleted = 7 };

    CVideoPlayer() = default;
    ~CVideoPlayer() override;

    // The URL is "file://" followed by the path, unchanged.
    void SetDateSource(const std::string& path) override;
    void SetWindow(int window, int x, int y, int width, int height) override;
    void SetVolume(int volume) override;
    int GetMediaTotalTime() override;
    int Prepare() override;
    int Release() override;
    int Start() override;
    int Stop() override;
    int Pause() override;
    int Seek(uint32_t ms) override;

    void OnMessage(talk_base::Message* msg) override;

    const std::string& Url() const { return m_url; }
    // 2 with a window, 1 (audio only) without.
    int Type() const { return m_window != 0 ? 2 : 1; }

    // The play engine's reports (its threads): user codes of the player object interface.
    static int TmxEventFuncImp(int code, void* user);

private:
    enum { kMsgProgress = 3, kMsgComplete = 7 };
    void UpdateConfig();
    void OnBuffFinish();
    void OnEngineCode(int code);
    // Posts the progress message unless a chain already runs.
    void StartProgressChain();
    // Reports a failure once, unless the playback already ended.
    void ReportFailure(int status);

    std::atomic<TmxMediaPlayer*> m_engine{nullptr};
    int m_window = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 320;
    int m_height = 240;
    std::atomic<int> m_progressState{kIdle};
    std::atomic<bool> m_chainRunning{false};
    std::atomic<bool> m_ended{false};
    std::string m_url;
    std::mutex m_configLock;  // the configuration record, written by the command and engine threads
};

}  // namespace AVDECK
