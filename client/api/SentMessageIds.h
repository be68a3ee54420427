// The wire ids of the messages the user sent that a receipt may still be about, so that a receipt
// under any other id is dropped without asking the store. Sends of this run are added as they go
// out; those of earlier runs come from the store once per account (Seed). The oldest leave past
// kMax, and a message read by its receiver leaves (no receipt changes it any more).
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <mutex>

class SentMessageIds
{
public:
    static SentMessageIds& Instance();

    // Any thread.
    void Add(const QString& id);
    void Remove(const QString& id);
    bool Contains(const QString& id) const;

    // Takes in the ids of `account`'s earlier runs, in place of another account's.
    void Seed(const QString& account, const QStringList& ids);

    static constexpr int kMax = 20000;

private:
    void addLocked(const QString& id);

    mutable std::mutex m_lock;
    QHash<QString, qint64> m_ids;  // id -> its place in m_order
    std::deque<QString> m_order;   // oldest first; removed ids stay until they reach the front
    qint64 m_popped = 0;
    QString m_seededFor;
};
