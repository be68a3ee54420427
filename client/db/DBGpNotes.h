// Group notices in GroupNote; the media they carry are rows of GroupMediaMap, the media table of the
// group messages (DBMessage.h). Static operations without state of their own; the rows are
// GroupMsgRecord values. Every operation records its account as the database core's current account.
// A notice of msgType 2 to 5 names its media rows in mediaIndex, the indexes joined by "|".
#pragma once

#include "client/db/DBMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>

class DBGpNotes
{
public:
    // Saves the media items of `record` (msgType 2 to 5: item i under part i of mediaIndex, as many
    // as both have), then the notice, in one transaction. A notice saved twice is stored twice;
    // `groupID` is not used (the record's groupID counts). 0 without a user connection or when any
    // row cannot be written (then nothing of the save remains).
    static int AddOneNote(const QString& account, const QString& groupID, GroupMsgRecord& record);
    // Deletes notice `msgID` of the group and the media rows its mediaIndex names; the result of
    // the media deletion, 0 when the notice could not be deleted.
    static int DelOneNote(const QString& account, const QString& groupID, const QString& msgID);
    // Deletes every notice of the group with its media in one transaction: 1, or 0 when the group
    // has none or a deletion fails (then nothing is deleted).
    static int DelMulNotes(const QString& account, const QString& groupID);
    // Writes notice `msgID` of the group into `record` (unchanged when there is none).
    static int GetOneNote(const QString& account, const QString& groupID, const QString& msgID,
                          GroupMsgRecord& record);
    // Writes the group's latest notice (its most recently saved one, and any other notice of the same
    // group with the same msgTime: the last read wins) into `record`. 1 also when the group has none
    // (`record` unchanged); 0 without a user connection or on a database error.
    static int GetLastNote(const QString& account, const QString& groupID, GroupMsgRecord& record);
    // Puts the group's notices in front of `records`, the most recently saved first.
    static int GetMulNotes(const QString& account, const QString& groupID, QList<GroupMsgRecord>& records);
};
