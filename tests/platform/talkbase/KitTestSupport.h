// Helpers of the kit's peer suite: serving the test thread's kit loop until a condition holds, and
// keeping what HTTP requests reported.
#pragma once

#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Thread.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace kittest {

// Milliseconds of the system's monotonic clock (the kit clock may be a fake one).
inline int64_t RealMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Serves the calling thread's messages and sockets until done() or timeoutMs real ms passed. The
// default is generous: a wait for something that must happen returns as soon as it did, and a
// loaded machine may stall the peers for seconds. Short limits are for checks that something
// does not happen.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    const int64_t start = RealMs();
    while (!done()) {
        const int64_t left = timeoutMs - (RealMs() - start);
        if (left <= 0)
            return false;
        thread->ProcessMessages(static_cast<int>(std::min<int64_t>(left, 5)));
    }
    return true;
}

// The completions of HTTP requests connected to it (their SignalComplete), in order.
struct RequestOutcome : sigslot::has_slots
{
    void OnComplete(int e, const std::string& t)
    {
        errors.push_back(e);
        texts.push_back(t);
    }
    std::vector<int> errors;
    std::vector<std::string> texts;
};

}  // namespace kittest
