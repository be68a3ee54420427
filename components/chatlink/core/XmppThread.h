// The one thread on which all of chatlink's protocol work runs: it owns the pump of the current
// login (created on the first login, deleted after the stream closed), ticks it once a second so
// that task time-outs are examined, relays the pump's state changes to the services through the
// client object's two state signals and keeps the last state for the logged-in gate.
//
// Services post their commands to this thread with the command id as message id and the parameter
// object as message data, addressed to their own handlers; only messages addressed to the thread
// itself reach OnMessage below.
#pragma once

#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace buzz {
class StanzaIdSource;
class XmppPump;
}  // namespace buzz

namespace CHATLINK {

class CRcsZorvClient;
class CXMPPLog;

class XmppThread : public talk_base::Thread, public talk_base::MessageHandler, public sigslot::has_slots
{
public:
    enum {
        XMPP_THREAD_MSG_PUMP_DESTORY = 1,  // stop the client (logout)
        XMPP_THREAD_MSG_PUMP_DELETE = 2,   // delete the pump after its stream closed
        XMPP_THREAD_MSG_PUMP_TICK = 3,     // run the pump's tasks once a second
        XMPP_THREAD_MSG_PUMP_DISCARD = 4,  // delete the pump at shutdown, whatever its state
        XMPP_THREAD_MSG_INVOKE = 5,        // run a function handed over by Invoke
    };
    enum { kTickMs = 1000 };

    explicit XmppThread(CRcsZorvClient* owner);
    ~XmppThread() override;

    // On this thread: the pump, created on first use (connected to the stanza log, ticking).
    buzz::XmppPump* GetPump();
    // Deletes a pump whose client has ended (a new login needs a new pump).
    void DiscardEndedPump();
    // The pump if there is one (this thread only).
    buzz::XmppPump* CurrentPump() const { return m_pump; }

    // The last engine state reported (0 before the first); readable from any thread.
    int LastState() const { return m_lastState.load(std::memory_order_acquire); }

    // Runs `fn` on this thread and waits for it (at once when called on this thread; not at all
    // when the thread does not run).
    void Invoke(const std::function<void()>& fn);

    // A fresh stanza id of the open session's client, from any thread without waiting for this
    // one (empty while no session is open).
    std::string NextStanzaId();

    void OnMessage(talk_base::Message* msg) override;
    void OnStateChange(int state, int errorType, int errorCode);

private:
    void DeletePump();

    CRcsZorvClient* m_owner;
    buzz::XmppPump* m_pump = nullptr;
    std::unique_ptr<CXMPPLog> m_log;
    std::atomic<int> m_lastState{0};
    std::mutex m_idsLock;
    std::shared_ptr<buzz::StanzaIdSource> m_ids;  // the open session's, under m_idsLock
};

}  // namespace CHATLINK
