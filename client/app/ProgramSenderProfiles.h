// What the message manager learns from the friend manager about the senders whose messages wait:
// a friend list (or a new friend) that names a waiting sender releases the messages as a friend's;
// a sender's profile from the address book releases them as a stranger's, with the stranger's
// contact row stored first so that the windows show the name and the picture. A profile that
// comes before the friend list is kept until the list is there (the sender may be on it).
// Installed by ProgramWiring for the life of the main window; GUI thread only.
#pragma once

#include "client/services/CAB/CABResults.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class ProgramSenderProfiles : public QObject
{
public:
    ProgramSenderProfiles();

private:
    void Profile(const QString& userId, const Msg_CAB2APP_GetFriendDetails& profile);
    void ApplyKeptProfiles();

    QMap<QString, Msg_CAB2APP_GetFriendDetails> m_kept;
    // Looks once a second whether the friend list is there while profiles are kept.
    QTimer m_listWait;
};
