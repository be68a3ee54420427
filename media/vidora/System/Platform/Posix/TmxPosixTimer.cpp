/*
 * Supplies the ticks of a TmxTimerServer from one thread. StartTick stores a single deadline and
 * wakes Loop, which sleeps until then and calls RunTick; that call usually asks for the next tick
 * itself.
 */
#include "media/vidora/System/Platform/Posix/TmxPosixTimer.h"

#include <system_error>

TmxPosixTimer::TmxPosixTimer(TmxClock* clock) : m_clock(clock)
{
    m_clock->AddWaiter(&m_tickLock, &m_wake);
    try {
        m_thread = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // Started() answers false; the factory gives the server up.
    }
}

TmxPosixTimer::~TmxPosixTimer()
{
    {
        std::lock_guard<std::mutex> guard(m_tickLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_clock->RemoveWaiter(&m_tickLock, &m_wake);
}

bool TmxPosixTimer::StartTick(uint32_t delayMs)
{
    {
        std::lock_guard<std::mutex> guard(m_tickLock);
        if (m_pending || m_stop || !m_thread.joinable())
            return false;
        m_pending = true;
        // Milliseconds to microseconds: at 5000000 us, a delay of 10 ms is due at 5010000.
        m_deadlineUs = m_clock->NowUs() + static_cast<int64_t>(delayMs) * 1000;
    }
    m_wake.notify_all();
    return true;
}

uint32_t TmxPosixTimer::GetTime()
{
    return m_clock->NowMs();
}

void TmxPosixTimer::Loop()
{
    std::unique_lock<std::mutex> lock(m_tickLock);
    while (!m_stop) {
        if (!m_pending) {
            m_wake.wait(lock);
            continue;
        }
        if (m_clock->NowUs() < m_deadlineUs) {
            m_clock->WaitUntil(lock, m_wake, m_deadlineUs);
            continue;
        }
        m_pending = false;
        // RunTick calls StartTick, which takes this same lock. m_pending is already false by then,
        // so the new tick is accepted.
        lock.unlock();
        RunTick();
        lock.lock();
    }
}
