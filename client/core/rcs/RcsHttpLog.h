// Error reports of the HTTP download sessions. Each failing step reports one line at level 0
// ("Error on ...: <code>"); the lines go to the sink set here (the RCS message log by default
// once one is installed), so callers and tests can observe them.
#pragma once

#include <string>

namespace Rcs {

typedef void (*RHttpLogSink)(int level, const std::string& text);

// Replaces the sink; null drops the reports. Returns the previous sink.
RHttpLogSink SetHttpLogSink(RHttpLogSink sink);

void HttpLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Rcs

#define RCS_HTTP_ERROR(...) ::Rcs::HttpLog(0, __VA_ARGS__)
