/*
 * Runs callbacks once after a delay, all on a single thread that is started by the first Start.
 * Pending timers sit in m_due, ordered by due time, with m_ids leading from an id back to its
 * entry; both change together under m_lock. Loop sleeps until the earliest entry is due and runs
 * it without the lock, while Kill removes a pending entry or waits for a running one.
 */
#include "media/vidora/System/Platform/Posix/TmxOneShotTimer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

class OneShotThread
{
public:
    ~OneShotThread()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Timers still pending are dropped without being run; a callback already running is
            // finished before the join returns.
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    uint32_t Start(uint32_t delayMs, std::function<void()> callback)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stop)
            return 0;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                return 0;
            }
        }
        // Zero means failure to the caller and no running callback in m_running, so the counter
        // skips it: after 4294967295 comes 1.
        if (++m_lastId == 0)
            ++m_lastId;
        const uint32_t id = m_lastId;
        const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        m_due.emplace(std::make_pair(due, id), std::move(callback));
        m_ids[id] = due;
        // The new entry may be due before the one Loop is sleeping for, so the thread is woken to
        // look again.
        m_wake.notify_all();
        return id;
    }

    void Kill(uint32_t id)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        auto found = m_ids.find(id);
        if (found != m_ids.end()) {
            m_due.erase({found->second, id});
            m_ids.erase(found);
        }
        // Once Kill returns, the callback is no longer running, except when a callback calls it:
        // waiting there would wait for itself. A caller on another thread must not hold a lock
        // that the callback needs.
        if (!OnThread())
            m_done.wait(lock, [&] { return m_running != id; });
    }

    bool OnThread() const { return std::this_thread::get_id() == m_threadId.load(); }

private:
    void Loop()
    {
        m_threadId = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stop) {
            if (m_due.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto first = m_due.begin();
            // A copy: the wait lets go of the lock, and a Kill may erase the entry meanwhile.
            const auto dueAt = first->first.first;
            if (Clock::now() < dueAt) {
                m_wake.wait_until(lock, dueAt);
                continue;
            }
            const uint32_t id = first->first.second;
            std::function<void()> callback = std::move(first->second);
            m_due.erase(first);
            m_ids.erase(id);
            // Set before the lock is released, so a Kill that no longer finds the entry still sees
            // that it is running.
            m_running = id;
            lock.unlock();
            callback();
            // Captured objects are destroyed before m_running is cleared, so they are gone when a
            // waiting Kill returns.
            callback = nullptr;
            lock.lock();
            m_running = 0;
            m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::map<std::pair<Clock::time_point, uint32_t>, std::function<void()>> m_due;
    std::map<uint32_t, Clock::time_point> m_ids;
    uint32_t m_lastId = 0;
    uint32_t m_running = 0;
    bool m_stop = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};

OneShotThread& Thread()
{
    static OneShotThread thread;
    return thread;
}

}  // namespace

namespace TmxOneShotTimer {

uint32_t Start(uint32_t delayMs, std::function<void()> callback)
{
    return Thread().Start(delayMs, std::move(callback));
}

void Kill(uint32_t id)
{
    // m_running is 0 between callbacks, so waiting for it to differ from id 0 would block.
    if (id != 0)
        Thread().Kill(id);
}

bool OnTimerThread()
{
    return Thread().OnThread();
}

}  // namespace TmxOneShotTimer
