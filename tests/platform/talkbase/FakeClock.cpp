#include "tests/platform/talkbase/FakeClock.h"

#include "platform/talkbase/MessageQueue.h"

namespace talk_base {

FakeClock::FakeClock(int64_t startMs) : m_now(startMs) {}

int64_t FakeClock::TimeMs() const
{
    return m_now.load(std::memory_order_acquire);
}

void FakeClock::SetTimeMs(int64_t ms)
{
    m_now.store(ms, std::memory_order_release);
    MessageQueueManager::WakeAll();
}

void FakeClock::AdvanceTimeMs(int64_t ms)
{
    m_now.fetch_add(ms, std::memory_order_acq_rel);
    MessageQueueManager::WakeAll();
}

}  // namespace talk_base
