// Runs test code on a thread made by kdThreadCreate, so that it has an event queue, timers and
// sockets of its own (the test's main thread shares the core thread's).
#pragma once

#include <functional>

#include "runtime/VelkRuntime/KD/kd.h"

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
inline double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

}  // namespace velktest
