/*
 * Routes static name look-ups to one installed object through a plain pointer, so that object must
 * stay alive until Install replaces it.
 */
#include "client/logic/Message/GroupMemberNames.h"

namespace {

const GroupMemberNames* g_installed = nullptr;

}  // namespace

GroupMemberNames::~GroupMemberNames() = default;

void GroupMemberNames::Install(const GroupMemberNames* names)
{
    g_installed = names;
}

QString GroupMemberNames::DisplayName(const QString& groupId, const QString& userId)
{
    return g_installed ? g_installed->GetDisplayName(groupId, userId) : QString();
}
