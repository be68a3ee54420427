// The timer server on POSIX: one thread per server waits for the next tick's deadline on a
// condition variable against the server's clock, then runs the tick.
#pragma once

#include "media/vidora/System/TmxTimer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class TmxPosixTimer : public TmxTimerServer
{
public:
    // `clock` must outlive the server. Check Started() after construction.
    explicit TmxPosixTimer(TmxClock* clock);
    // Stops and joins the thread (after a tick in progress). Not from inside an OnTime.
    ~TmxPosixTimer() override;

    bool Started() const { return m_thread.joinable(); }
    bool StartTick(uint32_t delayMs) override;
    uint32_t GetTime() override;

private:
    void Loop();

    TmxClock* m_clock;
    std::mutex m_tickLock;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stop = false;
    int64_t m_deadlineUs = 0;
    std::thread m_thread;
};
