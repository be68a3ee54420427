// The marker of a running companion: the named mutex of the program, created before main and kept
// open until the process ends. It is never waited on; its existence alone tells a second start that
// an instance runs (the lock goes with the process, so a new start succeeds at once after it ends).
// The holder also keeps an owner record beside the lock file, "PID PARENT-PID", so that a later
// start can tell an instance whose program has gone (one left behind by a run that crashed or was
// killed) from one that still belongs to a running program.
#pragma once

#include "platform/win/NamedMutex.h"

#include <string>

namespace companion {

class SingleInstanceGuard
{
public:
    // name: the mutex name; the program uses kInstanceMutexName.
    explicit SingleInstanceGuard(const char* name);
    bool alreadyRunning() const { return m_alreadyRunning; }

    // When another instance holds the mutex and the program that started it runs no more, ends
    // that instance (SIGTERM, which closes its window; SIGKILL when it is still there after
    // `waitMs`) and takes the mutex. True when this instance holds the mutex afterwards.
    bool EndLeftOver(int waitMs);

    // The owner record's path for the mutex `name` (empty without a runtime folder).
    static std::string OwnerRecordPath(const std::string& name);

private:
    bool Take();  // Create and, when owned, write the owner record
    std::string m_name;
    win::NamedMutex m_mutex;
    bool m_alreadyRunning = false;
};

extern const char kInstanceMutexName[];

}  // namespace companion
