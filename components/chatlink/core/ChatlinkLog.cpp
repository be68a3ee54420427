/*
 * Keeps the process-wide log handle in an atomic pointer; pausing clears it first, so new writers
 * already skip while the old log is paused.
 */
#include "components/chatlink/core/ChatlinkLog.h"

#include <atomic>

namespace CHATLINK {

namespace {
std::atomic<LogOne*> g_componentLog{nullptr};
}  // namespace

LogOne* ComponentLog()
{
    return g_componentLog.load(std::memory_order_acquire);
}

void SetComponentLog(LogOne* log)
{
    g_componentLog.store(log, std::memory_order_release);
}

void PauseComponentLog()
{
    LogOne* log = g_componentLog.exchange(nullptr, std::memory_order_acq_rel);
    PauseLog(&log);
}

}  // namespace CHATLINK
