// Logging of the component protocol layer: lines go to the main program's message log, traces to
// its function log; documents and texts are always arguments of a "%s" format.
#pragma once

#include "client/core/rcs/RcsLogSlots.h"

#include <string>

enum { API_LOG_ERR = 0, API_LOG_WAR = 1, API_LOG_INF = 2, API_LOG_DBG = 3 };

#define API_LOG(level, function, ...) RCS_LOG((level), (function), __VA_ARGS__)
#define API_TRACE(function) RCS_FUNC_TRACE(function)

namespace mirelapi {

// Logs a command document at information level ("\n%s") and again at error level with the
// function's name as prefix ("<prefix>\n%s").
void LogDocument(const char* function, const char* prefix, const std::string& text);

}  // namespace mirelapi
