// Address-book request that moves friends from one contact list (friend group) to another. Its JSON
// form names the destination, the source and the friend ids; its byte-stream form holds all five
// fields in declaration order.
#pragma once

#include "client/core/JsonObj.h"

#include <QtCore/QDataStream>
#include <QtCore/QStringList>

struct Move2ContactList : public JsonObj
{
    Move2ContactList() = default;
    Move2ContactList(const Move2ContactList& other) = default;
    Move2ContactList& operator=(const Move2ContactList& other) = default;
    ~Move2ContactList() override;

    // {"DestListID":..,"FriendIDs":[..],"SrcListID":..} in the compact form (keys in byte order, no
    // white space, one final line feed). Null ids leave their key out; a null friend id leaves a null
    // at its index, and the array is left out when no friend id is set. With nothing set: "null\n".
    QString coder() override;

    quint16 TimeOut = 30;
    QString Reserved;
    QString SrcListID;
    QString DestListID;
    QStringList FriendIDs;
};

QDataStream& operator<<(QDataStream& out, const Move2ContactList& record);
QDataStream& operator>>(QDataStream& in, Move2ContactList& record);
