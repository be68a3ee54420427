/*
 * Owns the XMPP thread and publishes the current client object through an atomic pointer that does
 * not own it. Init starts the thread, Login then runs on it, and Logout only posts a request and
 * returns without waiting.
 */
#include "components/chatlink/core/RcsZorvClient.h"

#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/AsyncSocket.h"
#include "components/chatlink/engine/PreXmppAuth.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppPump.h"

#include <atomic>

namespace CHATLINK {

namespace {
std::atomic<CRcsZorvClient*> g_zorvClient{nullptr};
}  // namespace

CRcsZorvClient* ZorvClient()
{
    return g_zorvClient.load(std::memory_order_acquire);
}

void SetZorvClient(CRcsZorvClient* client)
{
    g_zorvClient.store(client, std::memory_order_release);
}

void RunOnXmppThread(const std::function<void()>& fn)
{
    CRcsZorvClient* client = ZorvClient();
    XmppThread* thread = client ? client->Thread() : nullptr;
    // A caller already on the XMPP thread runs the function directly, as waiting for its own queue
    // would never end.
    if (thread && thread->IsRunning() && !thread->IsCurrent())
        thread->Invoke(fn);
    else
        fn();
}

CRcsZorvClient::CRcsZorvClient() : m_thread(new XmppThread(this)) {}

CRcsZorvClient::~CRcsZorvClient()
{
    // The pump has to go while its thread still handles messages, so this waiting Send comes
    // before Stop.
    if (m_thread->IsRunning())
        m_thread->Send(m_thread.get(), XmppThread::XMPP_THREAD_MSG_PUMP_DISCARD);
    m_thread->Stop();
    m_thread.reset();
}

bool CRcsZorvClient::Init()
{
    return m_thread->IsRunning() || m_thread->Start();
}

void CRcsZorvClient::Login(const buzz::XmppClientSettings& settings, buzz::AsyncSocket* socket,
                           buzz::PreXmppAuth* auth, int loginTimeoutSeconds)
{
    // An ended pump is dropped first so that GetPump does not hand it out for the new login.
    m_thread->DiscardEndedPump();
    buzz::XmppPump* pump = m_thread->GetPump();
    if (buzz::XmppClient* client = pump->client())
        client->set_login_timeout(loginTimeoutSeconds);
    pump->DoLogin(settings, socket, auth);
}

void CRcsZorvClient::Logout()
{
    m_thread->Post(m_thread.get(), XmppThread::XMPP_THREAD_MSG_PUMP_DESTORY);
}

}  // namespace CHATLINK
