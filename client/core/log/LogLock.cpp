#include "client/core/log/LogLock.h"

#include <new>

std::recursive_mutex& LogLock()
{
    // Constructed in place on first use and never destroyed.
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex* lock = new (storage) std::recursive_mutex;
    return *lock;
}

namespace {
// Makes the lock during static initialisation, before any log can exist.
const bool g_lockMade = (LogLock(), true);
}  // namespace
