#include "client/core/rcs/RcsHttpLog.h"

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

void HttpLog(int level, const char* format, ...)
{
    RHttpLogSink sink = g_sink.load();
    if (!sink)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    sink(level, text);
}

}  // namespace Rcs
