/*
 * Calls timer procedures from one shared thread, the most overdue first, and offers sleep and
 * monotonic clock helpers. Start makes an entry and adds it to the scheduler, whose loop moves the
 * due time on, calls the procedure and sleeps until the next one is due. Stop removes the entry
 * and waits for a call in progress. Since the procedures share the thread, a slow one delays the
 * others.
 */
#include "client/core/rcs/RTimer.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace Rcs {

RTimerClock::~RTimerClock() = default;

struct RTimer::Entry
{
    RTimerProc proc = nullptr;
    void* data = nullptr;
    qint64 periodMs = 1;
    qint64 dueMs = 0;
    bool active = true;  // under the scheduler's lock
};

namespace {

qint64 MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The timer thread and its schedule. Created on first use and never destroyed, so timers that are
// themselves static objects can still stop during process exit.
class Scheduler
{
public:
    static Scheduler& Get()
    {
        static Scheduler* instance = new Scheduler;
        return *instance;
    }

    void SetClock(RTimerClock* clock)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_clock = clock;
        m_wake.notify_all();
    }

    void Wake()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_wake.notify_all();
    }

    void Add(const std::shared_ptr<RTimer::Entry>& entry)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Loop(); });
        // The first call comes one full period after Start, not at once. The loop may be sleeping
        // towards a later due time, hence the notification below.
        entry->dueMs = NowLocked() + entry->periodMs;
        m_entries.emplace(entry.get(), entry);
        m_wake.notify_all();
    }

    void Remove(RTimer::Entry* entry)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        entry->active = false;
        m_entries.erase(entry);
        // A procedure running on the timer thread finishes before Stop returns, unless Stop is
        // called from that very procedure.
        if (std::this_thread::get_id() != m_thread.get_id())
            m_idle.wait(lock, [&] { return m_running != entry; });
    }

private:
    Scheduler() = default;

    // Runs with m_lock held, so a clock's NowMs must not start, stop or wake timers.
    qint64 NowLocked() { return m_clock ? m_clock->NowMs() : MonotonicMs(); }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            const qint64 now = NowLocked();
            std::shared_ptr<RTimer::Entry> due;
            qint64 next = -1;
            for (auto& [key, entry] : m_entries) {
                if (entry->dueMs <= now && (!due || entry->dueMs < due->dueMs))
                    due = entry;
                if (next < 0 || entry->dueMs < next)
                    next = entry->dueMs;
            }
            if (due) {
                // Next due time on the period grid; periods missed while late are skipped.
                due->dueMs += due->periodMs;
                // With a period of 100, a due time of 1000 and now at 1350, the line above gives
                // 1100, which is still past; 250 % 100 is 50, so the next call is set for 1400.
                if (due->dueMs <= now)
                    due->dueMs = now + due->periodMs - (now - due->dueMs) % due->periodMs;
                // Set before the lock is dropped, so that a Stop arriving during the call sees it
                // and waits. The procedure runs unlocked and may start or stop timers itself; due
                // keeps the entry alive even then.
                m_running = due.get();
                lock.unlock();
                due->proc(due->data);
                lock.lock();
                m_running = nullptr;
                m_idle.notify_all();
                continue;
            }
            // The timed wait measures real time even when SetTimerClock has set another clock, so
            // a jump of that clock is noticed early only through WakeTimers.
            if (next < 0)
                m_wake.wait(lock);
            else
                m_wake.wait_for(lock, std::chrono::milliseconds(next - now));
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<RTimer::Entry*, std::shared_ptr<RTimer::Entry>> m_entries;
    RTimer::Entry* m_running = nullptr;
    RTimerClock* m_clock = nullptr;
    std::thread m_thread;
};

}  // namespace

void SetTimerClock(RTimerClock* clock)
{
    Scheduler::Get().SetClock(clock);
}

void WakeTimers()
{
    Scheduler::Get().Wake();
}

RTimer::RTimer() = default;

RTimer::~RTimer()
{
    Stop();
}

bool RTimer::Start(RTimerProc proc, void* data, unsigned int periodMs)
{
    RCS_FUNC_TRACE("Rcs::RTimer::Start");
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_entry || !proc) {
        RCS_LOG(1, "Rcs::RTimer::Start", "The timeProc param is null.");
        return false;
    }
    auto entry = std::make_shared<Entry>();
    entry->proc = proc;
    entry->data = data;
    // A period of 0 becomes 1, because the loop takes a remainder by the period.
    entry->periodMs = std::max<qint64>(1, periodMs);
    m_entry = entry;
    Scheduler::Get().Add(entry);
    return true;
}

bool RTimer::Stop()
{
    RCS_FUNC_TRACE("Rcs::RTimer::Stop");
    std::shared_ptr<Entry> entry;
    {
        // Of two Stop calls at once only one gets the entry; the other finds null and returns
        // false without waiting.
        std::lock_guard<std::mutex> guard(m_lock);
        entry.swap(m_entry);
    }
    if (!entry)
        return false;
    // Outside the lock: removing waits for a running procedure, which may ask IsRunning.
    Scheduler::Get().Remove(entry.get());
    return true;
}

bool RTimer::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entry != nullptr;
}

void RSleep(unsigned int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

quint32 GetTickCountMs()
{
    // Keeps the low 32 bits, so the value wraps to 0 after 4294967296 ms, about 49.7 days;
    // unsigned subtraction of two readings stays right across one wrap.
    return static_cast<quint32>(MonotonicMs());
}

qint64 GetPerformanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 GetPerformanceFrequency()
{
    return 1000000000;
}

}  // namespace Rcs
