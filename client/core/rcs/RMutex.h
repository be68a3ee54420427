// Recursive mutex of the RCS layer, its scoped guard, and a one-byte value guarded by one.
#pragma once

#include <mutex>

namespace Rcs {

// A recursive lock: the thread that holds it may lock it again; every Lock needs its UnLock.
class RMutex
{
public:
    RMutex();
    ~RMutex();
    RMutex(const RMutex&) = delete;
    RMutex& operator=(const RMutex&) = delete;

    void Lock();
    void UnLock();

    // The lock itself, for condition variables that wait on it.
    std::recursive_mutex& Native() { return m_lock; }

private:
    std::recursive_mutex m_lock;
};

}  // namespace Rcs

// Locks the mutex for the guard's lifetime; with no mutex it does nothing.
class RMutexGuard
{
public:
    explicit RMutexGuard(Rcs::RMutex* mutex) : m_pMutex(mutex)
    {
        if (m_pMutex)
            m_pMutex->Lock();
    }
    ~RMutexGuard()
    {
        if (m_pMutex)
            m_pMutex->UnLock();
    }
    RMutexGuard(const RMutexGuard&) = delete;
    RMutexGuard& operator=(const RMutexGuard&) = delete;

private:
    Rcs::RMutex* m_pMutex;
};
