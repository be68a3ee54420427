// Logging of the database core: lines go to the main program's message log, traces to its function
// log (both do nothing while logging is off). Texts are always arguments of a format. The arguments
// of DB_LOG are evaluated only while the log exists: never pass a call whose effect matters.
#pragma once

#include "client/core/log/Log.h"
#include "client/core/rcs/RcsLogSlots.h"

#define DB_LOG(level, function, ...) RCS_LOG((level), (function), __VA_ARGS__)
#include <optional>

// While one lives on a thread, the database core's function traces on that thread are left out:
// a caller that stores row after row (every message of a flood that comes in) keeps its own log
// lines without two trace lines, each a write of the log file, per call of the store.
class DbQuietTraces
{
public:
    DbQuietTraces() { ++Depth(); }
    ~DbQuietTraces() { --Depth(); }
    DbQuietTraces(const DbQuietTraces&) = delete;
    DbQuietTraces& operator=(const DbQuietTraces&) = delete;

    static bool Active() { return Depth() > 0; }

private:
    static int& Depth()
    {
        thread_local int depth = 0;
        return depth;
    }
};

// A function trace that costs nothing while the function log is off (or DbQuietTraces holds).
class DbTrace
{
public:
    DbTrace(const char* function, const char* file, int line)
    {
        if (DbQuietTraces::Active())
            return;
        LogOne** slot = ::Rcs::FuncLogSlot();
        if (slot && *slot)
            m_trace.emplace(slot, function, file, line);
    }

private:
    std::optional<FunctionTrace> m_trace;
};

#define DB_TRACE(function) DbTrace dbTrace_((function), __FILE__, __LINE__)
