#include "client/core/Move2ContactList.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

Move2ContactList::~Move2ContactList() = default;

QString Move2ContactList::coder()
{
    QJsonObject root;
    if (!DestListID.isNull())
        root.insert(QStringLiteral("DestListID"), DestListID);
    else
        RCS_LOG(1, "Move2ContactList::coder", "被添加的联系人或好友分组的ID为空！");
    if (!SrcListID.isNull())
        root.insert(QStringLiteral("SrcListID"), SrcListID);
    // Each set id keeps its index; unset ids before it stay null.
    int last = -1;
    for (int i = 0; i < FriendIDs.size(); ++i)
        if (!FriendIDs.at(i).isNull())
            last = i;
    if (last >= 0) {
        QJsonArray ids;
        for (int i = 0; i <= last; ++i)
            ids.append(FriendIDs.at(i).isNull() ? QJsonValue() : QJsonValue(FriendIDs.at(i)));
        root.insert(QStringLiteral("FriendIDs"), ids);
    }
    if (root.isEmpty())
        return QStringLiteral("null\n");
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QDataStream& operator<<(QDataStream& out, const Move2ContactList& record)
{
    return out << record.TimeOut << record.Reserved << record.SrcListID << record.DestListID
               << record.FriendIDs;
}

QDataStream& operator>>(QDataStream& in, Move2ContactList& record)
{
    return in >> record.TimeOut >> record.Reserved >> record.SrcListID >> record.DestListID >>
           record.FriendIDs;
}
