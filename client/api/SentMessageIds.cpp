/*
 * Keeps a bounded set of sent message ids: a hash answers lookups, a queue gives the age, and one
 * mutex guards both.
 */
#include "client/api/SentMessageIds.h"

SentMessageIds& SentMessageIds::Instance()
{
    static SentMessageIds instance;
    return instance;
}

void SentMessageIds::addLocked(const QString& id)
{
    if (id.isEmpty() || m_ids.contains(id))
        return;
    // The place counts every id ever queued: with 5 popped and 3 waiting it is 8, and the id is at
    // the front once m_popped is 8.
    m_ids.insert(id, m_popped + static_cast<qint64>(m_order.size()));
    m_order.push_back(id);
    while (m_ids.size() > kMax || m_order.size() > static_cast<size_t>(2 * kMax)) {
        const QString oldest = m_order.front();
        const auto it = m_ids.constFind(oldest);
        // An id removed and added again is queued twice; only the entry whose place matches may
        // erase it.
        if (it != m_ids.constEnd() && *it == m_popped)
            m_ids.erase(it);
        m_order.pop_front();
        ++m_popped;
    }
}

void SentMessageIds::Add(const QString& id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    addLocked(id);
}

void SentMessageIds::Remove(const QString& id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ids.remove(id);
}

bool SentMessageIds::Contains(const QString& id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !id.isEmpty() && m_ids.contains(id);
}

void SentMessageIds::Seed(const QString& account, const QStringList& ids)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Switching accounts also drops ids added before this call.
    if (m_seededFor != account) {
        m_ids.clear();
        m_order.clear();
        m_popped = 0;
    }
    m_seededFor = account;
    for (const QString& id : ids)
        addLocked(id);
}
