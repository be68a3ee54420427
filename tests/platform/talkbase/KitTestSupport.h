// Helpers of the kit's peer suite: serving the test thread's kit loop until a condition holds.
#pragma once

#include "platform/talkbase/Thread.h"

#include <functional>

namespace kittest {

// Serves the calling thread's messages and sockets until done() or timeoutMs real ms passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (done())
            return true;
        thread->ProcessMessages(5);
    }
    return done();
}

}  // namespace kittest
