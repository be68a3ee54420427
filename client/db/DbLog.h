// Logging of the database core: lines go to the main program's message log, traces to its function
// log (both do nothing while logging is off). Texts are always arguments of a format. The arguments
// of DB_LOG are evaluated only while the log exists: never pass a call whose effect matters.
#pragma once

#include "client/core/log/Log.h"
#include "client/core/rcs/RcsLogSlots.h"

#define DB_LOG(level, function, ...) RCS_LOG((level), (function), __VA_ARGS__)
#include <optional>

// A function trace that costs nothing while the function log is off.
class DbTrace
{
public:
    DbTrace(const char* function, const char* file, int line)
    {
        LogOne** slot = ::Rcs::FuncLogSlot();
        if (slot && *slot)
            m_trace.emplace(slot, function, file, line);
    }

private:
    std::optional<FunctionTrace> m_trace;
};

#define DB_TRACE(function) DbTrace dbTrace_((function), __FILE__, __LINE__)
