// Event queues, callbacks, dispatch and timers of the thread records.
//
// kdWaitEvent runs passes: service the timers, poll the sockets, wait up to 5 ms (less when a
// timer is due sooner) for the queue to fill or a socket to become ready, then dispatch. Dispatch delivers
// every queued event that has a callback, in queue order, and hands the first event without one to the
// caller.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "runtime/VelkRuntime/RuntimeInternal.h"

namespace velk {
namespace {

constexpr int64_t kSliceNs = 5000000;  // longest single wait of a kdWaitEvent pass
constexpr int64_t kMinPeriodNs = 1000000;

struct TimerEventState
{
    bool handedOut = false;
    bool retired = false;
};
std::mutex g_timerEventsMutex;
std::unordered_map<const KDEvent*, TimerEventState> g_timerEvents;

// The callback for an event of type `type` and user pointer `userptr`, by rank: a catch-all
// (0, null) at once; then (0, userptr), earliest installed; then (type, null), earliest; then
// (type, userptr), latest.
KDCallbackFunc* FindCallback(ThreadRecord& record, KDint type, void* userptr)
{
    KDCallbackFunc* best = nullptr;
    int bestRank = -1;
    for (const CallbackEntry& entry : record.callbacks) {
        if (entry.type == 0 && entry.userptr == nullptr)
            return entry.func;
        if (entry.type == 0 && entry.userptr == userptr) {
            if (bestRank < 2) {
                best = entry.func;
                bestRank = 2;
            }
        } else if (entry.type == type && entry.userptr == nullptr) {
            if (bestRank < 1) {
                best = entry.func;
                bestRank = 1;
            }
        } else if (entry.type == type && entry.userptr == userptr) {
            if (bestRank <= 0) {
                best = entry.func;
                bestRank = 0;
            }
        }
    }
    return best;
}

// Delivers the queued events that have callbacks; with `wanted`, takes out and returns the first
// event without one.
KDEvent* Dispatch(ThreadRecord& record, bool wanted)
{
    KDEvent* result = nullptr;
    for (;;) {
        KDEvent* event = nullptr;
        KDCallbackFunc* func = nullptr;
        {
            std::lock_guard<std::mutex> queueLock(record.queueMutex);
            std::lock_guard<std::mutex> callbackLock(record.callbackMutex);
            for (auto it = record.queue.begin(); it != record.queue.end();) {
                func = FindCallback(record, (*it)->type, (*it)->userptr);
                if (func) {
                    event = *it;
                    record.queue.erase(it);
                    break;
                }
                if (wanted && !result) {
                    result = *it;
                    it = record.queue.erase(it);
                    continue;
                }
                ++it;
            }
        }
        if (!event) {
            if (result && result->type == KD_EVENT_TIMER)
                NoteTimerEventHandedOut(record, result);
            return result;
        }
        // The callback may cancel the timer that owns this event, so its type is read first.
        const bool timerEvent = event->type == KD_EVENT_TIMER;
        func(event);
        if (!timerEvent)
            kdDefaultEvent(event);
    }
}

void PostTimerEvent(ThreadRecord& record, KDTimer& timer)
{
    timer.event->timestamp = kdGetTimeUST();
    PostToRecord(record, timer.event);
}

}  // namespace

void RegisterTimerEvent(KDEvent* event)
{
    std::lock_guard<std::mutex> lock(g_timerEventsMutex);
    g_timerEvents[event] = TimerEventState{};
}

void NoteTimerEventHandedOut(ThreadRecord& record, const KDEvent* event)
{
    std::lock_guard<std::mutex> lock(g_timerEventsMutex);
    auto it = g_timerEvents.find(event);
    if (it != g_timerEvents.end()) {
        it->second.handedOut = true;
        record.handedOutTimerEvent = event;
    }
}

void ForgetHandedOutTimerEvent(ThreadRecord& record)
{
    const KDEvent* event;
    {
        std::lock_guard<std::mutex> lock(g_timerEventsMutex);
        event = record.handedOutTimerEvent;
        record.handedOutTimerEvent = nullptr;
    }
    if (event)
        ReturnTimerEvent(event);
}

void ReleaseTimerEvent(KDEvent* event)
{
    {
        std::lock_guard<std::mutex> lock(g_timerEventsMutex);
        auto it = g_timerEvents.find(event);
        if (it != g_timerEvents.end() && it->second.handedOut) {
            it->second.retired = true;
            return;
        }
        if (it != g_timerEvents.end())
            g_timerEvents.erase(it);
    }
    kdFreeEvent(event);
}

void ReturnTimerEvent(const KDEvent* event)
{
    {
        std::lock_guard<std::mutex> lock(g_timerEventsMutex);
        auto it = g_timerEvents.find(event);
        if (it == g_timerEvents.end())
            return;
        if (!it->second.retired) {
            it->second.handedOut = false;
            return;
        }
        g_timerEvents.erase(it);
    }
    kdFreeEvent(const_cast<KDEvent*>(event));
}

int64_t CheckTimers(ThreadRecord& record)
{
    int64_t untilNext = INT64_MAX;
    std::lock_guard<std::mutex> lock(record.timerMutex);
    const int64_t now = MonoNow();
    for (KDTimer* timer : record.timers) {
        const int64_t elapsed = now - timer->start;
        switch (timer->kind) {
            case KD_TIMER_ONESHOT:
                if (timer->fired)
                    continue;
                if (elapsed > timer->interval) {
                    timer->fired = true;
                    PostTimerEvent(record, *timer);
                    continue;
                }
                untilNext = std::min(untilNext, timer->interval - elapsed + 1);
                break;
            case KD_TIMER_PERIODIC_AVERAGE:
                if (elapsed > timer->period) {
                    PostTimerEvent(record, *timer);
                    timer->start = now;
                    // The next period is shortened by this expiry's lateness, keeping the average.
                    timer->period = timer->interval + timer->period - elapsed;
                    if (timer->period < 0)
                        timer->period = kMinPeriodNs;
                    untilNext = std::min(untilNext, timer->period + 1);
                } else {
                    untilNext = std::min(untilNext, timer->period - elapsed + 1);
                }
                break;
            default:  // KD_TIMER_PERIODIC_MINIMUM
                if (elapsed > timer->interval) {
                    PostTimerEvent(record, *timer);
                    timer->start = now;
                    untilNext = std::min(untilNext, timer->interval + 1);
                } else {
                    untilNext = std::min(untilNext, timer->interval - elapsed + 1);
                }
                break;
        }
    }
    return untilNext;
}

}  // namespace velk

