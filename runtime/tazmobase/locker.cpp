#include "runtime/tazmobase/locker.h"

locker::locker() = default;

// Copies never share the lock of the original: each object guards its own data.
locker::locker(const locker&) {}

locker& locker::operator=(const locker&)
{
    return *this;
}

locker::~locker() = default;

void locker::lock()
{
    m_mutex.lock();
}

void locker::unlock()
{
    m_mutex.unlock();
}
