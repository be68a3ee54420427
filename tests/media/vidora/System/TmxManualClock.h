// Test clocks for the play engine. TmxManualClock moves only when told to, and wakes every timer
// thread that waits on it when it moves. TmxManualTimerServer runs its ticks on the calling thread
// when the test advances it, so tracks, sources and time-outs are tested without sleeping.
#pragma once

#include "media/vidora/System/TmxTimer.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

class TmxManualClock : public TmxClock
{
public:
    explicit TmxManualClock(uint32_t startMs = 1000000);
    uint32_t NowMs() const override;
    int64_t NowUs() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineUs) override;
    void AddWaiter(std::mutex* lock, std::condition_variable* cv) override;
    void RemoveWaiter(std::mutex* lock, std::condition_variable* cv) override;

    // Moves the clock forward and wakes the waiters.
    void AdvanceMs(uint32_t ms);

private:
    std::atomic<int64_t> m_nowUs;
    std::mutex m_waitersLock;
    std::vector<std::pair<std::mutex*, std::condition_variable*>> m_waiters;
};

// A timer server without a thread: AdvanceMs moves its clock and runs, in order, every tick that
// comes due on the way.
class TmxManualTimerServer : public TmxTimerServer
{
public:
    explicit TmxManualTimerServer(TmxManualClock* clock) : m_clock(clock) {}
    bool StartTick(uint32_t delayMs) override;
    uint32_t GetTime() override { return m_clock->NowMs(); }

    void AdvanceMs(uint32_t ms);
    bool TickPending() const
    {
        std::lock_guard<std::mutex> guard(m_tickLock);
        return m_pending;
    }
    int Ticks() const { return m_ticks; }
    // The next n StartTick calls fail (as a refused system timer would).
    void FailNextTicks(int n) { m_failures = n; }

private:
    TmxManualClock* m_clock;
    mutable std::mutex m_tickLock;  // guards the pending tick and its due time
    bool m_pending = false;
    uint32_t m_dueMs = 0;
    int m_ticks = 0;
    int m_failures = 0;
};
