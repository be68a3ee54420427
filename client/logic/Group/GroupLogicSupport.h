// Small helpers shared by the group manager's handlers: the own user id and a group's stored
// detail.
#pragma once

#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QString>

namespace grouplogic {

inline QString OwnUserId()
{
    return CUser::GetInstance()->GetUserID();
}

// The group's stored detail without its members; a group that is not stored gives a detail that
// holds only the id.
inline CGroupDetail StoredDetail(const QString& groupId)
{
    CGroupDetail detail;
    if (!CGroup::LoadGroupDetailFromDB(groupId, detail))
        detail.m_strGroupID = groupId;
    return detail;
}

}  // namespace grouplogic
