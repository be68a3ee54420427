// Logging of the database core: lines go to the main program's message log, traces to its function
// log (both do nothing while logging is off). Texts are always arguments of a format.
#pragma once

#include "client/core/RcsLogHolder.h"
#include "client/core/log/Log.h"

#define DB_LOG(level, function, ...) RCS_LOG_AT((level), (function), __VA_ARGS__)
#define DB_TRACE(function) FunctionTrace dbTrace_(RcsFunctionLogHandle(), (function), __FILE__, __LINE__)
