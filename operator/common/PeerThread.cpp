/*
 * Runs a Qt event loop on a std::thread and executes callers' functions there one at a time. Start
 * makes the pipe and waits until Serve has published the loop. Run queues a call, writes a byte to
 * the pipe and blocks until RunCalls marks it done; Stop hands over its last function the same
 * way, together with the loop's quit, then joins.
 */
#include "operator/common/PeerThread.h"

#include <QtCore/QEventLoop>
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
    if (m_thread.joinable())
        return false;
    // Non-blocking, so that the drain loop in RunCalls ends once the pipe is empty.
    if (::pipe2(m_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_ready = false;
    m_thread = std::thread([this, name] {
        QThread::currentThread()->setObjectName(name);
        Serve();
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_ready; });
    return true;
}

void PeerThread::Serve()
{
    QEventLoop loop;
    QObject* context = new QObject;
    auto* notifier = new QSocketNotifier(m_wakeFds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [this] { RunCalls(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loop = &loop;
        m_context = context;
        m_ready = true;
        m_done.notify_all();
    }
    RunCalls();  // a call that came before the notifier was there
    loop.exec();
    delete context;  // with whatever the server left under it, on its own thread
}

void PeerThread::Run(const std::function<void()>& fn) const
{
    // Lives on this stack while the queue points at it, so Run may return only after done is set.
    Call call{&fn, false};
    std::unique_lock<std::mutex> lock(m_mutex);
    m_calls.push_back(&call);
    const char wake = 1;
    (void)!::write(m_wakeFds[1], &wake, 1);
    m_done.wait(lock, [&call] { return call.done; });
}

void PeerThread::RunCalls()
{
    // Drained before the queue is looked at: a call pushed later writes a new byte and wakes the
    // loop again.
    char drain[64];
    while (::read(m_wakeFds[0], drain, sizeof(drain)) > 0) {
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_calls.empty()) {
        Call* call = m_calls.front();
        m_calls.pop_front();
        // Released so that other threads can queue calls while fn runs.
        lock.unlock();
        (*call->fn)();
        lock.lock();
        call->done = true;
        m_done.notify_all();
    }
}

void PeerThread::Stop(const std::function<void()>& last)
{
    if (!m_thread.joinable())
        return;
    QEventLoop* loop = m_loop;
    Run([&last, loop] {
        if (last)
            last();
        loop->quit();
    });
    m_thread.join();
    m_loop = nullptr;
    m_context = nullptr;
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
    m_wakeFds[0] = m_wakeFds[1] = -1;
}

}  // namespace mirelpeers
