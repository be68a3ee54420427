// The records of the black list kept on the feed-and-settings server: one listed user, the change
// and read requests with their XML documents, and the answers with their readers. Between the
// requester and the worker and inside the result events the records travel in their byte form
// (QDataStream; a list as its count followed by its entries).
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QString>

struct BlackListItem
{
    QString userID;  // the blocked user's system id, as the server's list reports it
    QString name;    // the blocked user's user id
    QString retCode;
    QString retDesc;

    QString GetUserID() const { return name; }
    bool operator==(const BlackListItem& other) const { return name == other.name; }
};

namespace eLum {

// A change of the server's black list: oprType 1 adds, 3 removes; `flag` stays on the client and
// comes back with the answer.
struct ReqSetBlackdata
{
    QString account;
    QString userID;  // the user's own system id
    qint32 oprType = 1;
    bool flag = false;
    QList<BlackListItem> blackList;  // entries carry the name alone
};

struct RespSetBlackdata
{
    qint32 oprType = 1;
    bool flag = false;
    QString retCode;  // "0" on success
    QString retDesc;
    QList<BlackListItem> entries;
};

struct ReqGetBlackList
{
    QString userID;  // the user's own system id
    QString m_qstrAccount;
    qint32 startNum = -1;
    qint32 endNum = 0;
};

struct RespGetBlackList
{
    QString retCode;  // "0" on success
    QString retDesc;
    QList<BlackListItem> blackList;
};

// The change document: "root" with "userID" and "account" when given, "oprType" and, for a
// non-empty list, "blackList" with one "BlackList" entry (name, nameType 2, nameFlag 4) per user.
QString MakeSetBlackListXml(const ReqSetBlackdata& request);
// The read document: "root" with "userID" and "m_qstrAccount" when given, "startNum", "endNum".
QString MakeGetBlackListXml(const ReqGetBlackList& request);
// "/result/retCode", then "retDesc" and the "retInfos" entries ("SetBlkLstRetInfo") only when the
// one before was there. Fields the text does not hold stay as they are.
void ReadSetBlackListAnswer(const char* text, RespSetBlackdata& answer);
// The "ns2:BlackList" entries of "/result/blackList" in document order, then "/result/retCode" and,
// only with it, "retDesc".
void ReadGetBlackListAnswer(const char* text, RespGetBlackList& answer);

QDataStream& operator<<(QDataStream& out, const ReqSetBlackdata& r);
QDataStream& operator>>(QDataStream& in, ReqSetBlackdata& r);
QDataStream& operator<<(QDataStream& out, const ReqGetBlackList& r);
QDataStream& operator>>(QDataStream& in, ReqGetBlackList& r);
// A reader stops at the first entry the bytes do not hold and keeps the entries read before it.
QDataStream& operator<<(QDataStream& out, const RespSetBlackdata& r);
QDataStream& operator>>(QDataStream& in, RespSetBlackdata& r);
QDataStream& operator<<(QDataStream& out, const RespGetBlackList& r);
QDataStream& operator>>(QDataStream& in, RespGetBlackList& r);

}  // namespace eLum

// name, retCode, retDesc, userID.
QDataStream& operator<<(QDataStream& out, const BlackListItem& r);
QDataStream& operator>>(QDataStream& in, BlackListItem& r);
