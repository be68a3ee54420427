// Watches the machine's network connectivity on a thread of its own: a query at start, then one
// check a second, reporting every finding through SignalNetworkState (on the monitor's thread):
// 1 network available, 2 network unavailable, 3 the local address of the session is gone.
//
// States: 0 not running; 1 available; 2 unavailable (recovery is reported after `interval`
// alive checks in a row); 3 local address gone (checked as 1); 4 watching the local address.
// Start, Stop, Reset and SetLocalIP are called from the XMPP thread while the checks run on the
// monitor's thread; the state and the local address are shared under one lock.
#pragma once

#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace talk_base {
class Thread;
}

namespace REGISTER {

class INetworkSource;

class CNetworkMonitor : public sigslot::has_slots, public talk_base::MessageHandler
{
public:
    enum { NET_AVAILABLE = 1, NET_UNAVAILABLE = 2, NET_ADDRESS_GONE = 3 };
    enum {
        STATE_IDLE = 0,
        STATE_AVAILABLE = 1,
        STATE_UNAVAILABLE = 2,
        STATE_ADDRESS_GONE = 3,
        STATE_WATCHING = 4
    };
    enum { MSG_QUERY = 0, MSG_CHECK = 1 };
    enum { kCheckMs = 1000 };

    // source: the system's interfaces when null (the monitor owns what it is given).
    explicit CNetworkMonitor(INetworkSource* source = nullptr);
    ~CNetworkMonitor() override;

    // First start: the interval (1 when not positive), a new thread and an immediate query. Once
    // started: only a query (the current finding is reported again).
    void Start(int interval);
    // Stops the thread (dropping its pending checks); back to state 0.
    void Stop();
    // Watch the local address from the next check on.
    void Reset();
    void SetLocalIP(const std::string& address);
    // Reports the current finding and starts the checks when none run.
    void QueryNetwork();

    bool Started() const { return m_started; }
    int State() const;
    int Interval() const { return m_interval.load(); }
    // Queries and checks done so far, counted once each has posted its follow-up (for tests that
    // step a fake clock).
    int Checks() const { return m_checks.load(); }

    void OnMessage(talk_base::Message* msg) override;

    sigslot::signal1<unsigned> SignalNetworkState;

private:
    void Check();
    bool LocalAddressHeld();

    std::unique_ptr<INetworkSource> m_source;
    std::unique_ptr<talk_base::Thread> m_thread;
    mutable std::mutex m_lock;  // m_state and m_localIp
    std::string m_localIp;
    int m_state = STATE_IDLE;
    bool m_started = false;
    std::atomic<int> m_interval{1};
    int m_aliveCount = 0;  // monitor thread only
    std::atomic<int> m_checks{0};
};

}  // namespace REGISTER
