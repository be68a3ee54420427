// The marker of a running companion: the named mutex of the program, created before main and kept
// open until the process ends. It is never waited on; its existence alone tells a second start that
// an instance runs (the lock goes with the process, so a new start succeeds at once after it ends).
#pragma once

#include "platform/win/NamedMutex.h"

namespace companion {

class SingleInstanceGuard
{
public:
    // name: the mutex name; the program uses kInstanceMutexName.
    explicit SingleInstanceGuard(const char* name);
    bool alreadyRunning() const { return m_alreadyRunning; }

private:
    win::NamedMutex m_mutex;
    bool m_alreadyRunning = false;
};

extern const char kInstanceMutexName[];

}  // namespace companion
