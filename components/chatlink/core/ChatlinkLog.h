// The component log of chatlink: one process-wide handle shared by all ten services, null while no
// log is open (every write is then skipped).
//
// The handle is replaced by the command handlers on the host's calling thread and read by writers
// on the XMPP thread and the network monitor's thread, so it is an atomic pointer. A replaced log is
// only paused, never freed (the logging library owns every log until the process ends), so a writer
// that still holds the previous pointer writes into a paused log, under the library's own lock.
#pragma once

#include "client/core/log/LogOne.h"

namespace CHATLINK {

// The current log, or null.
LogOne* ComponentLog();
// Replaces the handle (the previous log is neither paused nor freed).
void SetComponentLog(LogOne* log);
// Pauses the current log, if any, and clears the handle.
void PauseComponentLog();

enum { LOG_ERROR = 0, LOG_WARNING = 1, LOG_INFO = 2, LOG_DEBUG = 3 };

}  // namespace CHATLINK

// Writes one entry through the component log when one is open.
#define CHATLINK_LOG(level, ...)                                                                   \
    do {                                                                                           \
        if (LogOne* chatlinkLog_ = ::CHATLINK::ComponentLog())                                     \
            chatlinkLog_->LogWithLocation((level), __FUNCTION__, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)
