// Thread base of the RCS layer: runs one procedure on a thread of its own.
//
// A thread is never killed. Terminate asks the thread to stop (IsStopRequested turns true; a
// long-running procedure looks at it through its parameter, a subclass through the member) and
// waits until the procedure has returned. The destructor does the same.
#pragma once

#include "client/core/rcs/RMutex.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Rcs {

using RThreadProc = unsigned int (*)(void* param);

class RThread
{
public:
    RThread();
    virtual ~RThread();
    RThread(const RThread&) = delete;
    RThread& operator=(const RThread&) = delete;

    // Ends a running thread first (Terminate), then starts the procedure on a new thread.
    // False when no procedure is set or the thread could not be created.
    virtual bool Start();
    // Asks the running thread to stop and waits until its procedure has returned. False when no
    // thread runs, or when called from the thread itself (which cannot wait for its own end).
    virtual bool Terminate(int exitCode);
    virtual bool IsIdle();
    // True when no thread was started or the started one has ended within a 50 ms wait.
    virtual bool IsStopped();

    // Stores the procedure and its parameter under the guard.
    void SetThreadProc(RThreadProc proc, void* param);

    // True once Terminate was asked for the current thread.
    bool IsStopRequested() const { return m_stopRequested.load(); }
    // The same request as a flag an exchange in progress can watch (it lives as long as the object).
    const std::atomic<bool>* StopRequestFlag() const { return &m_stopRequested; }
    // The exit code passed to the last Terminate.
    int GetExitCode() const { return m_exitCode.load(); }

protected:
    // Runs `body` on a new thread; the thread counts as ended once body returns. False when the
    // thread could not be created.
    bool LaunchThread(std::function<void()> body);
    // Waits for the launched thread (if any) and forgets it. Must not be called from that thread.
    void JoinThread();
    // True when the calling thread is the launched one.
    bool OnOwnThread() const;
    // Wakes a thread that waits inside its loop so it sees the stop request (subclasses that wait).
    virtual void WakeForStop() {}

    RMutex m_guard;
    RThreadProc m_proc = nullptr;
    void* m_param = nullptr;

private:
    struct Ended
    {
        std::mutex lock;
        std::condition_variable cv;
        bool done = false;
    };

    std::mutex m_handleLock;  // guards m_thread and m_ended
    std::thread m_thread;
    std::shared_ptr<Ended> m_ended;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_exitCode{0};
};

}  // namespace Rcs
