// A thread with a Qt event loop for a peer server, and a way to run code on it from any thread.
// The thread is a plain std::thread joined at Stop, and the hand-over is a queue under a
// std::mutex plus a pipe that wakes the loop, so every access they order is visible to race
// checkers (which see neither Qt's cross-thread queues nor QThread's own wait).
#pragma once

#include <QtCore/QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QEventLoop;
class QObject;

namespace mirelpeers {

class PeerThread
{
public:
    PeerThread();
    ~PeerThread();
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;

    // Starts the thread; false when it cannot.
    bool Start(const QString& name);
    // Runs fn on the thread and waits for it to return.
    void Run(const std::function<void()>& fn) const;
    // Runs fn on the thread (to free what lives there), then ends the thread.
    void Stop(const std::function<void()>& last);
    bool Running() const { return m_thread.joinable(); }
    // A QObject that lives on the thread: a parent for the server's objects.
    QObject* Context() const { return m_context; }

private:
    void Serve();
    void RunCalls();

    struct Call
    {
        const std::function<void()>* fn;
        bool done;
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    mutable std::deque<Call*> m_calls;
    int m_wakeFds[2] = {-1, -1};
    std::thread m_thread;
    bool m_ready = false;
    QEventLoop* m_loop = nullptr;  // on the thread
    QObject* m_context = nullptr;  // on the thread
};

}  // namespace mirelpeers
