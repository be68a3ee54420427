// The system timer thread of the play engine: one process-wide thread that runs one-shot
// callbacks after a delay in ms. Socket receive completions arrive on it.
#pragma once

#include <cstdint>
#include <functional>

namespace TmxOneShotTimer {

// Runs `callback` on the timer thread after delayMs; answers its id, 0 when it cannot be started.
uint32_t Start(uint32_t delayMs, std::function<void()> callback);
// Cancels the callback `id`; if it is running, waits until it has returned (unless called from the
// timer thread itself). An id that already ran or 0 is ignored.
void Kill(uint32_t id);
// True on the timer thread.
bool OnTimerThread();

}  // namespace TmxOneShotTimer
