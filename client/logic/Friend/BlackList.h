// The account's black list: a local copy of the blocked users kept on the feed-and-settings
// server, read by any thread under its own lock and changed on the GUI thread. Requests to the
// server go through a sender that the feed-and-settings client installs; while none is installed
// nothing is sent and the local list stays as it is.
#pragma once

#include "client/core/rcs/RMutex.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/services/OSE/OSEBlackListRecords.h"

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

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
