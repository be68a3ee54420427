#include "platform/talkbase/Clock.h"

#include "platform/talkbase/MessageQueue.h"

#include <atomic>
#include <ctime>

namespace talk_base {

namespace {

std::atomic<Clock*> g_clock{nullptr};

int64_t SystemTimeMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int64_t TimeMs()
{
    Clock* clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock->TimeMs() : SystemTimeMs();
}

uint32_t Time()
{
    return static_cast<uint32_t>(TimeMs());
}

int64_t TimeUntil(int64_t later)
{
    return later - TimeMs();
}

Clock* SetClockForTesting(Clock* clock)
{
    Clock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
    MessageQueueManager::WakeAll();
    return previous;
}

}  // namespace talk_base
