// What the message records and history ask of the account logic: the signed-in user's id and the
// user data root. The account logic installs the real answers once it exists; until then the
// default knows no user (the root is the directory layout's). Tests install their own. Group
// members' names come through GroupMemberNames. Read and set on the GUI thread.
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

    // The installed environment, never null.
    static const MessageEnvironment& Get();
    // Installs `environment` (not owned; null restores the default).
    static void Set(const MessageEnvironment* environment);
};
