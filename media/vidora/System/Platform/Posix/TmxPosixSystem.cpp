// The factories of the system layer on POSIX, and the steady clock.
#include "media/vidora/System/Platform/Posix/TmxPosixFile.h"
#include "media/vidora/System/Platform/Posix/TmxPosixSocket.h"
#include "media/vidora/System/Platform/Posix/TmxPosixTimer.h"
#include "media/vidora/System/TmxSystem.h"

#include <chrono>
#include <new>
#include <thread>

namespace {

class SteadyClock : public TmxClock
{
public:
    // Whole milliseconds, rounded down: 2500999 us gives 2500. The 32-bit value wraps after about
    // 49.7 days, so compare times by unsigned difference.
    uint32_t NowMs() const override { return static_cast<uint32_t>(NowUs() / 1000); }
    int64_t NowUs() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // The deadline counts from the same epoch as NowUs. The wait can also end early, on a notify
    // or spuriously, so callers must check the time again.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineUs) override
    {
        cv.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(deadlineUs)));
    }
};

}  // namespace

TmxClock* TmxSteadyClock()
{
    // Built on first use and shared by the whole process; callers must not delete it.
    static SteadyClock clock;
    return &clock;
}

TmxTimerServer* TmxCreateTimerServerOn(TmxClock* clock)
{
    if (!clock)
        return nullptr;
    auto* server = new (std::nothrow) TmxPosixTimer(clock);
    // Without its thread the server could never run a tick, so it is given up here.
    if (server && !server->Started()) {
        delete server;
        return nullptr;
    }
    return server;
}

TmxTimerServer* TmxCreateTimerServer()
{
    return TmxCreateTimerServerOn(TmxSteadyClock());
}

TmxFile* TmxCreateFile()
{
    return new (std::nothrow) TmxPosixFile;
}

TmxSocket* TmxCreateSocket(TmxSocketNotify* listener)
{
    return new (std::nothrow) TmxPosixSocket(listener);
}

void TmxSleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
