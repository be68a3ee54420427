/*
 * Runs a procedure on one std::thread at a time and ends it by request and join. Start first
 * terminates a previous thread, then clears the stop flag and launches; Terminate raises the flag,
 * wakes the thread and joins it. The end mark is shared with the thread and has its own lock, so
 * IsStopped can wait on it without holding m_handleLock.
 */
#include "client/core/rcs/RThread.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <chrono>
#include <system_error>

namespace Rcs {

RThread::RThread() = default;

RThread::~RThread()
{
    // In a destructor this reaches only the base WakeForStop, so a subclass whose loop waits has
    // to call Terminate in its own destructor.
    Terminate(0);
}

void RThread::SetThreadProc(RThreadProc proc, void* param)
{
    RCS_FUNC_TRACE("Rcs::RThread::SetThreadProc");
    RMutexGuard lock(&m_guard);
    m_proc = proc;
    m_param = param;
}

bool RThread::LaunchThread(std::function<void()> body)
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    auto ended = std::make_shared<Ended>();
    try {
        m_thread = std::thread([ended, body = std::move(body)] {
            body();
            std::lock_guard<std::mutex> l(ended->lock);
            ended->done = true;
            ended->cv.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_ended = ended;
    return true;
}

void RThread::JoinThread()
{
    // The handle is moved out so that the join happens without m_handleLock; a body that calls
    // IsStopped would otherwise block against its own joiner.
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        thread = std::move(m_thread);
        m_ended.reset();
    }
    if (thread.joinable())
        thread.join();
}

bool RThread::OnOwnThread() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

bool RThread::Start()
{
    RCS_FUNC_TRACE("Rcs::RThread::Start");
    Terminate(0);
    RThreadProc proc;
    void* param;
    {
        RMutexGuard lock(&m_guard);
        proc = m_proc;
        param = m_param;
    }
    if (!proc)
        return false;
    // Cleared only after Terminate above, or the old thread could miss its request.
    m_stopRequested.store(false);
    return LaunchThread([proc, param] { proc(param); });
}

bool RThread::Terminate(int exitCode)
{
    RCS_FUNC_TRACE("Rcs::RThread::Terminate");
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        if (!m_thread.joinable())
            return false;
        if (OnOwnThread())
            return false;
    }
    m_exitCode.store(exitCode);
    m_stopRequested.store(true);
    WakeForStop();
    JoinThread();
    return true;
}

bool RThread::IsIdle()
{
    return IsStopped();
}

bool RThread::IsStopped()
{
    std::shared_ptr<Ended> ended;
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        if (!m_thread.joinable())
            return true;
        ended = m_ended;
    }
    if (!ended)
        return true;
    std::unique_lock<std::mutex> l(ended->lock);
    return ended->cv.wait_for(l, std::chrono::milliseconds(50), [&] { return ended->done; });
}

}  // namespace Rcs
