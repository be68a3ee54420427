// The friend manager's side of black-list changes while no feed-and-settings sender is installed:
// the change is made on this machine, answered as a success at once and kept in the user's
// configuration, so that a black-listed person stays black-listed across logins.
#include "client/db/DBUserConfig.h"
#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

const QString kStoredBlackListKey = QStringLiteral("LocalBlackList");

// Reads back what KeepBlackList wrote. A missing setting gives an empty list, and so does text
// that is not a JSON array; entries without a name and repeated ones are dropped.
QList<BlackListItem> StoredBlackList()
{
    ConfigPair stored;
    if (!DBUserConfig::DB_Config_GetConfig(kStoredBlackListKey, stored))
        return {};
    QList<BlackListItem> items;
    const QJsonArray entries = QJsonDocument::fromJson(stored.second.toUtf8()).array();
    for (const QJsonValue& value : entries) {
        BlackListItem item;
        item.name = value.toObject().value(QStringLiteral("name")).toString();
        item.userID = value.toObject().value(QStringLiteral("sysID")).toString();
        if (!item.name.isEmpty() && !items.contains(item))
            items.append(item);
    }
    return items;
}

}  // namespace

void CFriendMgr::ChangeBlackList(const QString& userID, int operation, bool flag)
{
    if (!m_pBlackList || userID.isEmpty())
        return;
    if (BlackList::HasSender()) {
        m_pBlackList->RequestSetBlackList(userID, operation, flag);
        return;
    }
    // For somebody who is not in m_mapFriend the entry carries only the account, and userID stays
    // empty.
    BlackListItem entry;
    entry.name = userID;
    auto known = m_mapFriend.constFind(userID);
    if (known != m_mapFriend.constEnd())
        entry.userID = known->m_strSysID;
    // Operation 1 adds; any other value removes.
    if (operation == 1)
        m_pBlackList->AddLocal(entry);
    else
        m_pBlackList->RemoveLocal(entry);
    eLum::RespSetBlackdata answer;
    answer.oprType = operation;
    answer.flag = flag;
    answer.retCode = QStringLiteral("0");
    answer.entries.append(entry);
    // The made-up answer takes the same handler that customEvent uses for a real one, so both ways
    // end in the same processing.
    Process_MsgSetBlackList(answer);
}

void CFriendMgr::AnswerBlackListLocally()
{
    eLum::RespGetBlackList answer;
    answer.retCode = QStringLiteral("0");
    answer.blackList = StoredBlackList();
    Process_MsgGetBlackList(answer);
}

// Writes the whole list over the stored one, so an emptied list is stored as "[]" and a removed
// person does not come back. The keys "name" and "sysID" must stay the same as those
// StoredBlackList reads.
void CFriendMgr::KeepBlackList() const
{
    if (!m_pBlackList)
        return;
    QJsonArray entries;
    for (const BlackListItem& item : m_pBlackList->GetBlackList()) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), item.name);
        entry.insert(QStringLiteral("sysID"), item.userID);
        entries.append(entry);
    }
    DBUserConfig::DB_Config_SaveSingleConfig(ConfigPair(
        kStoredBlackListKey, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact))));
}
