#include "components/chatlink/engine/XmppPump.h"

#include "components/chatlink/engine/AsyncSocket.h"
#include "components/chatlink/engine/PreXmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "platform/talkbase/Thread.h"

#include <memory>

namespace buzz {

namespace {
constexpr uint32_t MSG_RUN = 0;
constexpr uint32_t MSG_POLL = 1;
}  // namespace

XmppPump::XmppPump() : m_client(new XmppClient(this))
{
    SignalTimeoutChange.connect(this, &XmppPump::OnTimeoutChange);
}

XmppPump::~XmppPump()
{
    talk_base::Thread::Current()->Clear(this);
}

XmppClient* XmppPump::client()
{
    return m_client && IsChildTask(m_client) ? m_client : nullptr;
}

void XmppPump::DoLogin(const XmppClientSettings& settings, AsyncSocket* socket, PreXmppAuth* auth)
{
    std::unique_ptr<AsyncSocket> ownedSocket(socket);
    std::unique_ptr<PreXmppAuth> ownedAuth(auth);
    XmppClient* c = client();
    if (!c)
        return;
    c->SignalStateChange.connect(this, &XmppPump::OnStateChange);
    if (c->Connect(settings, ownedSocket.release(), ownedAuth.release()) != XMPP_RETURN_OK) {
        // Nothing to log in over (no socket, or a transport this client does not have): the
        // attempt is reported as started and ended as a failed connection, and the client ends
        // without running.
        if (m_state != 1) {
            m_state = 1;
            SignalStateChange(1, 0, 0);
        }
        m_state = 5;
        SignalStateChange(5, XmppEngine::ERROR_SOCKET, 0);
        c->Abort();  // the runner would otherwise step it without its connection
        return;
    }
    c->StartLoginTimeout();
    if (m_state != 1) {
        m_state = 1;
        SignalStateChange(1, 0, 0);
    }
    c->Start();
}

void XmppPump::DoDisconnect()
{
    if (XmppClient* c = client())
        c->Disconnect();
    if (m_state != 5) {
        m_state = 5;
        SignalStateChange(5, 0, 0);
    }
}

void XmppPump::OnStateChange(int state, int error, int subcode)
{
    if (state == m_state)
        return;
    m_state = state;
    SignalStateChange(state, error, subcode);
}

void XmppPump::WakeTasks()
{
    // One pending run serves every wake-up that comes before it.
    if (m_runPending)
        return;
    m_runPending = true;
    talk_base::Thread::Current()->Post(this, MSG_RUN);
}

void XmppPump::OnTimeoutChange()
{
    talk_base::Thread* thread = talk_base::Thread::Current();
    thread->Clear(this, MSG_POLL);
    const int64_t next = next_task_timeout();
    if (next == 0)
        return;
    const int64_t delay = next - CurrentTime();
    thread->PostDelayed(delay > 0 ? static_cast<int>(delay) : 0, this, MSG_POLL);
}

void XmppPump::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id == MSG_POLL)
        PollTasks();
    else
        m_runPending = false;
    RunTasks();
}

}  // namespace buzz
