// A thread of the platform core that pumps its events, as a host of eventwatch must run one: the
// thread that sends command 2 refreshes the subscription. Run() executes a function on it and
// waits for it to finish.
#pragma once

#include "runtime/VelkRuntime/KD/kd.h"

#include <atomic>
#include <functional>
#include <future>

namespace eventwatchtest {

class KdThread
{
public:
    KdThread()
    {
        m_thread = kdThreadCreate(nullptr, &KdThread::Main, this);
        m_ready.get_future().wait();
    }
    ~KdThread()
    {
        Run([this] { m_stop = true; });
        kdThreadJoin(m_thread, nullptr);
    }
    KdThread(const KdThread&) = delete;
    KdThread& operator=(const KdThread&) = delete;

    void Run(const std::function<void()>& job)
    {
        Job* posted = new Job{job, {}};
        std::future<void> done = posted->done.get_future();
        KDEvent* event = kdCreateEvent();
        event->type = kJobEvent;
        event->userptr = posted;
        kdPostThreadEvent(event, m_thread);
        done.wait();
    }
    KDThread* Handle() const { return m_thread; }

private:
    static constexpr KDint kJobEvent = KD_EVENT_USER + 77;
    struct Job
    {
        std::function<void()> run;
        std::promise<void> done;
    };
    static void OnJob(const KDEvent* event)
    {
        Job* job = static_cast<Job*>(event->userptr);
        job->run();
        job->done.set_value();
        delete job;
    }
    static void* Main(void* self)
    {
        auto* me = static_cast<KdThread*>(self);
        kdInstallCallback(&KdThread::OnJob, kJobEvent, nullptr);
        me->m_ready.set_value();
        while (!me->m_stop) {
            // Events nobody installed a callback for (none are expected) are freed.
            if (const KDEvent* event = kdWaitEvent(20000000))
                kdDefaultEvent(event);
        }
        return nullptr;
    }

    KDThread* m_thread = nullptr;
    std::promise<void> m_ready;
    std::atomic<bool> m_stop{false};
};

}  // namespace eventwatchtest
