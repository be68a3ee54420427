/*
 * Connects the settings dialog's binding page to the running microblog service, whose list and
 * records can disappear at a refresh or logout. The list and its records are therefore looked up
 * on each call, and the pointers that are remembered are compared with the running list before
 * use. Two callbacks lead back here with a raw context pointer: the list's second listener, and
 * one observer per registered result, which ends after its first report.
 */
#include "client/app/ProgramSettingsMicroblog.h"

#include "client/core/KovAuthMgr.h"
#include "client/core/KovEventMgr.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"

namespace {

eLum::MicroblogPlatList* List()
{
    return eLum::MicroblogServer::GetInstance().GetPlatList();
}

eLum::ThirdMicroblogInfo* Find(const QString& type)
{
    eLum::MicroblogPlatList* list = List();
    return list ? list->FindPlat(type) : nullptr;
}

}  // namespace

ProgramSettingsMicroblog::ProgramSettingsMicroblog() = default;

// The list and the records hold raw pointers to this object and its registrations, so both are
// withdrawn before the members go. Drop erases the entry it is given, which ends the loop; its key
// refers into that entry and must not be read after the erase.
ProgramSettingsMicroblog::~ProgramSettingsMicroblog()
{
    SetSecondListener({});
    while (!m_registrations.empty())
        Drop(m_registrations.begin()->first);
}

bool ProgramSettingsMicroblog::HasService()
{
    return List() != nullptr;
}

void ProgramSettingsMicroblog::SetSecondListener(const std::function<void()>& listener)
{
    // The slot belongs to the list of the running service; a list of an earlier login is gone
    // with its service and is not touched.
    eLum::MicroblogPlatList* list = List();
    if (m_listenedList && m_listenedList == list)
        list->SetSecondListener(nullptr, nullptr);
    m_listenedList = nullptr;
    m_listener = listener;
    // Without a running list the listener is stored but not attached, and a list that appears
    // later is not picked up until this is called again.
    if (listener && list) {
        list->SetSecondListener(this, &ProgramSettingsMicroblog::OnListUpdated);
        m_listenedList = list;
    }
}

void ProgramSettingsMicroblog::OnListUpdated(void* context, eLum::MicroblogPlatList*)
{
    auto* self = static_cast<ProgramSettingsMicroblog*>(context);
    if (self->m_listener)
        self->m_listener();
}

KOVXU::MicroblogPlatformState ProgramSettingsMicroblog::Platform(const QString& type)
{
    KOVXU::MicroblogPlatformState state;
    // An unknown platform leaves the state at its defaults.
    if (const eLum::ThirdMicroblogInfo* record = Find(type)) {
        state.present = true;
        state.bound = record->GetBindState() == eLum::kMbBound;
        state.account = record->mbaccount;
    }
    return state;
}

QString ProgramSettingsMicroblog::LoginToken()
{
    return HasService() ? KovAuthMgr::GetInstance().GetToken() : QString();
}

bool ProgramSettingsMicroblog::HasRequester()
{
    return eLum::MicroblogServer::GetInstance().GetRequester() != nullptr;
}

void ProgramSettingsMicroblog::SetPlatformState(const QString& type, int state)
{
    if (eLum::ThirdMicroblogInfo* record = Find(type))
        record->SetBindState(state);
}

int ProgramSettingsMicroblog::GetNextSequenceId()
{
    // The leading :: selects the global function; without it the method would call itself.
    return static_cast<int>(::GetNextSequenceId());
}

void ProgramSettingsMicroblog::UnBindThridPlatform(int sequenceId, const QString& type, const QString& user,
                                                   const QString& password)
{
    eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
    if (requester)
        requester->UnBindThridPlatform(static_cast<quint32>(sequenceId), type, user, password, Find(type));
}

void ProgramSettingsMicroblog::QueryPlatList()
{
    eLum::MicroblogServer::GetInstance().QueryPlatList();
}

void ProgramSettingsMicroblog::RegisterResultCallback(const QString& type, QObject* receiver,
                                                      const std::function<void(int result)>& result)
{
    // Receiver and platform together form the key, so one receiver can wait for two platforms and
    // two receivers for the same one. Registering the same pair again replaces the earlier entry,
    // and since Drop runs before the checks, an empty result function simply cancels it.
    const auto key = std::make_pair(receiver, type);
    Drop(key);
    eLum::ThirdMicroblogInfo* record = Find(type);
    if (!record || !receiver || !result)
        return;
    // Held by pointer because its address is the observer's context and must stay the same when
    // ownership moves into the map. If AddObserver refuses, the registration is freed here and no
    // entry is made.
    auto registration = std::make_unique<Registration>();
    registration->owner = this;
    registration->record = record;
    registration->receiver = receiver;
    registration->result = result;
    if (record->AddObserver(registration.get(), &ProgramSettingsMicroblog::OnResult))
        m_registrations[key] = std::move(registration);
}

void ProgramSettingsMicroblog::OnResult(void* context, bool changed, eLum::ThirdMicroblogInfo* record)
{
    auto* registration = static_cast<Registration*>(context);
    ProgramSettingsMicroblog* self = registration->owner;
    // The registration does not carry its key, so its entry is found by address.
    for (auto it = self->m_registrations.begin(); it != self->m_registrations.end(); ++it) {
        if (it->second.get() != registration)
            continue;
        // The one result: the registration ends before the receiver hears of it (a callback may
        // register again).
        record->RemoveObserver(registration);
        // Taking ownership keeps the function alive while it runs, even if it registers the same
        // pair again. The erase invalidates the iterator, so the loop is left by return straight
        // after the call.
        std::unique_ptr<Registration> taken = std::move(it->second);
        self->m_registrations.erase(it);
        // The QPointer is null once the receiver has been destroyed, and the result is then
        // discarded. Otherwise a changed record reports 1 and an unchanged one 0.
        if (taken->receiver)
            taken->result(changed ? 1 : 0);
        return;
    }
}

void ProgramSettingsMicroblog::Drop(const std::pair<QObject*, QString>& key)
{
    const auto it = m_registrations.find(key);
    if (it == m_registrations.end())
        return;
    // The record may have gone with a list refresh or with the service; only a record the
    // running list still holds is told to forget the observer.
    eLum::MicroblogPlatList* list = List();
    if (list) {
        for (int i = 0; i < list->Count(); ++i) {
            // Only addresses are compared here; the stored record is dereferenced after a match,
            // so a pointer left from an earlier list is not followed.
            if (list->At(i) == it->second->record)
                it->second->record->RemoveObserver(it->second.get());
        }
    }
    m_registrations.erase(it);
}
