// The settings dialog's account binding page over the program's microblog service: its platform
// list (records, the second listener slot), the login token the service's worker sends with, the
// unbind request and a new list query, and the one result of a bind or unbind request, taken from
// the record's observers. Installed by ProgramWiring for the life of the main window; GUI thread
// only, as the service's list and records are.
#pragma once

#include "client/UI/Settings/SettingsMicroblog.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <utility>

namespace eLum {
class MicroblogPlatList;
class ThirdMicroblogInfo;
}  // namespace eLum

class ProgramSettingsMicroblog : public KOVXU::SettingsMicroblog
{
public:
    ProgramSettingsMicroblog();
    ~ProgramSettingsMicroblog() override;

    bool HasService() override;
    void SetSecondListener(const std::function<void()>& listener) override;
    KOVXU::MicroblogPlatformState Platform(const QString& type) override;
    QString LoginToken() override;
    bool HasRequester() override;
    void SetPlatformState(const QString& type, int state) override;
    int GetNextSequenceId() override;
    void UnBindThridPlatform(int sequenceId, const QString& type, const QString& user,
                             const QString& password) override;
    void QueryPlatList() override;
    void RegisterResultCallback(const QString& type, QObject* receiver,
                                const std::function<void(int result)>& result) override;

private:
    // One registered result: the record observed, the receiver (gone: nothing is called) and what
    // to call.
    struct Registration
    {
        ProgramSettingsMicroblog* owner = nullptr;
        eLum::ThirdMicroblogInfo* record = nullptr;
        QPointer<QObject> receiver;
        std::function<void(int)> result;
    };
    static void OnListUpdated(void* context, eLum::MicroblogPlatList* list);
    static void OnResult(void* context, bool changed, eLum::ThirdMicroblogInfo* record);
    void Drop(const std::pair<QObject*, QString>& key);

    std::function<void()> m_listener;
    eLum::MicroblogPlatList* m_listenedList = nullptr;
    std::map<std::pair<QObject*, QString>, std::unique_ptr<Registration>> m_registrations;
};
