// The hermit display's pieces: the per-friend timer that ends a friend's "shown online" period
// and the event that carries the change to the friend manager on the GUI thread.
#pragma once

#include "client/core/KovBaseEvent.h"

#include <QtCore/QString>

class QTimer;

// Message id of the hermit event.
constexpr qint32 kMsgFriendHermit = 0x300D;

// A user id and whether the friend is to be shown online.
class KovHermitEvent : public KovBaseEvent
{
public:
    KovHermitEvent(const QString& userID, bool showOnline);
    eLum::KovEvent* Clone() const override;

    QString GetUserID() const { return m_strUserID; }
    bool IsShowOnline() const { return m_bShowOnline; }

private:
    QString m_strUserID;
    bool m_bShowOnline;
};

// One friend's hermit timer. It lives on the GUI thread; its expiry posts a hermit event that ends
// the friend's online display.
class FriendHermitTimer
{
public:
    explicit FriendHermitTimer(const QString& userID);
    ~FriendHermitTimer();
    FriendHermitTimer(const FriendHermitTimer&) = delete;
    FriendHermitTimer& operator=(const FriendHermitTimer&) = delete;

    // Starts the period (restarting a running one).
    void Start(int intervalMs = 30000);
    void Stop();
    bool IsRunning() const;
    QString GetUserID() const { return m_strUserID; }

private:
    QString m_strUserID;
    QTimer* m_pTimer = nullptr;
};
