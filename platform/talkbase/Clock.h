// The kit's time source. Every delay of a posted message, every task deadline, every connect
// time-out and every HTTP request time-out reads the process-wide clock below, so tests can swap
// in a clock of their own (tests/platform/talkbase/FakeClock.h) and move time forward without
// sleeping.
#pragma once

#include <atomic>
#include <cstdint>

namespace talk_base {

// A monotonic millisecond clock.
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point; never goes backwards.
    virtual int64_t TimeMs() const = 0;
};

// The current time of the process-wide clock in milliseconds.
int64_t TimeMs();
// The same as a 32-bit tick count (wraps after about 49 days).
uint32_t Time();
// Milliseconds from now until `later` (negative when it has passed).
int64_t TimeUntil(int64_t later);

// Replaces the process-wide clock; nullptr restores the system's monotonic clock. Returns the
// previous clock (nullptr for the system clock). The caller keeps ownership.
Clock* SetClockForTesting(Clock* clock);

}  // namespace talk_base
