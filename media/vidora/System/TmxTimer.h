// The timer service that drives the play engine: one timer server per engine, up to 32 timer
// clients. A client's owner calls SetTimer(ms) whenever it wants one OnTime call after that delay
// (each OnTime re-arms its own timer); expiries go into one of the server's two weight queues at
// the client's weight, and the server's tick serves queue 1, then queue 0, calling the owners'
// OnTime one after another on the server's thread, within a budget of 100 ms per tick; the next
// tick follows 5 ms later while anything is queued.
//
// States of a server: idle (`running` clear) -> SetTimer while idle sets `running` and starts a
// tick (StartTick) -> a tick that finds both queues empty clears `running`. A tick that cannot be
// started clears `running` again (logged), so the next SetTimer tries anew instead of every timer
// staying dead.
//
// Each queued expiry carries the generation of its client's slot; DeleteTimer moves the slot to a
// new generation, so an expiry of a deleted client is dropped instead of reaching the owner of a
// client that later takes the same slot. DeleteTimer also waits for an OnTime of that client that
// is running on the tick thread (unless called from it), so the owner may be freed right after.
//
// Time comes from a TmxClock: the steady clock in the shipped engine; tests put in a clock that
// moves only when told to.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TmxNotify;
class TmxTimerServer;
class TmxWeightQueue;

// A millisecond clock and the way to wait for it.
class TmxClock
{
public:
    virtual ~TmxClock();
    // Milliseconds (wrapping at 32 bits), the engine's GetTime.
    virtual uint32_t NowMs() const = 0;
    // Microseconds, for deadlines.
    virtual int64_t NowUs() const = 0;
    // Waits on `cv` (with `lock` held) until NowUs() >= deadlineUs or a notification; callers
    // check the time again after it returns.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadlineUs) = 0;
    // A clock that moves by other means than real time wakes its waiters when it moves; the
    // steady clock needs none of this.
    virtual void AddWaiter(std::mutex* lock, std::condition_variable* cv);
    virtual void RemoveWaiter(std::mutex* lock, std::condition_variable* cv);
};

// The process's steady clock.
TmxClock* TmxSteadyClock();

class TmxTimer
{
public:
    virtual ~TmxTimer();
    // One OnTime call to the owner after delayMs.
    bool SetTimer(uint32_t delayMs);
    uint32_t GetTime();
    void SetWeight(uint32_t weight) { m_weight = weight; }
    void SetQueue(uint32_t queue) { m_queue = queue; }
    uint32_t Weight() const { return m_weight; }
    uint32_t Queue() const { return m_queue; }
    TmxNotify* Owner() const { return m_owner; }
    int Index() const { return m_index; }

private:
    friend class TmxTimerServer;
    TmxTimer(TmxTimerServer* server, TmxNotify* owner, int index);
    uint32_t m_weight = 2;
    uint32_t m_queue = 1;
    TmxTimerServer* m_server;
    TmxNotify* m_owner;
    int m_index;
};

class TmxTimerServer
{
public:
    static constexpr int kSlots = 32;
    static constexpr uint32_t kTickMs = 5;
    static constexpr uint32_t kBudgetMs = 100;

    virtual ~TmxTimerServer();
    TmxTimerServer(const TmxTimerServer&) = delete;
    TmxTimerServer& operator=(const TmxTimerServer&) = delete;

    // Empties queue 1, then queue 0.
    virtual void ClearTimers();
    // A client for `owner` in the lowest free slot (weight 2, queue 1). False when all 32 are
    // taken ("Timer Server Full") or memory runs out ("New Timer Client Error", *timer null).
    virtual bool NewTimer(TmxTimer** timer, TmxNotify* owner);
    // Frees the client's slot, deletes the client and clears *timer. False for a null client, or
    // when the slot does not hold it ("Error Timer ID").
    virtual bool DeleteTimer(TmxTimer** timer);
    // Runs a tick after delayMs on the server's thread; false when one is pending.
    virtual bool StartTick(uint32_t delayMs) = 0;
    // Queues an expiry of slot `index` after delayMs; false for an empty slot ("Timer ID not
    // exist %d") or when the weight queue refuses it.
    virtual bool SetTimer(int index, uint32_t delayMs);
    virtual uint32_t GetTime() = 0;

    bool Running() const;

protected:
    TmxTimerServer();
    // One tick: serves the due expiries and arranges the next tick (or goes idle).
    void RunTick();

private:
    void TickStartFailed();

    mutable std::mutex m_lock;
    std::condition_variable m_fired;  // an OnTime call ended
    bool m_running = false;
    TmxTimer* m_clients[kSlots] = {};
    uint32_t m_generation[kSlots] = {};
    TmxWeightQueue* m_queues[2];
    int m_firingSlot = -1;
    std::thread::id m_tickThread;
};
