/*
 * Keeps the one installed services pointer that Get and Set share, and answers the two friend
 * lookups straight from the contact tables.
 */
#include "client/logic/Message/MessageManagerServices.h"

#include "client/core/MissingServices.h"
#include "client/db/DBContactInfo.h"

namespace {

MessageManagerServices* g_current = nullptr;

}  // namespace

// Destruction leaves g_current as it is, so an installed object must be replaced or removed
// through Set before it dies.
MessageManagerServices::~MessageManagerServices() = default;

bool MessageManagerServices::IsFriend(const QString& userId) const
{
    return DBContactInfo::DB_SNS_IsMyFriend(userId);
}

bool MessageManagerServices::FriendBoundToNumber(const QString& number, QString& userId) const
{
    return DBContactInfo::DB_SNS_IsMyFriendBindNumber(number, userId);
}

MessageManagerServices& MessageManagerServices::Get()
{
    return InstalledServices(g_current, "MessageManagerServices");
}

void MessageManagerServices::Set(MessageManagerServices* services)
{
    g_current = services;
}
