// The component log of eventwatch: absent until the log switch opens it. Every line is written
// under one mutex, which the log switch takes too, so a line never meets a log being closed.
#pragma once

#include <functional>

class LogOne;

namespace EVENTWATCH {

// Writes one line at `level` (0 error ... 3 debug) when the log is open.
void EwLog(int level, const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Runs `change` on the log pointer under the log's mutex.
void EwWithLog(const std::function<void(LogOne*& log)>& change);

}  // namespace EVENTWATCH

#define EW_LOG(level, ...) ::EVENTWATCH::EwLog((level), __FUNCTION__, __VA_ARGS__)
