// A small SIP user agent on the stack for the tests against SIPp: its own UDP socket on
// 127.0.0.1, a thread that hands received datagrams to the stack, runs it every few milliseconds,
// lets the digest library answer challenges, and keeps every other event for the test. Messages go
// out through the digest library (credentials) and the socket, as callsig sends them.
#pragma once

#include "platform/sipwire/sipwire.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace siptest {

struct AgentEvent
{
    int type = 0;
    int status = 0;  // of the event's message (0 for a request or none)
    std::string method;
    int tid = 0, did = 0, sid = 0, rid = 0, cid = 0;
};

class SipTestAgent
{
public:
    // Starts the stack with the digest user (user, password) and the agent's thread; requests go to
    // 127.0.0.1:peerPort. Only one agent runs at a time.
    SipTestAgent(int peerPort, const char* user, const char* password);
    ~SipTestAgent();

    bool Ready() const { return m_fd >= 0; }
    int Port() const { return m_port; }
    std::string ContactUri(const std::string& user) const;

    // The next event of type within timeoutMs (events of other types before it stay queued);
    // type 0 when none came.
    AgentEvent Wait(int type, int timeoutMs = 10000);
    // Every event seen so far, in order (types), for failure messages.
    std::string History() const;

private:
    void Run();
    static int Send(qsip_message* message, const char* host, int port);

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<AgentEvent> m_events;
    std::string m_history;
};

}  // namespace siptest
