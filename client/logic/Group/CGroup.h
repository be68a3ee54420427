// The storage of groups and their members in the user database: a group detail as its GroupInfo
// row (only the fields that are known are written, so a later save never blanks what an earlier one
// stored), member details as GroupMember rows, the deleted mark of a group and the removal of a
// group with everything stored for it.
#pragma once

#include "client/logic/Group/GroupAdapter.h"

class CGroup
{
public:
    // Inserts or updates the group's row: texts that are not null, numbers that are known; the
    // face is the file name of the logo path (a built-in portrait's name made to end in ".png",
    // with no face address); the row is marked not deleted. False (logged) when the store fails.
    static bool Save2DB(const CGroupDetail& detail);
    // Writes only the deleted mark of the group's row.
    static bool SaveDelFlag2DB(const QString& groupId, int flag);
    // One member row per member: user id, nick, description, affiliation text and pending state.
    static bool SaveGroupMembers2DB(const QString& groupId, const GroupMemberVec& members);
    // Deletes the group with its members, messages and media rows, and then its chat session.
    static bool DeleteFromDB(const QString& groupId);
    // The stored affiliation code of one member of the group; 0 when the member is not stored.
    static int StoredMemberAffiliation(const QString& groupId, const QString& userId);
    // The stored nick of one member of the group; empty when there is none.
    static QString StoredMemberNick(const QString& groupId, const QString& userId);
};
