// The contact tables of the logged-in account's user database: ContactInfo (friends, the user's own
// row and strangers), OtherContactInfo (friend requests, recommendations, other non-friends) and
// UnAuthorizedContactInfo.
//
// Static operations without state. Results are 1 (done) and 0 (failure) unless stated. Reads
// overwrite the fields of the caller's record (with several rows the last one wins; no row leaves the
// record as it was) and append to the caller's list without clearing it. The first argument of most
// operations is the account (the logged-in user id); only the two single-person saves record it, as
// the core's current account. Every value is bound; column names that callers pass are checked
// against the columns the statement may name.
//
// Without the user connection: the reads, DB_Account_SetFriendMemo and DB_SNS_DeleteFriendInfo do
// nothing and answer 1; the other writes answer 0. The face-list and the two OtherContactInfo list
// updates work on updateFaceDBCon and answer 0 without it.
#pragma once

#include "client/db/DBContactRecords.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

class DBContactInfo
{
public:
    // ---- ContactInfo (DBContactInfo.cpp) ---------------------------------------------------

    // The summary columns of the rows with this sysID. 1, also when nothing matched; 0 when the
    // read failed.
    static int DB_SNS_GetSingleFriendBaseInfo(const QString& account, const QString& sysID,
                                              FriendBaseInfo& out);
    // The summary columns of the rows of each of these sysIDs, by sysID, read as
    // DB_SNS_GetSingleFriendBaseInfo reads one (several rows of one sysID: the last wins; a sysID
    // without a row has no entry). Added to `out`. 1, also when nothing matched; 0 when a read failed.
    static int DB_SNS_GetFriendsBaseInfoBySysID(const QString& account, const QStringList& sysIDs,
                                                QHash<QString, FriendBaseInfo>& out);
    // The rows of this user id, whatever their friendtype; friendtype, homeLocation, friendPrivacy,
    // lastUpdate, searchPrivacy, getFaceErrFlag and blackMark of the record are not read.
    static int DB_SNS_GetSingleFriendBaseInfoByUserID(const QString& account, const QString& userID,
                                                      FriendBaseInfo& out);
    static int DB_SNS_GetSingleFriendDetailInfo(const QString& account, const QString& sysID,
                                                ContactInfoRow& out);
    // The stranger rows (friendtype 2) of this user id.
    static int DB_SNS_GetSingleStrangerInfo(const QString& userID, FriendBaseInfo& out);
    // Every row whose friendtype is not 2 (friends and the user's own row), or is 2.
    static int DB_SNS_GetFriendsInfo(const QString& account, QList<FriendBaseInfo>& out);
    static int DB_SNS_GetStrangersInfo(const QString& account, QList<FriendBaseInfo>& out);
    // The contacts joined with their section memberships whose `column` equals `value` (the section
    // store passes "contactSectionID"). 1 without reading for a null column or value; 0 for a column
    // that is not one of the two tables' columns, or when the read failed.
    static int DB_SNS_GetFriendListByValue(const QString& account, const QString& column,
                                           const QString& value, QList<FriendBaseInfo>& out);

    // The contacts joined with their section memberships, grouped by the membership's section
    // (each group in the order of the memberships), as DB_SNS_GetFriendListByValue reads one
    // section's; added to `out`. 1; 0 when the read failed.
    static int DB_SNS_GetFriendsBySection(const QString& account, QHash<QString, QList<FriendBaseInfo>>& out);

