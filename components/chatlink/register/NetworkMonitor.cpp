#include "components/chatlink/register/NetworkMonitor.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/register/NetworkSource.h"
#include "platform/talkbase/Thread.h"

#include <vector>

namespace REGISTER {

CNetworkMonitor::CNetworkMonitor(INetworkSource* source)
    : m_source(source ? source : new CSystemNetworkSource)
{
}

CNetworkMonitor::~CNetworkMonitor()
{
    Stop();
    m_thread.reset();
}

void CNetworkMonitor::Start(int interval)
{
    if (m_started) {
        m_thread->Post(this, MSG_QUERY);
        return;
    }
    m_interval = interval > 0 ? interval : 1;
    if (m_thread)
        m_thread->Stop();
    m_thread.reset(new talk_base::Thread);
    m_thread->SetName("chatlink-netmon");
    if (m_thread->Start()) {
        m_started = true;
        m_thread->Post(this, MSG_QUERY);
    } else {
        m_started = false;
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "start netmonitor fail");
    }
}

void CNetworkMonitor::Stop()
{
    if (m_thread) {
        m_thread->Clear(this);
        m_thread->Stop();
    }
    m_started = false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_state = STATE_IDLE;
}

void CNetworkMonitor::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_state = STATE_WATCHING;
}

void CNetworkMonitor::SetLocalIP(const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_localIp = address;
}

int CNetworkMonitor::State() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

void CNetworkMonitor::QueryNetwork()
{
    const unsigned finding = m_source->IsNetworkAlive() ? NET_AVAILABLE : NET_UNAVAILABLE;
    SignalNetworkState(finding);
    bool startChecks = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_state == STATE_IDLE) {
            m_state = static_cast<int>(finding);
            startChecks = true;
        }
    }
    if (startChecks)
        talk_base::Thread::Current()->PostDelayed(kCheckMs, this, MSG_CHECK);
}

void CNetworkMonitor::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id == MSG_QUERY)
        QueryNetwork();
    else if (msg->message_id == MSG_CHECK)
        Check();
    delete msg->pdata;
    msg->pdata = nullptr;
    ++m_checks;
}

void CNetworkMonitor::Check()
{
    int state;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        state = m_state;
    }
    if (state == STATE_IDLE)
        return;
    const bool alive = m_source->IsNetworkAlive();
    int next = state;
    unsigned finding = 0;
    switch (state) {
        case STATE_AVAILABLE:
        case STATE_ADDRESS_GONE:
            if (!alive) {
                next = STATE_UNAVAILABLE;
                finding = NET_UNAVAILABLE;
            }
            break;
        case STATE_UNAVAILABLE:
            m_aliveCount = alive ? m_aliveCount + 1 : 0;
            if (m_aliveCount >= m_interval) {
                next = STATE_AVAILABLE;
                finding = NET_AVAILABLE;
            }
            break;
        case STATE_WATCHING:
            if (!alive) {
                next = STATE_UNAVAILABLE;
                finding = NET_UNAVAILABLE;
            } else if (!LocalAddressHeld()) {
                next = STATE_ADDRESS_GONE;
                finding = NET_ADDRESS_GONE;
            }
            break;
        default:
            break;
    }
    {
        // A Reset or Stop from the XMPP thread since the check began wins over its outcome.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_state == state)
            m_state = next;
        else
            finding = 0;
    }
    if (finding)
        SignalNetworkState(finding);
    talk_base::Thread::Current()->PostDelayed(kCheckMs, this, MSG_CHECK);
}

bool CNetworkMonitor::LocalAddressHeld()
{
    std::string local;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        local = m_localIp;
    }
    std::vector<std::string> addresses;
    if (!m_source->AdapterAddresses(&addresses))
        return false;
    for (const std::string& address : addresses) {
        if (!address.empty() && address == local)
            return true;
    }
    return false;
}

}  // namespace REGISTER
