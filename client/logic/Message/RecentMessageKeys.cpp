/*
 * Pairs a set for quick look-up with a queue for age; both must change together.
 */
#include "client/logic/Message/RecentMessageKeys.h"

bool RecentMessageKeys::Note(const QString& key)
{
    if (m_keys.contains(key))
        return false;
    if (m_order.size() >= m_capacity)
        m_keys.remove(m_order.dequeue());
    m_keys.insert(key);
    m_order.enqueue(key);
    return true;
}
