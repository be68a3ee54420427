// The component log of avdeck ("VelkMedia.log"), open between initialise and uninitialise, and the
// two ways every operation writes to it: a trace of its entry and exit, and failure lines carrying
// the operation's full name.
#pragma once

#include "client/core/log/FunctionTrace.h"
#include "client/core/log/LogOne.h"

namespace AVDECK {

// Null while the component is not initialised; set and cleared on the host's calling thread while
// no media thread runs.
extern LogOne* g_mediaLog;

}  // namespace AVDECK

#define MEDIA_TRACE(function) FunctionTrace mediaTrace_(&::AVDECK::g_mediaLog, function, __FILE__, __LINE__)
#define MEDIA_LOG(level, function, ...)                                                              \
    do {                                                                                             \
        if (::AVDECK::g_mediaLog)                                                                    \
            ::AVDECK::g_mediaLog->LogWithLocation(level, function, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)
#define MEDIA_LOG_ERROR(function, ...) MEDIA_LOG(0, function, __VA_ARGS__)
#define MEDIA_LOG_INFO(function, ...) MEDIA_LOG(2, function, __VA_ARGS__)
