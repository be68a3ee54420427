// The connections of the whole operator process that have not logged in: HTTP connections, XMPP
// links before their login and binding sessions before theirs, on whatever server thread they live.
// Each holds a descriptor of the one limit the process has, and the per-address bounds of the
// servers do not stop a local program that connects from many loopback addresses; past the
// process-wide bound a newcomer takes the place of the one counted the longest ago, those that
// have begun their login (or request) last, so that a real login always gets a descriptor.
//
// The bound is 0 (none) until the program sets it (operator/app/main.cpp, from its descriptor
// limit). Every operation may be called from any thread; one taken to make room is closed on its
// owner's thread, and is not counted from that moment on.
#pragma once

#include <QtCore/QObject>

class QTcpServer;

#include <functional>
#include <map>
#include <mutex>

namespace mirelpeers {

class UnloggedConnections
{
public:
    static UnloggedConnections& Instance();

    void SetBound(int bound);
    int Bound() const;
    int Count() const;

    // Counts a new one (0 when no bound is set: nothing is counted); at the bound the oldest other
    // is taken first: its `close` runs queued on its `owner`'s thread. The owner must Leave before
    // it is destroyed.
    quint64 Enter(QObject* owner, std::function<void()> close);
    // It has begun its login or request: it is taken only once none that has not is left.
    void Begin(quint64 ticket);
    // It logged in, or is gone (0 or a ticket taken already: nothing).
    void Leave(quint64 ticket);

private:
    class QueuedClose;
    struct Entry
    {
        QObject* owner;
        std::function<void()> close;
        bool begun = false;
    };
    mutable std::mutex m_mutex;
    std::map<quint64, Entry> m_entries;  // by ticket, so in order of arrival
    quint64 m_next = 1;
    int m_bound = 0;
};

// A listener that finds the process out of descriptors stops accepting for good; this makes it try
// again shortly after, once some are free.
void KeepAccepting(QTcpServer* server);

}  // namespace mirelpeers
