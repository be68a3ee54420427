/*
 * Hands jobs to reusable threads and starts, parks or retires those threads around each job. Run
 * picks or creates an idle thread under the pool's lock and passes the job on through Hand; the
 * thread's WorkLoop runs it, reports itself idle, then retires or waits. A thread's m_guard is
 * taken before the pool's m_lock, so code that holds m_lock must not ask for an m_guard.
 */
#include "client/core/rcs/RThreadPool.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <new>

namespace Rcs {

RPoolThread::RPoolThread(RThreadPool* pool) : m_pThreadPool(pool)
{
    if (!m_pThreadPool)
        RCS_LOG(0, "Rcs::RPoolThread::RPoolThread", "m_pThreadPool == NULL");
}

RPoolThread::~RPoolThread()
{
    // The work loop must be gone before the members it waits on; Terminate wakes and joins it.
    Terminate(0);
}

bool RPoolThread::IsIdle()
{
    // The flag has its own mutex, apart from the m_guard that a running job holds, so the pool can
    // scan its threads without waiting for their jobs.
    return m_idle.Get() != 0;
}

bool RPoolThread::IsStopped()
{
    RMutexGuard lock(&m_guard);
    return !m_bLoopRunning;
}

void RPoolThread::AddCount()
{
    if (!m_pThreadPool) {
        RCS_LOG(0, "Rcs::RPoolThread::AddCount", "m_pThreadPool == NULL");
        return;
    }
    RMutexGuard lock(&m_pThreadPool->m_countLock);
    ++m_pThreadPool->m_iRunning;
}

void RPoolThread::SubCount()
{
    if (!m_pThreadPool) {
        RCS_LOG(0, "Rcs::RPoolThread::SubCount", "m_pThreadPool == NULL");
        return;
    }
    RMutexGuard lock(&m_pThreadPool->m_countLock);
    --m_pThreadPool->m_iRunning;
}

bool RPoolThread::Start()
{
    RCS_FUNC_TRACE("Rcs::RPoolThread::Start");
    RMutexGuard lock(&m_guard);
    if (!m_proc || m_bLoopRunning)
        return false;
    // A loop that retired has released the guard and is about to end; collect its OS thread.
    JoinThread();
    // The new loop needs the guard held here before it can do anything, so it finds the flag and
    // the count already set.
    m_bLoopRunning = true;
    AddCount();
    if (!LaunchThread([this] { ThreadProc(this); })) {
        m_bLoopRunning = false;
        SubCount();
        return false;
    }
    return true;
}

unsigned int RPoolThread::ThreadProc(void* self)
{
    static_cast<RPoolThread*>(self)->WorkLoop();
    return 0;
}

void RPoolThread::WorkLoop()
{
    // The guard stays held while proc runs and is given up in the wait or on return, so Hand,
    // Start and IsStopped from another thread block until the job ends.
    std::unique_lock<std::recursive_mutex> lock(m_guard.Native());
    for (;;) {
        if (m_proc) {
            RThreadProc proc = m_proc;
            void* param = m_param;
            proc(param);
            m_proc = nullptr;
            m_param = nullptr;
        }
        m_idle.Set(1);
        if (m_pThreadPool)
            m_pThreadPool->NotifyIdle();
        // Only the surplus over the minimum retires, one thread per finished pass.
        if (IsStopRequested() || (m_pThreadPool && m_pThreadPool->TryRetire())) {
            if (IsStopRequested())
                SubCount();
            m_bLoopRunning = false;
            return;
        }
        m_wake.wait(lock, [this] { return m_proc != nullptr || IsStopRequested(); });
    }
}

void RPoolThread::Hand(RThreadProc proc, void* param)
{
    RMutexGuard lock(&m_guard);
    m_proc = proc;
    m_param = param;
    if (m_bLoopRunning)
        m_wake.notify_all();
    else
        Start();
}

void RPoolThread::WakeForStop()
{
    // Without the guard the notification could fall between the loop's check and its sleep and be
    // lost. Taking it also makes this call wait for a running job.
    RMutexGuard lock(&m_guard);
    m_wake.notify_all();
}

RThreadPool::RThreadPool(int minimum, int maximum) : m_iMin(minimum), m_iMax(maximum) {}

RThreadPool::~RThreadPool()
{
    std::vector<RPoolThread*> threads;
    {
        RMutexGuard lock(&m_lock);
        // The list is emptied under the lock but deleted outside it: a loop that finishes its job
        // calls NotifyIdle, which needs m_lock, and the join would never return.
        threads.swap(m_threads);
    }
    // Each running job ends on its own; idle loops are woken and joined.
    for (RPoolThread* thread : threads)
        delete thread;
}

RThreadPool& RThreadPool::Instance()
{
    static RThreadPool pool(5, 100);
    return pool;
}

bool RThreadPool::Run(RThreadProc proc, void* param)
{
    RCS_FUNC_TRACE("Rcs::RThreadPool::Run");
    RPoolThread* thread = nullptr;
    {
        std::unique_lock<std::recursive_mutex> lock(m_lock.Native());
        m_idleChanged.wait(lock, [&] { return (thread = GetIdleThread()) != nullptr; });
        thread->m_idle.Set(0);
    }
    thread->Hand(proc, param);
    return true;
}

RPoolThread* RThreadPool::GetIdleThread()
{
    for (RPoolThread* thread : m_threads)
        if (thread->IsIdle())
            return thread;
    // A null result makes Run wait for a notification and then search again.
    if (static_cast<int>(m_threads.size()) >= m_iMax)
        return nullptr;
    auto* thread = new (std::nothrow) RPoolThread(this);
    if (!thread) {
        RCS_LOG(1, "Rcs::RThreadPool::GetIdleThread", "RcsThreadPool GetIdleThread failure");
        return nullptr;
    }
    m_threads.push_back(thread);
    RCS_LOG(2, "Rcs::RThreadPool::GetIdleThread", "The count of thread is %d",
            static_cast<int>(m_threads.size()));
    return thread;
}

bool RThreadPool::ShouldThreadExit()
{
    RMutexGuard lock(&m_countLock);
    return m_iRunning > m_iMin && m_iRunning <= m_iMax;
}

bool RThreadPool::TryRetire()
{
    RMutexGuard lock(&m_countLock);
    // Test and decrement share one hold of the lock. With a minimum of 5 and 6 running, the first
    // thread to finish takes the count to 5 and retires, and the next one stays.
    if (m_iRunning > m_iMin && m_iRunning <= m_iMax) {
        --m_iRunning;
        return true;
    }
    return false;
}

void RThreadPool::NotifyIdle()
{
    RMutexGuard lock(&m_lock);
    m_idleChanged.notify_all();
}

int RThreadPool::GetRunningCount()
{
    RMutexGuard lock(&m_countLock);
    return m_iRunning;
}

int RThreadPool::GetThreadCount()
{
    RMutexGuard lock(&m_lock);
    return static_cast<int>(m_threads.size());
}

}  // namespace Rcs
