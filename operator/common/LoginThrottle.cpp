#include "operator/common/LoginThrottle.h"

#include <QtCore/QCryptographicHash>

#include <algorithm>

namespace mirelpeers {

LoginThrottle::LoginThrottle()
{
    m_clock.start();
}

namespace {

// What a name or address is kept as: its hash, so that a name of megabytes keeps 20 bytes.
QByteArray KeyOf(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

}  // namespace

int LoginThrottle::Count(std::map<QByteArray, Entry>& table, const QString& name, qint64 now)
{
    const QByteArray key = KeyOf(name);
    auto it = table.find(key);
    if (it == table.end()) {
        if (table.size() >= kMaxEntries) {
            // Full: the entry quiet the longest makes room.
            auto quietest = std::min_element(table.begin(), table.end(), [](const auto& a, const auto& b) {
                return a.second.last < b.second.last;
            });
            table.erase(quietest);
        }
        it = table.emplace(key, Entry()).first;
    } else if (now - it->second.last > kForgetMs) {
        it->second.failures = 0;
    }
    it->second.last = now;
    return ++it->second.failures;
}

qint64 LoginThrottle::Failed(const QString& account, const QString& address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 now = m_now ? m_now() : m_clock.elapsed();
    const int failures =
        std::max(Count(m_accounts, account.toLower(), now), Count(m_addresses, address, now));
    if (failures <= kFreeFailures)
        return 0;
    const int doublings = std::min(failures - kFreeFailures - 1, 16);
    return std::min(kMaxDelayMs, kFirstDelayMs << doublings);
}

void LoginThrottle::Succeeded(const QString& account)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_accounts.erase(KeyOf(account.toLower()));
}

}  // namespace mirelpeers
