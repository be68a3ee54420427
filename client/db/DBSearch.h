// The users and groups the user found through a search (table SearchInfo of the user database), one
// row per found id, so that a later look-up needs no server. Adding keeps the table near 1000 rows:
// once it holds more than 1000, the next new id first removes the 50 oldest entries (by searchTime,
// compared as text).
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One SearchInfo row; userId is the key. The group logic stores groups with userType "2".
struct SearchInfoRecord
{
    QString searchTime;
    QString userId;
    QString userType;
    QString name;
    QString iconUrl;
    QString iconPath;
    QString signature;
    QString spare1;
    QString spare2;
};

class DBSearch
{
public:
    // Inserts the record without looking for its id. 0 for an empty userId.
    static int AddOne(const SearchInfoRecord& record);
    // Rewrites the row of a stored id, else prunes (more than 1000 rows: the 50 oldest go) and inserts.
    static int AddOneS(const SearchInfoRecord& record);
    // AddOneS for each record; the last one's result, 0 for an empty list.
    static int AddLots(const QList<SearchInfoRecord>& records);
    // The number of rows, -1 on failure.
    static int GetDataCount();
    // Deletes the rows of the n oldest entries' ids; 0 for n below 1.
    static int DeleteLots(int n);
    // Rewrites all nine columns of the row of the record's id; 0 when it is not stored.
    static int UpdateWhole(const SearchInfoRecord& record);
    // Fills `out` from the row of `userId`; 0 (record unchanged) when there is none.
    static int GetOne(const QString& userId, SearchInfoRecord& out);
    // Appends every row; 1 when the list is not empty afterwards.
    static int GetAll(QList<SearchInfoRecord>& out);
    static int DeleteOne(const QString& userId);
    static int DeleteAll();
    // Does nothing; 0.
    static int UpdateOne();
};
