// The keys (sender and message id) of the messages received lately, to tell a copy that comes
// before the first one is stored: a non-friend's message waits for his profile and a medium is
// stored only once its file is in. At most a bounded number is kept, the oldest going first: a
// copy comes within minutes, and the message tables answer for anything older.
#pragma once

#include <QtCore/QQueue>
#include <QtCore/QSet>
#include <QtCore/QString>

class RecentMessageKeys
{
public:
    explicit RecentMessageKeys(int capacity = 4096) : m_capacity(capacity > 0 ? capacity : 1) {}

    // Notes the key; false when it was noted already (the message is a copy).
    bool Note(const QString& key);
    bool Contains(const QString& key) const { return m_keys.contains(key); }

private:
    int m_capacity;
    QSet<QString> m_keys;
    QQueue<QString> m_order;
};