    // Inserts the person when no row has the record's sysID (every field written; 1), otherwise
    // updates only the assigned texts and the integers above -1 (friendtype, userID and
    // friendPrivacy never change): the update's answer. 0 for a stored empty sysID.
    static int DB_SNS_SaveSingleFriendInfo(const QString& account, const FriendBaseInfo& record);
    // Removes the stranger rows of the record's user id, then updates the assigned detail columns
    // (integers above -1) of the record's sysID; no insert. 0 for an empty sysID.
    static int DB_SNS_SaveSingleFriendDetailInfo(const QString& account, const ContactInfoRow& record);
    // Inserts every record (callers pass only persons not stored yet) in one transaction; a record
    // that fails is skipped. The result of the last record, 0 for an empty list.
    static int DB_SNS_SaveFriendInfo(const QString& account, const QList<FriendBaseInfo>& records);
    // Rewrites every summary column of each stored record in one transaction (records not stored
    // are skipped); any error keeps none of the list's changes.
    static int DB_SNS_UpdateFriendInfo(const QString& account, const QList<FriendBaseInfo>& records);
    // Rewrites the profile columns of each record in one transaction; a record that fails is
    // skipped. The result of the last record, 0 for an empty list.
    static int DB_SNS_SaveFriendsDetailInfo(const QString& account, const QList<ContactInfoRow>& records);
    // Brings the friends of ContactInfo into line with a complete friend list, in one transaction:
    // updates the stored records, inserts the others and deletes the friends (friendtype 0) the
    // list lacks; the user's own row and the strangers stay. 1 when a record was written, else 0;
    // an error keeps none of the changes.
    static int checkUpdatesForContactInfo(const QString& account, const QList<FriendBaseInfo>& records);
    // Sets the assigned face and faceURL and a getFaceErrFlag above -1 of the record's sysID.
    static int DB_SNS_UpdateFriendFace(const QString& account, const FriendBaseInfo& record);
    // The same for a list on updateFaceDBCon in one transaction, writing only non-empty texts; the
    // last update's answer, 0 when none ran.
    static int DB_SNS_UpdateFriendFaceList(const QString& account, const QList<FriendBaseInfo>& records);
    static int DB_SNS_DeleteFriendInfo(const QString& account, const QString& sysID);
    // `sysIDs`: system ids separated by commas.
    static int DB_SNS_DeleteFriendList(const QString& account, const QString& sysIDs);
    static int DB_Account_SetFriendMemo(const QString& account, const QString& sysID, const FriendMemo& memo);
    // Does nothing; 0.
    static int DB_Account_GetFriendMemo(const QString& account, const QString& sysID);

    // The core's friend relation checks.
    static bool DB_SNS_IsMyFriend(const QString& userID);
    // Deletes the stranger rows of this user id.
    static bool DB_SNS_IsMyStrangerDel(const QString& userID);
    static bool DB_SNS_IsMyFriendBindNumber(const QString& number, QString& userID);

    // ---- OtherContactInfo and UnAuthorizedContactInfo (DBContactInfoOther.cpp) -------------

    // Updates the row of the record's friendUserID (every column but friendSysID) or inserts it;
    // 1 when written, 0 on a failure or without the user connection.
    static int DB_SNS_SaveSingleOtherContactInfo(const QString& account, const OtherContactInfoRow& row);
    // Single saves of every row in one transaction; the last row's result, 0 for an empty list.
    static int DB_SNS_SaveOtherContactInfo(const QString& account, const QList<OtherContactInfoRow>& rows);
    static int DB_SNS_DeleteSingleOtherContactInfo(const QString& account, const QString& friendUserID);
    static int DB_SNS_GetSingleOtherContactInfo(const QString& account, OtherContactInfoRow& out,
                                                const QString& friendUserID);
    // Every row; the rows with this friendShip; the rows with this status.
    static int DB_SNS_GetOtherContactInfo(const QString& account, QList<OtherContactInfoRow>& out);
    static int DB_SNS_GetOtherContactInfo(const QString& account, QList<OtherContactInfoRow>& out,
                                          int friendShip);
    static int DB_SNS_GetOtherContactInfo(const QString& account, QList<OtherContactInfoRow>& out,
                                          const QString& status);
    // On updateFaceDBCon in one transaction: sets a non-empty status (DB_SNS_UpdateReasonCode), or a
    // non-empty face and nickName (DB_SNS_UpdateOtherValue), of each row's friendUserID. The last
    // update's answer (0 for a row with nothing to set), 0 when none ran.
    static int DB_SNS_UpdateReasonCode(const QString& account, const QList<OtherContactInfoRow>& rows);
    static int DB_SNS_UpdateOtherValue(const QString& account, const QList<OtherContactInfoRow>& rows);

    // Always inserts; 1 when inserted, 0 on a failure or without the user connection.
    static int DB_SNS_SaveSingleUnAuthContactInfo(const QString& account, const UnAuthContactInfoRow& row);
    static int DB_SNS_SaveUnAuthContactInfo(const QString& account, const QList<UnAuthContactInfoRow>& rows);
    static int DB_SNS_DeleteSingleUnAuthContactInfo(const QString& account, const QString& friendUserID);
    static int DB_SNS_GetSingleUnAuthContactInfo(const QString& account, UnAuthContactInfoRow& out,
                                                 const QString& friendUserID);
    static int DB_SNS_GetUnAuthContactInfo(const QString& account, QList<UnAuthContactInfoRow>& out);
};
