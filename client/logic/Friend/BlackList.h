// The account's black list: a local copy of the blocked users kept on the feed-and-settings
// server, read by any thread under its own lock and changed on the GUI thread. Requests to the
// server go through a sender that the feed-and-settings client installs; while none is installed
// nothing is sent and the local list stays as it is.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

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

// The byte form the feed-and-settings worker posts its answers in (QDataStream of the event body;
// fields in the order above, a list as its count followed by its entries). A reader stops at the
// first entry the bytes do not hold and keeps the entries read before it.
QDataStream& operator<<(QDataStream& out, const RespSetBlackdata& r);
QDataStream& operator>>(QDataStream& in, RespSetBlackdata& r);
QDataStream& operator<<(QDataStream& out, const RespGetBlackList& r);
QDataStream& operator>>(QDataStream& in, RespGetBlackList& r);

}  // namespace eLum

// Fields in the order of the record.
QDataStream& operator<<(QDataStream& out, const BlackListItem& r);
QDataStream& operator>>(QDataStream& in, BlackListItem& r);

// Message ids of the feed-and-settings worker's black-list answers.
constexpr qint32 kMsgSetBlackList = 0xB001;
constexpr qint32 kMsgGetBlackList = 0xB002;

Q_DECLARE_METATYPE(eLum::RespSetBlackdata)

class BlackList
{
public:
    // The sender of the black-list requests (the feed-and-settings worker's queue); it answers 0
    // when the request was queued.
    struct Sender
    {
        std::function<int(quint32 seq, const eLum::ReqGetBlackList&)> getList;
        std::function<int(quint32 seq, const eLum::ReqSetBlackdata&)> setList;
    };
    static void SetSender(const Sender& sender);
    // Whether a sender of changes is installed; without one the friend manager keeps the list on
    // this machine alone.
    static bool HasSender();

    BlackList();
    ~BlackList();

    // Asks the server for the whole list.
    void RequestGetBlackList();
    // Asks the server to add (1) or remove (3) one user and changes the local list at once.
    void RequestSetBlackList(const QString& userID, int operation, bool flag);
    // Hands a change to the worker; false when it could not be queued.
    bool PostSetBlackList(const eLum::ReqSetBlackdata& request);

    void AddLocal(const BlackListItem& item);
    void RemoveLocal(const BlackListItem& item);
    void SetLocalList(const QList<BlackListItem>& items);
    QList<BlackListItem> GetBlackList() const;
    bool IsInBlackList(const QString& userID) const;

private:
    mutable Rcs::RMutex m_mutex;
    QList<BlackListItem> m_list;
};
