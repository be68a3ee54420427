#include "client/core/rcs/RMutex.h"

namespace Rcs {

RMutex::RMutex() = default;

RMutex::~RMutex()
{
    // Wait for a current holder before the lock goes away.
    m_lock.lock();
    m_lock.unlock();
}

void RMutex::Lock()
{
    m_lock.lock();
}

void RMutex::UnLock()
{
    m_lock.unlock();
}

}  // namespace Rcs
