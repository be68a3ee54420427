#include "client/logic/Friend/AddFriendReq.h"

#include <QtCore/QTimer>

namespace {

// How long the target's profile may take before the request ends.
constexpr int kAddFriendTimeoutMs = 35000;

}  // namespace

AddFriendReq::AddFriendReq(const QString& userID, const QString& text)
    : m_strUserID(userID), m_strText(text), m_pTimer(new QTimer(this))
{
    connect(m_pTimer, &QTimer::timeout, this, &AddFriendReq::SlotReqTimeout);
    m_pTimer->start(kAddFriendTimeoutMs);
}

AddFriendReq::~AddFriendReq()
{
    StopTimer();
}

bool AddFriendReq::StopTimer()
{
    if (!m_pTimer)
        return false;
    const bool running = m_pTimer->isActive();
    m_pTimer->stop();
    delete m_pTimer;
    m_pTimer = nullptr;
    return running;
}

void AddFriendReq::SetFriendDetails(const Msg_CAB2APP_GetFriendDetails& details)
{
    m_details = details;
}

void AddFriendReq::SlotReqTimeout()
{
    // The (repeating) timer is still running at its time-out and released here, so a request
    // times out at most once.
    if (StopTimer())
        emit SigReqTimeout(m_strUserID);
}
