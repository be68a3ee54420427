#include "components/chatlink/core/XmppThread.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppLog.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppPump.h"

namespace CHATLINK {

namespace {
// Message id of the pump's own handler that makes it run its tasks.
constexpr uint32_t kPumpRunMessage = 0;
}  // namespace

XmppThread::XmppThread(CRcsZorvClient* owner)
    : talk_base::Thread(nullptr), m_owner(owner), m_log(new CXMPPLog)
{
    SetName("chatlink-xmpp");
}

XmppThread::~XmppThread()
{
    Stop();
    // Normally the owner has deleted the pump on this thread already; without a running thread
    // nothing else can touch it.
    delete m_pump;
    m_pump = nullptr;
}

buzz::XmppPump* XmppThread::GetPump()
{
    if (!m_pump) {
        m_pump = new buzz::XmppPump;
        m_pump->SignalStateChange.connect(this, &XmppThread::OnStateChange);
        if (buzz::XmppClient* client = m_pump->client()) {
            client->SignalLogInput.connect(m_log.get(), &CXMPPLog::OnReceiveLog);
            client->SignalLogOutput.connect(m_log.get(), &CXMPPLog::OnSendLog);
        }
        PostDelayed(kTickMs, this, XMPP_THREAD_MSG_PUMP_TICK);
    }
    return m_pump;
}

void XmppThread::OnMessage(talk_base::Message* msg)
{
    switch (msg->message_id) {
        case XMPP_THREAD_MSG_PUMP_DESTORY:
            CHATLINK_LOG(LOG_INFO, "XMPP_THREAD_MSG_PUMP_DESTORY");
            if (m_pump)
                m_pump->DoDisconnect();
            break;
        case XMPP_THREAD_MSG_PUMP_DELETE:
            CHATLINK_LOG(LOG_INFO, "XMPP_THREAD_MSG_PUMP_DELETE");
            DeletePump();
            break;
        case XMPP_THREAD_MSG_PUMP_TICK:
            if (m_pump) {
                PostDelayed(kTickMs, this, XMPP_THREAD_MSG_PUMP_TICK);
                PostDelayed(kTickMs, m_pump, kPumpRunMessage);
            }
            break;
        case XMPP_THREAD_MSG_PUMP_DISCARD:
            Clear(this);
            DeletePump();
            break;
        case XMPP_THREAD_MSG_INVOKE:
            if (auto* data =
                    static_cast<talk_base::TypedMessageData<const std::function<void()>*>*>(msg->pdata))
                (*data->data())();
            msg->pdata = nullptr;  // the caller's own, on its stack (see Invoke)
            break;
        default:
            break;
    }
    delete msg->pdata;
    msg->pdata = nullptr;
}

void XmppThread::Invoke(const std::function<void()>& fn)
{
    if (IsCurrent()) {
        fn();
        return;
    }
    // The data lives on the caller's stack: a send that is cleared before it runs (the thread
    // stopping) returns without running it, and nothing is left to free.
    talk_base::TypedMessageData<const std::function<void()>*> data(&fn);
    Send(this, XMPP_THREAD_MSG_INVOKE, &data);
}

std::string XmppThread::NextStanzaId()
{
    std::shared_ptr<buzz::StanzaIdSource> ids;
    {
        std::lock_guard<std::mutex> guard(m_idsLock);
        ids = m_ids;
    }
    return ids ? ids->Next() : std::string();
}

void XmppThread::DeletePump()
{
    buzz::XmppPump* pump = m_pump;
    m_pump = nullptr;
    delete pump;  // with the client and its tasks; drops the pump's queued messages
}

void XmppThread::OnStateChange(int state, int errorType, int errorCode)
{
    CHATLINK_LOG(LOG_INFO, "state: %d, err_type: %d, err_code: %d", state, errorType, errorCode);
    buzz::XmppClient* client = m_pump ? m_pump->client() : nullptr;
    {
        // Before the state is published: a caller that sees the session open finds its ids.
        std::lock_guard<std::mutex> guard(m_idsLock);
        if (state == 3 && client)
            m_ids = client->IdSource();
        else if (state == 5)
            m_ids.reset();
    }
    if (state == 5) {
        // No tick or stop remains queued; the pump goes once the current processing has ended.
        // Queued before the services hear of the close, so that a login they ask for in answer
        // finds the old pump gone.
        // Functions handed over by Invoke stay: their callers wait for them and need their results.
        Clear(this, XMPP_THREAD_MSG_PUMP_TICK);
        Clear(this, XMPP_THREAD_MSG_PUMP_DESTORY);
        Clear(this, XMPP_THREAD_MSG_PUMP_DELETE);
        Post(this, XMPP_THREAD_MSG_PUMP_DELETE);
    }
    // Published after the deletion is queued: whoever sees the closed state and then posts a
    // login to this thread has it handled after the old pump is gone, never on the old pump
    // that the queued deletion would then take with the new login.
    m_lastState.store(state, std::memory_order_release);
    m_owner->SignalStateChange(state, client);
    m_owner->SignalStateChangeDetail(state, client, errorType, errorCode);
}

void XmppThread::DiscardEndedPump()
{
    if (m_pump && !m_pump->client())
        DeletePump();
}

}  // namespace CHATLINK
