// Runs test code on a thread made by kdThreadCreate, so that it has an event queue, timers and
// sockets of its own (the test's main thread shares the core thread's).
#pragma once

#include <atomic>
#include <functional>

#include "runtime/VelkRuntime/KD/kd.h"
#include "tests/common/TestSupport.h"

namespace velktest {

inline void* RunFunction(void* param)
{
    auto* body = static_cast<std::function<void()>*>(param);
    (*body)();
    delete body;
    return nullptr;
}

// Starts `body` on a new runtime thread; the caller joins the returned thread.
inline KDThread* StartOnKdThread(std::function<void()> body)
{
    return kdThreadCreate(nullptr, RunFunction, new std::function<void()>(std::move(body)));
}

// Runs `body` on a new runtime thread and waits for it to end.
inline void RunOnKdThread(std::function<void()> body)
{
    KDThread* thread = StartOnKdThread(std::move(body));
    if (thread)
        kdThreadJoin(thread, nullptr);
}

// Monotonic milliseconds for measuring short waits.
inline double NowMs();

// The shared wait (tests/common/TestSupport.h) with this suite's bound of 10 s.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    return mireltest::WaitFor(done, timeoutMs);
}

// Sets `*exited` once the calling thread has ended: after its routine has returned and the
// runtime has recorded its end (thread-local objects are destroyed last).
inline void FlagThreadExit(std::atomic<bool>* exited)
{
    struct Flag
    {
        std::atomic<bool>* target = nullptr;
        ~Flag()
        {
            if (target)
                target->store(true);
        }
    };
    thread_local Flag flag;
    flag.target = exited;
}

// Monotonic milliseconds for measuring short waits.
inline double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

}  // namespace velktest
