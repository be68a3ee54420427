// One add-friend request of the user: the target, the verification text the user gave with it,
// the target's profile once it arrived, and the time-out that ends the request when the profile
// does not come.
#pragma once

#include "client/services/CAB/CABResults.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QTimer;

class AddFriendReq : public QObject
{
    Q_OBJECT

public:
    explicit AddFriendReq(const QString& userID, const QString& text = QString());
    ~AddFriendReq() override;

    // Stops and frees the time-out; true when it was running.
    bool StopTimer();
    void SetFriendDetails(const Msg_CAB2APP_GetFriendDetails& details);

    QString GetUserID() const { return m_strUserID; }
    QString GetText() const { return m_strText; }
    Msg_CAB2APP_GetFriendDetails GetFriendDetails() const { return m_details; }

signals:
    void SigReqTimeout(const QString& userID);

public slots:
    void SlotReqTimeout();

private:
    QString m_strUserID;
    QString m_strText;
    Msg_CAB2APP_GetFriendDetails m_details;
    QTimer* m_pTimer = nullptr;
};
