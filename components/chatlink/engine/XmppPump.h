// Runs one XMPP client on the calling kit thread: the task runner of the client and its service
// tasks, woken by posted messages and by its earliest task deadline. It relays the client's state
// changes once per new state.
#pragma once

#include "components/chatlink/engine/XmppClientSettings.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/Task.h"

namespace buzz {

class AsyncSocket;
class PreXmppAuth;
class XmppClient;

class XmppPump : public talk_base::MessageHandler, public talk_base::TaskRunner
{
public:
    XmppPump();
    ~XmppPump() override;

    // The client while it lives (the runner deletes it once its stream has ended), else null.
    XmppClient* client();

    // Connects the client's state signal, connects, arms the login time-out, reports state 1 and
    // starts the client. Nothing once the client has ended. A client that cannot take the
    // connection reports 1 and then 5 with the socket error, and is not started.
    void DoLogin(const XmppClientSettings& settings, AsyncSocket* socket, PreXmppAuth* auth);
    // Disconnects a live client and reports state 5 (once).
    void DoDisconnect();

    int last_state() const { return m_state; }

    void WakeTasks() override;
    void OnMessage(talk_base::Message* msg) override;

    sigslot::signal3<int, int, int> SignalStateChange;

private:
    void OnStateChange(int state, int error, int subcode);
    void OnTimeoutChange();

    XmppClient* m_client;
    int m_state = 0;
    bool m_runPending = false;
};

}  // namespace buzz
