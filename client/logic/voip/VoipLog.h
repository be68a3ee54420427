// The two logs of the VoIP service: the VoIP log, which every VoIP line goes to, and the VoIP
// function-trace log. Each is bound as the address of a slot that holds a logger or nothing; the
// program binds the slots of its log holder at start-up (an unbound or empty slot writes nothing).
#pragma once

#include "client/core/log/FunctionTrace.h"
#include "client/core/log/LogOne.h"

namespace RcsVoIP {

void SetVoipLogSlot(LogOne** slot);
void SetVoipTraceLogSlot(LogOne** slot);
// The logger in the VoIP log's slot, or null.
LogOne* VoipLog();
LogOne** VoipTraceLogSlot();

}  // namespace RcsVoIP

// Writes one line on the VoIP log when there is one.
#define VOIP_LOG_IN(level, function, ...)                                                    \
    do {                                                                                     \
        if (LogOne* voipLog_ = ::RcsVoIP::VoipLog())                                         \
            voipLog_->LogWithLocation((level), (function), __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

// Opens a FunctionTrace on the VoIP function-trace log.
#define VOIP_FUNC_TRACE(function) \
    ::FunctionTrace voipFunctionTrace_(::RcsVoIP::VoipTraceLogSlot(), (function), __FILE__, __LINE__)
