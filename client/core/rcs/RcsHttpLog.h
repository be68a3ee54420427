// Error reports of the HTTP download sessions. Each failing step reports one line at level 0
// ("Error on ...: <code>") on the RCS message log; a sink set here sees the same lines, so callers
// and tests can observe them.
#pragma once

#include <string>

namespace Rcs {

typedef void (*RHttpLogSink)(int level, const std::string& text);

// Replaces the sink; null drops it. Returns the previous sink.
RHttpLogSink SetHttpLogSink(RHttpLogSink sink);

void HttpLog(int level, const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace Rcs

#define RCS_HTTP_ERROR(...) ::Rcs::HttpLog(0, __func__, __FILE__, __LINE__, __VA_ARGS__)
