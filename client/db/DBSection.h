// The contact sections of the friend list (ContactSection) and the friends' memberships
// (ContactSectionMember) in the logged-in account's user database. Section "0" is the default
// section: members of a deleted section move to it.
//
// Static operations without state; 1 success, 0 failure. The first argument is the user key, which
// every operation but the two existence checks records as the core's current account. Output lists
// are appended to, never cleared. Reads name the columns they take, so they do not depend on the
// order in which the schema engine created the columns.
//
// Without the user connection the reads, the section and membership changes and the section delete
// do nothing and answer 1; the two saves answer 0; the existence checks answer what the core's
// check answers then (1).
#pragma once

#include "client/db/DBContactRecords.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One ContactSection row. `spare` travels with the record; the store neither stores nor fills it.
struct ContactSectionInfo
{
    QString contactSectionID;
    QString spare;
    QString name;
    QString notes;
};

// One ContactSectionMember row; `spare` as above.
struct ContactSectionMemberInfo
{
    QString contactSectionID;
    QString spare;
    QString contactID;
    QString friendUserID;
    QString friendSysID;
};

// A section with the friends whose membership names it.
struct SectionedFriendInfo
{
    QString contactSectionID;
    QString spare;
    QString name;
    QString notes;
    QList<FriendBaseInfo> friends;
};

class DBSection
{
public:
    // Every section, in insertion order.
    static int DB_Section_GetSectionInfo(const QString& userKey, QList<ContactSectionInfo>& out);
    // The sections whose `column` (contactSectionID, name or notes) equals `value`; 0 for any other
    // column.
    static int DB_Section_GetSectionInfoByValue(const QString& userKey, const QString& column,
                                                const QString& value, QList<ContactSectionInfo>& out);
    // 1 when a section has this name / this id, else 0 (1 also when the check cannot tell).
    static int DB_Section_CheckSectionExistByName(const QString& userKey, const QString& name);
    static int DB_Section_CheckSectionExistByContactSectionID(const QString& userKey,
                                                              const QString& sectionId);
    // Sets name and notes of the record's section.
    static int DB_Section_SetSectionBasicInfo(const QString& userKey, const ContactSectionInfo& section);
    // Replaces every section in one transaction: 1 when a section was inserted; 0 for an empty list
    // (the table is emptied) or when any insert fails (nothing changes).
    static int DB_Section_SaveSection(const QString& userKey, const QList<ContactSectionInfo>& sections);
    // Deletes a section and moves its members to section "0", in one transaction.
    static int DB_Section_DeleteSection(const QString& userKey, const QString& sectionId);
    static int DB_Section_GetSectionMemberList(const QString& userKey, QList<ContactSectionMemberInfo>& out);
    // Replaces every membership in one transaction; a member whose insert fails is skipped. The last
    // member's outcome, 0 for an empty list (the table is emptied).
    static int DB_Section_SaveSectionMemberList(const QString& userKey,
                                                const QList<ContactSectionMemberInfo>& members);
    // Moves every membership of the friend into the section.
    static int DB_Section_SetSectionMember(const QString& userKey, const QString& friendSysID,
                                           const QString& sectionId);
    // Removes the memberships that pair the friend with the section.
    static int DB_Section_DeleteSectionMember(const QString& userKey, const QString& friendSysID,
                                              const QString& sectionId);
    // Every section with its friends; the result of the last read it made.
    static int DB_Section_getSectionedFriendListInfo(const QString& userKey, QList<SectionedFriendInfo>& out);
};
