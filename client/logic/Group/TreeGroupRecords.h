// The enterprise tree groups of the portal as the group logic stores and uses them: a tree group's
// row of the GroupBusiness table (both ways, so that stored rows keep their meaning), and a member
// of a tree group's member page as a group member.
#pragma once

#include "client/db/DBBusiness.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/services/Portal/TreeGroupRecords.h"

// The row of a tree group: the user area in strUserType and the msisdn-set flag in strSmArea
// (strRealMsisdn, strSpare and nSpare stay unwritten); the local logo path in strPicPath.
GroupBusinessRow TreeGroupToBusinessRow(const CTreeGroupItem& item);
CTreeGroupItem TreeGroupFromBusinessRow(const GroupBusinessRow& row);
// Copies the row's columns that are not null into the item.
void MergeBusinessRow(const GroupBusinessRow& row, CTreeGroupItem& item);

// A member of a tree group's member page as a group member: id, nick, description and logo, and
// the affiliation "OWNER" 4, "ADMIN" 3 or "MEMBER" 2. False (and `member` unchanged) for any other
// affiliation text.
bool TreeMemberToGroupMember(const CTreeGroupMemberItem& item, CGroupMemberDetail& member);
