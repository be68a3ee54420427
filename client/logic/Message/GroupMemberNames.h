// The display names of group members, as the group logic knows them. Windows that show group
// messages (the message view's batches) ask through this interface, so they need nothing else of
// the group logic; the group logic implements it and whoever creates both hands it over.
// GUI thread only.
#pragma once

#include <QtCore/QString>

class GroupMemberNames
{
public:
    virtual ~GroupMemberNames();

    // The name shown for member `userId` of group `groupId`; empty when the member is unknown.
    virtual QString GetDisplayName(const QString& groupId, const QString& userId) const = 0;
};
