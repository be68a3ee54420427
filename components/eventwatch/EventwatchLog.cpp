#include "components/eventwatch/EventwatchLog.h"

#include "client/core/log/LogOne.h"

#include <cstdarg>
#include <mutex>

namespace EVENTWATCH {

namespace {

std::recursive_mutex& LogMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

LogOne* g_log = nullptr;

}  // namespace

void EwLog(int level, const char* function, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    if (!g_log)
        return;
    va_list args;
    va_start(args, format);
    g_log->LogWithLocationV(level, function, __FILE__, __LINE__, format, args);
    va_end(args);
}

void EwWithLog(const std::function<void(LogOne*& log)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(LogMutex());
    change(g_log);
}

}  // namespace EVENTWATCH
