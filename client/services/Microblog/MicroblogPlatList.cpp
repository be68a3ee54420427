#include "client/services/Microblog/MicroblogPlatList.h"

#include <algorithm>
#include <utility>

namespace eLum {

ThirdMicroblogInfo::ThirdMicroblogInfo(const ThirdMicroblogStatus& status)
    : ThirdMicroblogStatus(status), m_bindState(status.bindinged ? kMbBound : kMbUnbound)
{
}

bool ThirdMicroblogInfo::AddObserver(void* context, ObserverCallback callback)
{
    if (!context || !callback)
        return false;
    m_observers[context] = callback;
    return true;
}

void ThirdMicroblogInfo::RemoveObserver(void* context)
{
    m_observers.erase(context);
}

void ThirdMicroblogInfo::ApplyBindResult(qint32 resultCode, const QString& weibouserid,
                                         const QString& mbaccount)
{
    bool changed = false;
    if (m_bindState == kMbBinding || m_bindState == kMbUnbinding) {
        const bool binding = m_bindState == kMbBinding;
        if (resultCode == 0) {
            m_bindState = binding ? kMbBound : kMbUnbound;
            this->weibouserid = weibouserid;
            bindinged = binding;
            this->mbaccount = mbaccount;
            changed = true;
        } else {
            m_bindState = binding ? kMbUnbound : kMbBound;
        }
    }
    // A callback may remove itself (or another observer): each one still registered when its turn
    // comes is called once.
    const std::map<void*, ObserverCallback> snapshot = m_observers;
    for (const auto& entry : snapshot) {
        const auto now = m_observers.find(entry.first);
        if (now != m_observers.end() && now->second == entry.second)
            entry.second(entry.first, changed, this);
    }
}

MicroblogPlatList::~MicroblogPlatList()
{
    m_first = Listener();
    m_second = Listener();
    m_records.clear();
}

ThirdMicroblogInfo* MicroblogPlatList::FindPlat(const QString& weiboid) const
{
    for (const auto& record : m_records)
        if (record->weiboid == weiboid)
            return record.get();
    return nullptr;
}

std::shared_ptr<ThirdMicroblogInfo> MicroblogPlatList::SharePlat(const ThirdMicroblogInfo* record) const
{
    for (const auto& held : m_records)
        if (held.get() == record)
            return held;
    return nullptr;
}

bool MicroblogPlatList::Update(const QList<ThirdMicroblogStatus>& statuses)
{
    std::vector<std::shared_ptr<ThirdMicroblogInfo>> fresh;
    std::vector<std::shared_ptr<ThirdMicroblogInfo>> leftovers = m_records;
    for (const ThirdMicroblogStatus& status : statuses) {
        const auto found = std::find_if(leftovers.begin(), leftovers.end(), [&](const auto& record) {
            return record->weiboid == status.weiboid;
        });
        if (found != leftovers.end()) {
            (*found)->SetStatus(status);
            fresh.push_back(*found);
            leftovers.erase(found);
        } else {
            fresh.push_back(std::make_shared<ThirdMicroblogInfo>(status));
        }
    }
    // Records left over go with the list's hold on them; a request that names one keeps it.
    m_records = std::move(fresh);
    leftovers.clear();
    if (m_first.context && m_first.callback)
        m_first.callback(m_first.context, this);
    if (m_second.context && m_second.callback)
        m_second.callback(m_second.context, this);
    return true;
}

bool MicroblogPlatList::AddPlat(std::shared_ptr<ThirdMicroblogInfo> record)
{
    if (!record || record->weiboid.trimmed().isEmpty() || FindPlat(record->weiboid))
        return false;
    m_records.push_back(std::move(record));
    return true;
}

void MicroblogPlatList::SetFirstListener(void* context, ListenerCallback callback)
{
    m_first = Listener{context, callback};
}

void MicroblogPlatList::SetSecondListener(void* context, ListenerCallback callback)
{
    m_second = Listener{context, callback};
}

}  // namespace eLum
