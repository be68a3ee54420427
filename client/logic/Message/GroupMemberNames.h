// The display names of group members, as the group logic knows them. Everything that needs a
// member's name asks through this one interface: the message records when they store a group
// message, and the message view when it titles a batch of group messages. The group logic
// implements it and installs itself once (Install); until then, and after Install(nullptr), no
// member has a name. Installed and asked on the GUI thread.
#pragma once

#include <QtCore/QString>

class GroupMemberNames
{
public:
    virtual ~GroupMemberNames();

    // The name shown for member `userId` of group `groupId`; empty when the member is unknown.
    virtual QString GetDisplayName(const QString& groupId, const QString& userId) const = 0;

    // Installs `names` (not owned; null for none).
    static void Install(const GroupMemberNames* names);
    // The installed answer for the member; empty when nothing is installed or the member has none.
    static QString DisplayName(const QString& groupId, const QString& userId);
};
