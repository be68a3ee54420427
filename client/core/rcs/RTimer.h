// Periodic timers of the RCS layer (VoIP time-outs and re-registration) and the clock helpers.
//
// All timers are served by one process-wide timer thread that sleeps until the next due time of a
// monotonic clock (no polling while idle) and calls each due procedure on that thread; procedures
// take their own locks. Tests replace the clock with SetTimerClock and move it forward, so no test
// waits through a real period.
#pragma once

#include <QtCore/QtGlobal>

#include <memory>
#include <mutex>

namespace Rcs {

// Time source of the timers, in milliseconds of a clock that never goes back.
class RTimerClock
{
public:
    virtual ~RTimerClock();
    virtual qint64 NowMs() = 0;
};

// Replaces the timers' clock (null restores the monotonic clock). The clock must outlive its use.
void SetTimerClock(RTimerClock* clock);
// Makes the timer thread look at the clock again; a replaced clock calls it after moving forward.
void WakeTimers();

using RTimerProc = void (*)(void* data);

class RTimer
{
public:
    RTimer();
    ~RTimer();
    RTimer(const RTimer&) = delete;
    RTimer& operator=(const RTimer&) = delete;

    // Calls proc(data) every `periodMs` milliseconds (at least 1) from the timer thread. False when
    // the timer runs already (the running period stays) or no procedure is given.
    bool Start(RTimerProc proc, void* data, unsigned int periodMs);
    // Stops the timer; once it returns the procedure is not running and will not run again (unless
    // Stop is called from the procedure itself). False for a timer that does not run.
    bool Stop();
    bool IsRunning() const;

    // The timer thread's record of a running timer (defined in the implementation).
    struct Entry;

private:
    // Start, Stop and IsRunning may be called from different threads (a state thread starts what
    // the owner asks about).
    mutable std::mutex m_lock;
    std::shared_ptr<Entry> m_entry;  // null while stopped
};

// Suspends the calling thread for `ms` milliseconds.
void RSleep(unsigned int ms);
// Milliseconds since system start, wrapping at 32 bits.
quint32 GetTickCountMs();
// High-resolution monotonic counter and its ticks per second.
qint64 GetPerformanceCounter();
qint64 GetPerformanceFrequency();

}  // namespace Rcs
