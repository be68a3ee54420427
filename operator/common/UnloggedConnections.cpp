#include "operator/common/UnloggedConnections.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

namespace mirelpeers {

// The close of one taken to make room, queued to its owner's thread. Qt hands the call over
// through its posted-event list under a lock inside libQt5Core that ThreadSanitizer cannot see; the
// call is made under the registry's lock and reads what it carries only once it holds that lock
// too, so the hand-over is ordered where the checker sees it.
class UnloggedConnections::QueuedClose
{
public:
    explicit QueuedClose(std::function<void()> close) : m_close(std::move(close)) {}

    void operator()()
    {
        std::function<void()> close;
        {
            std::lock_guard<std::mutex> lock(Instance().m_mutex);
            close = std::move(m_close);
        }
        if (close)
            close();
    }

private:
    std::function<void()> m_close;
};

UnloggedConnections& UnloggedConnections::Instance()
{
    static UnloggedConnections instance;
    return instance;
}

void UnloggedConnections::SetBound(int bound)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bound = bound > 0 ? bound : 0;
}

int UnloggedConnections::Bound() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bound;
}

int UnloggedConnections::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

quint64 UnloggedConnections::Enter(QObject* owner, std::function<void()> close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bound == 0)
        return 0;
    while (static_cast<int>(m_entries.size()) >= m_bound) {
        // The oldest that has not begun, else the oldest of all.
        auto taken = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!it->second.begun) {
                taken = it;
                break;
            }
        }
        // Its owner is alive: it leaves under this lock before it goes, and the queued call dies
        // with it.
        QMetaObject::invokeMethod(taken->second.owner, QueuedClose(std::move(taken->second.close)),
                                  Qt::QueuedConnection);
        m_entries.erase(taken);
    }
    const quint64 ticket = m_next++;
    m_entries.emplace(ticket, Entry{owner, std::move(close)});
    return ticket;
}

void UnloggedConnections::Begin(quint64 ticket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_entries.find(ticket);
    if (found != m_entries.end())
        found->second.begun = true;
}

void UnloggedConnections::Leave(quint64 ticket)
{
    if (ticket == 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(ticket);
}

void KeepAccepting(QTcpServer* server)
{
    QObject::connect(server, &QTcpServer::acceptError, server, [server](QAbstractSocket::SocketError) {
        QTimer::singleShot(100, server, [server] { server->resumeAccepting(); });
    });
}

}  // namespace mirelpeers
