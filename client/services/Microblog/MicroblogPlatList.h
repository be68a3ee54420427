// The client's copy of the microblog gateway's platform list: one record per platform with the
// user's bind state on it, observers of each record's bind results, and two listeners of the whole
// list (the broadcast composer on the first slot, the settings dialog's binding page on the second).
//
// GUI thread only: the worker hands its answers over to the GUI thread before they change a record
// or the list, so listeners and observers are called there. Records are shared: a bind or unbind
// request keeps its record alive until its result was applied, even when a list refresh dropped it
// in between.
#pragma once

#include "client/services/Microblog/MicroblogMessages.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

namespace eLum {

// 1 bound, 2 a bind request under way, 3 unbound, 4 an unbind request under way.
typedef qint32 MicroblogBindState;
enum : MicroblogBindState { kMbBound = 1, kMbBinding = 2, kMbUnbound = 3, kMbUnbinding = 4 };

class ThirdMicroblogInfo : public ThirdMicroblogStatus
{
public:
    // Called with the observer's context, whether the record changed, and the record.
    typedef void (*ObserverCallback)(void* context, bool changed, ThirdMicroblogInfo* record);

    // State 1 when the status says bound, else 3.
    explicit ThirdMicroblogInfo(const ThirdMicroblogStatus& status);

    bool IsBind() const { return bindinged; }
    MicroblogBindState GetBindState() const { return m_bindState; }
    void SetBindState(MicroblogBindState state) { m_bindState = state; }

    // False when either is null; otherwise inserts or replaces the callback of the context.
    bool AddObserver(void* context, ObserverCallback callback);
    void RemoveObserver(void* context);
    int ObserverCount() const { return static_cast<int>(m_observers.size()); }

    // A bind (state 2) or unbind (state 4) result: code 0 moves to 1 or 3 and writes the user id,
    // the bound flag and the account; another code falls back to 3 or 1. A record at rest stays
    // as it is. Then every observer, in ascending order of context, over a snapshot of the map (a
    // callback may remove itself or others).
    void ApplyBindResult(qint32 resultCode, const QString& weibouserid, const QString& mbaccount);

    // The ten status fields from a newer answer (state and observers stay).
    void SetStatus(const ThirdMicroblogStatus& status) { static_cast<ThirdMicroblogStatus&>(*this) = status; }

private:
    MicroblogBindState m_bindState;
    std::map<void*, ObserverCallback> m_observers;
};

class MicroblogPlatList
{
public:
    // Called with the listener's context and the list after each update.
    typedef void (*ListenerCallback)(void* context, MicroblogPlatList* list);

    MicroblogPlatList() = default;
    ~MicroblogPlatList();
    MicroblogPlatList(const MicroblogPlatList&) = delete;
    MicroblogPlatList& operator=(const MicroblogPlatList&) = delete;

    // The first record whose weiboid is exactly the text, or null.
    ThirdMicroblogInfo* FindPlat(const QString& weiboid) const;
    // The same record as a shared owner (empty when none), for a request that names it.
    std::shared_ptr<ThirdMicroblogInfo> SharePlat(const ThirdMicroblogInfo* record) const;

    // Merges a new list: records of platforms listed again keep their identity, state and
    // observers and take the new fields; new platforms are added; the others go. Then the first
    // and the second listener. True.
    bool Update(const QList<ThirdMicroblogStatus>& statuses);
    // Appends unless null, its weiboid is blank or the weiboid is present; true when appended.
    bool AddPlat(std::shared_ptr<ThirdMicroblogInfo> record);

    // Fill (or with nulls clear) a listener slot.
    void SetFirstListener(void* context, ListenerCallback callback);
    void SetSecondListener(void* context, ListenerCallback callback);

    int Count() const { return static_cast<int>(m_records.size()); }
    ThirdMicroblogInfo* At(int index) const { return m_records.at(static_cast<size_t>(index)).get(); }

private:
    struct Listener
    {
        void* context = nullptr;
        ListenerCallback callback = nullptr;
    };

    std::vector<std::shared_ptr<ThirdMicroblogInfo>> m_records;
    Listener m_first;
    Listener m_second;
};

}  // namespace eLum
