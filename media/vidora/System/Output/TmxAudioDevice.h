// The audio output devices of the play engine. A renderer writes PCM into a TmxAudioDevice; the
// device keeps the bytes in a pending list of 16 blocks of 50 ms and hands whole blocks, at most a
// few at a time, to an output (TmxAudioSink) that plays them on a thread of the device's own. A
// block's completion refills the output; when nothing is left the device goes idle (underrun) and
// the next Write that leaves a full block pending starts it again. A writer that runs ahead is
// throttled by Write failing while the pending list is full. At the end of the sound Drain hands
// the output the last, shorter block as well, which would otherwise wait for bytes that never come.
//
// States: closed -> Open -> idle (1) -> first full block written -> started (2) -> first
// completion -> playing (3) -> underrun -> idle; Close from any state -> closed.
//
// Threads: Write, SetVolume, SetSpectrum and GetSpectrum come from the renderer's thread (the
// engine's timer thread), Open and Close from the engine's worker; completions come from the
// device's output thread. One lock guards the pending list, the counters, the state and the copy of
// the last block.
#pragma once

#include "media/vidora/Interface/TmxRecords.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TmxClock;
class TmxAudioProcess;

// Where a device's blocks go. Play blocks until the block has been taken at the pace of its
// output; Abort (any thread) makes a blocked and every later Play return false at once.
class TmxAudioSink
{
public:
    virtual ~TmxAudioSink();
    // Prepares for blocks of `format`; false when the output cannot play it.
    virtual bool Open(const TmxAudioFormat& format) = 0;
    virtual bool Play(const uint8_t* data, int length) = 0;
    // Software volume 0..100 applied to 16-bit samples before they are played. Set from the
    // renderer's thread while the output thread plays, so it is read and written atomically.
    virtual void SetVolume(int volume) { m_volume.store(volume, std::memory_order_relaxed); }
    virtual void Abort() = 0;

protected:
    // Scales 16-bit samples by the volume in place.
    void ApplyVolume(uint8_t* data, int length) const;
    std::atomic<int> m_volume{100};
};

// A sink that takes blocks at the pace of `clock` (one block per its duration), keeping each block
// in `received` when `keep` is set, or writing them to `path` when it is not empty. With the
// process's steady clock and no path it is the real-time null device.
class TmxClockedAudioSink : public TmxAudioSink
{
public:
    TmxClockedAudioSink(TmxClock* clock, const char* path = nullptr);
    ~TmxClockedAudioSink() override;
    bool Open(const TmxAudioFormat& format) override;
    bool Play(const uint8_t* data, int length) override;
    void Abort() override;
    int64_t BytesPlayed() const;

private:
    TmxClock* m_clock;
    std::vector<char> m_path;
    std::FILE* m_file = nullptr;
    int64_t m_bytesPerSecond = 0;
    int64_t m_startUs = -1;
    int64_t m_played = 0;
    bool m_aborted = false;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
};

class TmxAudioDevice
{
public:
    virtual ~TmxAudioDevice();
    virtual bool Open(const TmxAudioFormat& format) = 0;
    virtual bool Close() = 0;
    virtual bool Write(const uint8_t* data, int length) = 0;
    // The renderer's Pause: nothing to do for these devices.
    virtual bool Pause() { return true; }
    virtual bool SetVolume(int volume) = 0;
    // Output delay in ms handed out once, then cleared (0 for these devices).
    virtual int GetDelay();
    // The levels of the last block played with the spectrum on (2 x bands values).
    virtual bool GetSpectrum(int32_t** levels);
    // `setup` points to {mode, band count}.
    virtual bool SetSpectrum(int on, const int32_t* setup);
    // The delay the video is held back by (0 for these devices).
    virtual int GetOutputDelay() { return 0; }
    // Starts playing what is written but not yet handed to the output, a last part shorter than a
    // block included; true once everything written has been played (or the device is closed).
    virtual bool Drain() { return true; }

protected:
    int32_t m_delay = 0;
};

class TmxPosixAudioDevice : public TmxAudioDevice
{
public:
    enum State { kIdle = 1, kStarted = 2, kPlaying = 3 };
    static constexpr int kBlockMs = 50;
    static constexpr int kPendingBlocks = 16;
    static constexpr int kBlockCopy = 8192;

    // The device plays into `sink`, which it owns.
    explicit TmxPosixAudioDevice(std::unique_ptr<TmxAudioSink> sink);
    ~TmxPosixAudioDevice() override;

    // Fails when the format tag is not PCM (518), a value is not positive, or the device is open.
    bool Open(const TmxAudioFormat& format) override;
    bool Close() override;
    // False ("Audio Render dose not Init") when not open, or when the bytes do not fit the pending
    // list; true when they were taken.
    bool Write(const uint8_t* data, int length) override;
    // False above 100.
    bool SetVolume(int volume) override;
    bool GetSpectrum(int32_t** levels) override;
    bool SetSpectrum(int on, const int32_t* setup) override;
    bool Drain() override;

    int BlockBytes() const { return m_blockBytes; }
    int State() const;
    int Queued() const;
    int PendingBytes() const;
    int Volume() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_volume;
    }
    TmxAudioSink* Sink() const { return m_sink.get(); }

private:
    // Hands one block from the pending list to the output; `partial` lets a last block shorter
    // than blockBytes go as well.
    bool SubmitLocked(bool partial = false);
    void Run();

    std::unique_ptr<TmxAudioSink> m_sink;
    mutable std::mutex m_lock;
    std::condition_variable m_work;
    std::thread m_thread;
    bool m_open = false;
    bool m_stopping = false;
    int m_channels = 0;
    int m_blockBytes = 0;
    int m_state = kIdle;
    int m_queued = 0;
    int m_volume = 100;
    std::deque<uint8_t> m_pending;
    std::deque<std::vector<uint8_t>> m_system;  // blocks handed to the output, oldest first
    uint8_t m_lastBlock[kBlockCopy] = {};
    int16_t m_workBlock[kBlockCopy / 2] = {};
    std::unique_ptr<TmxAudioProcess> m_process;
    int m_spectrumOn = 0;
    int m_spectrumMode = 0;
    int m_spectrumBands = 0;
    std::vector<int32_t> m_levels;
};

// The shipped device: PortAudio (through the program's audio layer, MIREL_AUDIO_DEVICE) for
// 8000 Hz mono 16-bit sound; when the layer has no output device, the open fails or the format is
// one it cannot play, the real-time null device (logged), so that playback keeps its clock.
TmxAudioDevice* TmxCreateAudioDevice();
