#include "client/core/rcs/RcsHttpLog.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace Rcs {

namespace {
std::atomic<RHttpLogSink> g_sink{nullptr};
}

RHttpLogSink SetHttpLogSink(RHttpLogSink sink)
{
    return g_sink.exchange(sink);
}

void HttpLog(int level, const char* function, const char* file, int line, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (LogOne* log = TraceLog()) {
        const std::string qualified = std::string("Rcs::RHttpSession::") + function;
        log->LogWithLocation(level, qualified.c_str(), file, line, "%s", text);
    }
    if (RHttpLogSink sink = g_sink.load())
        sink(level, text);
}

}  // namespace Rcs
