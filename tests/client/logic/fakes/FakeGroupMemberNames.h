// A stand-in for the group logic's member names: answers from a table the test fills and records
// every question, in order.
#pragma once

#include "client/logic/Message/GroupMemberNames.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QStringList>

class FakeGroupMemberNames : public GroupMemberNames
{
public:
    // (group id, user id) -> display name.
    QHash<QPair<QString, QString>, QString> names;
    // "group/user" of every question.
    mutable QStringList asked;

    QString GetDisplayName(const QString& groupId, const QString& userId) const override
    {
        asked << groupId + QLatin1Char('/') + userId;
        return names.value(qMakePair(groupId, userId));
    }
};
