/*
 * Runs functions on a thread with a Qt event loop while the caller waits. Run queues a call and
 * writes a byte to a pipe; the notifier on the other end wakes RunCalls on the thread, which
 * empties the queue and signals the callers. Run needs a started thread and must not be called
 * from that thread, as it would wait for itself.
 */
#include "tests/peers/PeerThread.h"

#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>

#include <fcntl.h>
#include <unistd.h>

namespace mirelpeers {

PeerThread::PeerThread() = default;

PeerThread::~PeerThread()
{
    Stop(nullptr);
}

bool PeerThread::Start(const QString& name)
{
    if (m_thread)
        return false;
    if (::pipe2(m_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_thread.reset(new QThread);
    m_thread->setObjectName(name);
    m_context = new QObject;
    auto* notifier = new QSocketNotifier(m_wakeFds[0], QSocketNotifier::Read, m_context);
    QObject::connect(notifier, &QSocketNotifier::activated, m_context, [this] { RunCalls(); });
    m_context->moveToThread(m_thread.get());
    m_thread->start();
    return true;
}

void PeerThread::Run(const std::function<void()>& fn) const
{
    Call call{&fn, false};
    std::unique_lock<std::mutex> lock(m_mutex);
    m_calls.push_back(&call);
    const char wake = 1;
    (void)!::write(m_wakeFds[1], &wake, 1);
    m_done.wait(lock, [&call] { return call.done; });
}

void PeerThread::RunCalls()
{
    // Drained before the queue is read: a call added later leaves a new byte and so a new wake-up.
    // The loop ends because the pipe is non-blocking.
    char drain[64];
    while (::read(m_wakeFds[0], drain, sizeof(drain)) > 0) {
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_calls.empty()) {
        Call* call = m_calls.front();
        m_calls.pop_front();
        lock.unlock();
        (*call->fn)();
        lock.lock();
        // Set under the lock: call lives on the stack of the waiting Run and is gone once that
        // returns.
        call->done = true;
        m_done.notify_all();
    }
}

void PeerThread::Stop(const std::function<void()>& last)
{
    if (!m_thread)
        return;
    QObject* context = m_context;
    Run([&last, context] {
        if (last)
            last();
        context->deleteLater();  // with the notifier, once this call has returned
    });
    m_context = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
    m_wakeFds[0] = m_wakeFds[1] = -1;
}

}  // namespace mirelpeers
