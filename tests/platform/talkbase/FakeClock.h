// The kit's clock for tests: it only moves when told to.
#pragma once

#include "platform/talkbase/Clock.h"

#include <atomic>
#include <cstdint>

namespace talk_base {

// A clock that only moves when told to. Moving it wakes every message queue, so that delayed
// messages, task deadlines and connect time-outs that came due are served at once.
class FakeClock : public Clock
{
public:
    explicit FakeClock(int64_t startMs = 1000000);
    int64_t TimeMs() const override;
    void SetTimeMs(int64_t ms);
    void AdvanceTimeMs(int64_t ms);

private:
    std::atomic<int64_t> m_now;
};

}  // namespace talk_base
