// The local-file sources. TmxFileProtocol hands a file to its owner in chunks of at most 10240
// bytes, one chunk per 20 ms of its timer while the owner takes them, and asks again every second
// while the owner does not. TmxTwiceFileProtocol (AAC files) first hands the whole file over in
// one unpaced burst of 50000-byte blocks, then delivers it again from the start through the
// paced path. TmxVFileProtocol reads a file that another writer is still filling up to a size
// given in advance: while the file is shorter, it polls every 2000 ms instead of ending.
//
// States: closed -> Open (200) -> running -> Pause (800 at the next tick; timer idle) -> Resume
// (900) -> running; running -> at end (300; timer idle); Seek from running, paused or at end is
// handled at the next tick (700); Close from any state (0). A read error (500) leaves the timer
// idle until Seek, Resume or Close. Open, Seek, Pause, Resume, Close and SetBitrate come from the
// engine's worker; OnTime runs on the timer thread; the calls only set flags (atomics) and arm the
// timer, and the tick acts on them.
#pragma once

#include "media/vidora/Protocol/File/TmxProtocol.h"

#include <atomic>
#include <cstdint>

class TmxFile;
class TmxTimer;

class TmxFileProtocol : public TmxProtocol, public TmxNotify
{
public:
    static constexpr int kBufferSize = 15360;
    static constexpr int kChunkBytes = 10240;
    static constexpr uint32_t kPaceMs = 20;
    static constexpr uint32_t kRetryMs = 1000;
    static constexpr uint32_t kGrowPollMs = 2000;

    // `path` is the local path (the URL text after "//"); `declaredSize` is 0 for a plain file.
    TmxFileProtocol(TmxNotify* owner, const char* path, int32_t declaredSize = 0);
    ~TmxFileProtocol() override;

    bool Open() override;
    bool Seek(int32_t position) override;
    bool Pause() override;
    bool Resume() override;
    bool Close() override;
    bool SetBitrate(uint32_t bitsPerSecond) override;
    int OnTime() override;

    int32_t Rate() const { return m_rate; }
    int32_t DeclaredSize() const { return m_declaredSize; }

protected:
    bool Ready() const { return m_file && m_timer; }
    bool Opened() const { return m_opened; }
    void Report(int code) { m_owner->OnProtocolEvent(code); }

    TmxFile* m_file;
    TmxTimer* m_timer = nullptr;
    int32_t m_rate = 10240;  // bytes per second

private:
    uint8_t* m_buffer;
    uint8_t* m_readPointer;
    int32_t m_available = -1;
    char m_mode[32] = "default";
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_seekPending{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_resumePending{false};
    std::atomic<bool> m_atEnd{false};
    std::atomic<bool> m_idle{true};  // no expiry pending: the next request arms the timer
    std::atomic<int32_t> m_seekTarget{-1};
    int32_t m_lastRead = -1;
    int32_t m_declaredSize;
};

class TmxTwiceFileProtocol : public TmxFileProtocol
{
public:
    static constexpr int kBurstBlock = 50000;

    TmxTwiceFileProtocol(TmxNotify* owner, const char* path);
    bool Open() override;
    bool Close() override;
    int OnTime() override;

private:
    std::atomic<bool> m_firstPass{true};
};

class TmxVFileProtocol : public TmxFileProtocol
{
public:
    TmxVFileProtocol(TmxNotify* owner, const char* path, int32_t declaredSize)
        : TmxFileProtocol(owner, path, declaredSize)
    {
    }
};
