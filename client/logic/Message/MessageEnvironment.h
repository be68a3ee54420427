// What the message records and history ask of the account and group logic: the signed-in user's
// id, the user data root and a group member's display name. The account logic installs the real
// answers once it exists; until then the default knows no user and no member names (the root is
// the directory layout's). Tests install their own. Read and set on the GUI thread.
#pragma once

#include <QtCore/QString>

class MessageEnvironment
{
public:
    virtual ~MessageEnvironment();

    // The signed-in user's id; empty before a login.
    virtual QString CurrentUserId() const;
    // The user data root, ending in "/".
    virtual QString UserDataRoot() const;
    // The display name of member `userId` in group `groupId`; empty when unknown.
    virtual QString GroupMemberDisplayName(const QString& groupId, const QString& userId) const;

    // The installed environment, never null.
    static const MessageEnvironment& Get();
    // Installs `environment` (not owned; null restores the default).
    static void Set(const MessageEnvironment* environment);
};
