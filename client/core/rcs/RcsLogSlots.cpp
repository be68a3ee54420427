#include "client/core/rcs/RcsLogSlots.h"

#include <atomic>

namespace Rcs {

namespace {
std::atomic<LogOne**> g_traceSlot{nullptr};
std::atomic<LogOne**> g_funcSlot{nullptr};
}  // namespace

void SetTraceLog(LogOne** slot)
{
    g_traceSlot.store(slot, std::memory_order_release);
}

void SetFuncLog(LogOne** slot)
{
    g_funcSlot.store(slot, std::memory_order_release);
}

LogOne** TraceLogSlot()
{
    return g_traceSlot.load(std::memory_order_acquire);
}

LogOne** FuncLogSlot()
{
    return g_funcSlot.load(std::memory_order_acquire);
}

LogOne* TraceLog()
{
    LogOne** slot = TraceLogSlot();
    return slot ? *slot : nullptr;
}

}  // namespace Rcs
