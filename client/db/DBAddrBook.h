// The entries of the user's operator address book (table addrbookinfo of the logged-in account's
// user database): address-book id, mail and mobile of each contact and, once the server has told
// which contacts use the service, their system id, user id and friend-request privacy.
//
// Static operations without state; no user key. Output lists are appended to, never cleared.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

struct AddrBookInfoRecord
{
    QString contactID;
    QString email;
    QString Mobile;
    QString contactSysID;
    QString contactUserID;
    qint32 addfriendPrivacy = 0;
};

class DBAddrBook
{
public:
    // Inserts each entry in one transaction (nothing is deleted first); an entry that fails is
    // skipped. The last entry's outcome; 0 for an empty list or without the user connection.
    static int DB_SaveAddrBookInfoVec(const QList<AddrBookInfoRecord>& entries);
    // Every entry, in insertion order; 1 (also without the user connection), 0 on a failure.
    static int DB_GetAddrBookInfoVec(QList<AddrBookInfoRecord>& out);
    // The entry of the contact id into `out` (last wins; unchanged when none).
    static int DB_GetSingleAddrBookInfo(const QString& contactID, AddrBookInfoRecord& out);
    // Rewrites every column of each stored entry, all or nothing in one transaction; entries not
    // stored are skipped. 1 when one was updated; 0 when none was, or on a failure (nothing kept).
    static int DB_UpdateSingleAddrBookInfo(const QString& unused, const QList<AddrBookInfoRecord>& entries);
    static int DB_DeleteSingleAddrBookInfo(const QString& contactID);
    // Empties the table; 1 also without the user connection.
    static int DB_ClearAddrBookInfoVec();
    // True when the contact id is stored (also when the check cannot tell).
    static bool DB_CheckAddrBookInfoExist(const QString& contactID);
};
