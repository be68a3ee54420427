// The RCS log slots: two process-wide pointers, each to a slot that holds a LogOne pointer. The RCS
// layer and most of the main program write their messages through the log in the message slot and
// open their FunctionTrace objects on the function slot. A null slot, or a slot that holds no log,
// means nothing is written. The log holder installs both at start-up, before other threads exist.
#pragma once

#include "client/core/log/FunctionTrace.h"
#include "client/core/log/LogOne.h"

namespace Rcs {

// Installs the message log slot (null removes it).
void SetTraceLog(LogOne** slot);

// Installs the function log slot (null removes it).
void SetFuncLog(LogOne** slot);

// The installed slots (null when none).
LogOne** TraceLogSlot();
LogOne** FuncLogSlot();

// The log in the message slot, or null when there is no slot or no log in it.
LogOne* TraceLog();

}  // namespace Rcs

// Writes a message at `level` with the given qualified function name and this source location on
// the RCS message log, when there is one.
#define RCS_LOG(level, function, ...)                                                       \
    do {                                                                                    \
        if (LogOne* rcsLog_ = ::Rcs::TraceLog())                                            \
            rcsLog_->LogWithLocation((level), (function), __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

// Opens a FunctionTrace with the given qualified function name on the RCS function log.
#define RCS_FUNC_TRACE(function) \
    ::FunctionTrace rcsFunctionTrace_(::Rcs::FuncLogSlot(), (function), __FILE__, __LINE__)