using namespace velk;

extern "C" {

KDEvent* kdCreateEvent(void)
{
    return static_cast<KDEvent*>(kdCalloc(1, sizeof(KDEvent)));
}

KDEvent* kdCreateEventDebug(const KDchar*, KDint)
{
    return kdCreateEvent();
}

void kdFreeEvent(KDEvent* event)
{
    kdFree(event);
}

KDint kdPostThreadEvent(KDEvent* event, KDThread* thread)
{
    if (!event || !EnsureInitialised())
        return -1;
    RecordPtr record = FindRecord(static_cast<int32_t>(reinterpret_cast<intptr_t>(thread)));
    if (!record)
        record = CoreRecord();
    if (!record)
        return -1;
    PostToRecord(*record, event);
    return 0;
}

KDint kdPostEvent(KDEvent* event)
{
    if (!event || !EnsureInitialised())
        return -1;
    RecordPtr record = CurrentRecord();
    if (!record)
        return -1;
    PostToRecord(*record, event);
    return 0;
}

KDint kdInstallCallback(KDCallbackFunc* func, KDint eventtype, void* eventuserptr)
{
    if (!EnsureInitialised())
        return -1;
    RecordPtr record = CurrentRecord();
    if (!record)
        return -1;
    std::lock_guard<std::mutex> lock(record->callbackMutex);
    if (func) {
        record->callbacks.push_back({func, eventtype, eventuserptr});
        return 0;
    }
    for (auto it = record->callbacks.begin(); it != record->callbacks.end(); ++it) {
        if (it->type == eventtype && it->userptr == eventuserptr) {
            record->callbacks.erase(it);
            return 0;
        }
    }
    return -1;
}

void kdSetEventUserptr(void*) {}

KDint kdPumpEvents(void)
{
    if (!EnsureInitialised())
        return -1;
    RecordPtr record = CurrentRecord();
    if (record)
        Dispatch(*record, false);
    return 0;
}

const KDEvent* kdWaitEvent(KDust timeout)
{
    if (!EnsureInitialised()) {
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    RecordPtr record = CurrentRecord();
    if (!record) {
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    ForgetHandedOutTimerEvent(*record);
    const bool forever = static_cast<int64_t>(timeout) < 0;
    const int64_t start = MonoNow();
    for (;;) {
        const int64_t untilTimer = CheckTimers(*record);
        PollSockets(*record);
        bool hadEvent;
        {
            const int64_t slice = std::max<int64_t>(0, std::min(kSliceNs, untilTimer));
            // The wait watches the sockets too, so what arrives in it is reported at once.
            const bool waited = WaitForSockets(*record, slice);
            std::unique_lock<std::mutex> lock(record->queueMutex);
            if (!waited && record->queue.empty())
                record->cond.wait_for(lock, std::chrono::nanoseconds(slice),
                                      [&] { return !record->queue.empty(); });
            hadEvent = !record->queue.empty();
        }
        if (hadEvent) {
            if (KDEvent* event = Dispatch(*record, true))
                return event;
        }
        if (!forever && MonoNow() - start > static_cast<int64_t>(timeout)) {
            kdSetError(KD_EAGAIN);
            return nullptr;
        }
    }
}

void kdDefaultEvent(const KDEvent* event)
{
    if (!event)
        return;
    if (event->type == KD_EVENT_TIMER) {
        ReturnTimerEvent(event);  // the event belongs to its timer
        return;
    }
    KDEvent* owned = const_cast<KDEvent*>(event);
    if (event->type == KD_EVENT_QUIT) {
        kdFreeEvent(owned);
        kdExit(0);
    }
    if (event->type == KD_EVENT_NAME_LOOKUP_COMPLETE)
        kdFree(const_cast<KDSockaddr*>(event->data.namelookup.result));
    kdFreeEvent(owned);
}

KDTimer* kdSetTimer(KDint64 interval, KDint periodic, void* eventuserptr)
{
    if (periodic != KD_TIMER_ONESHOT && periodic != KD_TIMER_PERIODIC_AVERAGE &&
        periodic != KD_TIMER_PERIODIC_MINIMUM) {
        kdSetError(KD_EINVAL);
        return nullptr;
    }
    if (!EnsureInitialised()) {
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    RecordPtr record = CurrentRecord();
    KDEvent* event = kdCreateEvent();
    if (!record || !event) {
        kdFreeEvent(event);
        kdSetError(KD_ENOMEM);
        return nullptr;
    }
    event->type = KD_EVENT_TIMER;
    event->userptr = eventuserptr;
    RegisterTimerEvent(event);
    auto* timer = new KDTimer;
    timer->event = event;
    timer->interval = interval;
    timer->period = interval;
    timer->kind = periodic;
    timer->start = MonoNow();
    timer->owner = record;
    std::lock_guard<std::mutex> lock(record->timerMutex);
    record->timers.push_back(timer);
    return timer;
}

KDint kdCancelTimer(KDTimer* timer)
{
    if (!timer) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    RecordPtr owner = timer->owner.lock();
    RecordPtr self = State().ready.load() ? CurrentRecord() : nullptr;
    if (!owner || owner != self) {
        kdSetError(KD_EINVAL);
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(owner->timerMutex);
        auto it = std::find(owner->timers.begin(), owner->timers.end(), timer);
        if (it == owner->timers.end()) {
            kdSetError(KD_EINVAL);
            return -1;
        }
        owner->timers.erase(it);
    }
    KDEvent* event = timer->event;
    RemoveQueued(
        *owner, [event](KDEvent* queued) { return queued == event; }, false);
    ReleaseTimerEvent(event);
    delete timer;
    return 0;
}

}  // extern "C"
