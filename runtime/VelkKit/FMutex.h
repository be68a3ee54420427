// FMutex: a recursive mutex over the platform core (the holder may lock it again); FLocker holds
// one for a scope. Neither is copyable.
#pragma once

#include "runtime/VelkRuntime/KD/kd.h"

namespace VelkKit {

class FMutex
{
public:
    FMutex();
    // Waits for a holder to finish, then frees the mutex.
    ~FMutex();
    FMutex(const FMutex&) = delete;
    FMutex& operator=(const FMutex&) = delete;

    // No effect when the mutex could not be created.
    void Lock();
    void Unlock();

private:
    KDThreadMutex* m_hMutex;
};

class FLocker
{
public:
    explicit FLocker(FMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~FLocker() { m_mutex.Unlock(); }
    FLocker(const FLocker&) = delete;
    FLocker& operator=(const FLocker&) = delete;

private:
    FMutex& m_mutex;
};

}  // namespace VelkKit
