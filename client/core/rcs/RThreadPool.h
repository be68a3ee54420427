// A small pool of threads for short jobs (the HTTP downloads). Threads are made on demand up to the
// maximum and kept in creation order; at most `minimum` of them stay alive while idle.
//
// Pool thread states: stopped (no OS thread) -> running a job -> idle, waiting for the next job on its
// condition variable (no polling). After each job a thread retires when more than `minimum` threads
// are running, so the running count falls back to the minimum as the surplus finishes. A retired
// thread object stays in the list and is started again when a later job picks it.
//
// Invariants: Run marks the chosen thread busy (idle flag false) under the pool's lock, so two Run
// calls never pick the same thread; a thread's job, its retire decision and the hand-over of a new
// job all happen under the thread's guard, so a job handed to a retiring thread restarts it.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/core/rcs/RSafeValue.h"
#include "client/core/rcs/RThread.h"

#include <condition_variable>
#include <vector>

namespace Rcs {

class RThreadPool;

class RPoolThread : public RThread
{
public:
    explicit RPoolThread(RThreadPool* pool);
    ~RPoolThread() override;

    // Starts the work loop on a new OS thread when a procedure is set.
    bool Start() override;
    bool IsIdle() override;
    // True when no work loop runs on this object (it never started or it retired); does not wait.
    bool IsStopped() override;

    void AddCount();
    void SubCount();

private:
    friend class RThreadPool;
    static unsigned int ThreadProc(void* self);
    void WorkLoop();
    // Hands a job to this thread (already marked busy) and starts or wakes it.
    void Hand(RThreadProc proc, void* param);
    void WakeForStop() override;

    RThreadPool* m_pThreadPool;
    RSafeValue m_idle{1};
    std::condition_variable_any m_wake;  // waits on m_guard
    bool m_bLoopRunning = false;         // under m_guard
};

class RThreadPool
{
public:
    RThreadPool(int minimum, int maximum);
    ~RThreadPool();
    RThreadPool(const RThreadPool&) = delete;
    RThreadPool& operator=(const RThreadPool&) = delete;

    // Runs proc(param) on a pool thread; waits (without spinning) while every thread is busy and
    // the maximum is reached. Always true.
    bool Run(RThreadProc proc, void* param);
    // An idle thread, else a new one while fewer than the maximum exist, else null. Call under the
    // pool's lock.
    RPoolThread* GetIdleThread();
    // True when more than the minimum and at most the maximum threads are running.
    bool ShouldThreadExit();

    int GetRunningCount();
    int GetThreadCount();
    // Threads of the list whose idle flag is set (free for the next job); for monitoring.
    int GetIdleCount();

    // The program's pool (minimum 5, maximum 100).
    static RThreadPool& Instance();

private:
    friend class RPoolThread;
    // Takes one running thread off the count when more than the minimum run; true when it did.
    bool TryRetire();
    void NotifyIdle();

    RMutex m_lock;
    std::condition_variable_any m_idleChanged;  // waits on m_lock
    std::vector<RPoolThread*> m_threads;
    RMutex m_countLock;
    int m_iRunning = 0;
    const int m_iMin;
    const int m_iMax;
};

}  // namespace Rcs
