#include "client/logic/voip/VoipLog.h"

#include <atomic>

namespace RcsVoIP {

namespace {
std::atomic<LogOne**> g_log{nullptr};
std::atomic<LogOne**> g_trace{nullptr};
}  // namespace

void SetVoipLogSlot(LogOne** slot)
{
    g_log.store(slot);
}

void SetVoipTraceLogSlot(LogOne** slot)
{
    g_trace.store(slot);
}

LogOne* VoipLog()
{
    LogOne** slot = g_log.load();
    return slot ? *slot : nullptr;
}

LogOne** VoipTraceLogSlot()
{
    return g_trace.load();
}

}  // namespace RcsVoIP
