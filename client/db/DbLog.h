// Logging of the database core: lines go to the main program's message log, traces to its function
// log (both do nothing while logging is off). Texts are always arguments of a format. The arguments
// of DB_LOG are evaluated only while the log exists: never pass a call whose effect matters.
#pragma once

#include "client/core/RcsLogHolder.h"
#include "client/core/log/Log.h"

#define DB_LOG(level, function, ...) RCS_LOG_AT((level), (function), __VA_ARGS__)
#include <optional>

// A function trace that costs nothing while the function log is off.
class DbTrace
{
public:
    DbTrace(const char* function, const char* file, int line)
    {
        if (*RcsFunctionLogHandle())
            m_trace.emplace(RcsFunctionLogHandle(), function, file, line);
    }

private:
    std::optional<FunctionTrace> m_trace;
};

#define DB_TRACE(function) DbTrace dbTrace_((function), __FILE__, __LINE__)
