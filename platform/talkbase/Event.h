// A waitable event between threads, with manual or automatic reset, and the kit's critical
// section (a recursive mutex) with its scope guard.
#pragma once

#include <condition_variable>
#include <mutex>

namespace talk_base {

constexpr int kForever = -1;

class Event
{
public:
    // manualReset: Wait leaves the event set (else a successful Wait resets it).
    Event(bool manualReset, bool initiallySignaled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits up to cms milliseconds of real time (kForever: without limit); true when set.
    bool Wait(int cms);

private:
    const bool m_manualReset;
    bool m_signaled;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

class CriticalSection
{
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

class CritScope
{
public:
    explicit CritScope(CriticalSection* cs) : m_cs(cs) { m_cs->Enter(); }
    ~CritScope() { m_cs->Leave(); }
    CritScope(const CritScope&) = delete;
    CritScope& operator=(const CritScope&) = delete;

private:
    CriticalSection* m_cs;
};

}  // namespace talk_base
