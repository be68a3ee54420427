/*
 * Implements a clock that moves only through AdvanceMs and a timer server that runs its ticks on
 * the thread advancing it. Waiting threads register a mutex and condition variable with the clock,
 * which wakes them after each move. The server steps the clock to each due time before it runs the
 * tick.
 */
#include "tests/media/vidora/System/TmxManualClock.h"

#include <algorithm>

TmxManualClock::TmxManualClock(uint32_t startMs) : m_nowUs(static_cast<int64_t>(startMs) * 1000) {}

uint32_t TmxManualClock::NowMs() const
{
    return static_cast<uint32_t>(m_nowUs.load() / 1000);
}

int64_t TmxManualClock::NowUs() const
{
    return m_nowUs.load();
}

void TmxManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                               int64_t deadlineUs)
{
    // Waits once at most and may return before the deadline, so the caller must look at the time
    // again.
    if (m_nowUs.load() < deadlineUs)
        cv.wait(lock);
}

void TmxManualClock::AddWaiter(std::mutex* lock, std::condition_variable* cv)
{
    std::lock_guard<std::mutex> guard(m_waitersLock);
    m_waiters.emplace_back(lock, cv);
}

void TmxManualClock::RemoveWaiter(std::mutex* lock, std::condition_variable* cv)
{
    std::lock_guard<std::mutex> guard(m_waitersLock);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), std::make_pair(lock, cv)),
                    m_waiters.end());
}

void TmxManualClock::AdvanceMs(uint32_t ms)
{
    // The time moves before anyone is woken. Each waiter's mutex is then taken under
    // m_waitersLock, so AddWaiter and RemoveWaiter must not be called with that mutex held.
    m_nowUs += static_cast<int64_t>(ms) * 1000;
    std::lock_guard<std::mutex> guard(m_waitersLock);
    for (auto& waiter : m_waiters) {
        // Taking the waiter's lock orders the move before its next look at the time.
        {
            std::lock_guard<std::mutex> waiterGuard(*waiter.first);
        }
        waiter.second->notify_all();
    }
}

bool TmxManualTimerServer::StartTick(uint32_t delayMs)
{
    // Timers are armed from other threads too (a source's socket worker).
    std::lock_guard<std::mutex> guard(m_tickLock);
    if (m_pending)
        return false;
    if (m_failures > 0) {
        --m_failures;
        return false;
    }
    m_pending = true;
    m_dueMs = m_clock->NowMs() + delayMs;
    return true;
}

void TmxManualTimerServer::AdvanceMs(uint32_t ms)
{
    const uint32_t target = m_clock->NowMs() + ms;
    for (;;) {
        const uint32_t now = m_clock->NowMs();
        uint32_t due = 0;
        {
            std::lock_guard<std::mutex> guard(m_tickLock);
            // The signed difference keeps the order right when the 32-bit milliseconds wrap: due 5
            // against target 0xFFFFFFFB gives 10, still to come.
            if (!m_pending || static_cast<int32_t>(m_dueMs - target) > 0)
                break;
            due = m_dueMs;
            // Cleared, and the lock released, before RunTick, which may arm the next tick through
            // StartTick.
            m_pending = false;
        }
        if (static_cast<int32_t>(due - now) > 0)
            m_clock->AdvanceMs(due - now);
        ++m_ticks;
        RunTick();
    }
    // Covers what is left after the last tick: advancing 50 ms with ticks every 20 leaves 10.
    const uint32_t now = m_clock->NowMs();
    if (static_cast<int32_t>(target - now) > 0)
        m_clock->AdvanceMs(target - now);
}
