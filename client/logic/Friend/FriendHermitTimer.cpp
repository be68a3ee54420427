/*
 * Ends a friend's online display by posting a hermit event, its online flag false, to the friend
 * manager when a one-shot timer runs out.
 */
#include "client/logic/Friend/FriendHermitTimer.h"

#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

KovHermitEvent::KovHermitEvent(const QString& userID, bool showOnline)
    : KovBaseEvent(kMsgFriendHermit, -1, QByteArray(), true), m_strUserID(userID), m_bShowOnline(showOnline)
{
}

eLum::KovEvent* KovHermitEvent::Clone() const
{
    return new KovHermitEvent(m_strUserID, m_bShowOnline);
}

FriendHermitTimer::FriendHermitTimer(const QString& userID) : m_strUserID(userID) {}

FriendHermitTimer::~FriendHermitTimer()
{
    Stop();
}

void FriendHermitTimer::Start(int intervalMs)
{
    Stop();
    m_pTimer = new QTimer;
    m_pTimer->setSingleShot(true);
    // The lambda holds its own copy of the id and not this, so it needs nothing from the
    // FriendHermitTimer.
    const QString userID = m_strUserID;
    // The timer lives on the GUI thread, so its expiry and a restart never run at the same time.
    QObject::connect(m_pTimer, &QTimer::timeout, [userID]() {
        QCoreApplication::postEvent(CFriendMgr::GetInstance(), new KovHermitEvent(userID, false));
    });
    m_pTimer->start(intervalMs);
}

void FriendHermitTimer::Stop()
{
    delete m_pTimer;
    // Null lets Stop run twice, from Start and then the destructor, without a double delete.
    m_pTimer = nullptr;
}

bool FriendHermitTimer::IsRunning() const
{
    return m_pTimer && m_pTimer->isActive();
}
