// What the account binding page of the settings dialog asks of the microblog service: its
// platform list (the record of a platform type, and a listener told after each update of the
// list; the page takes the list's second listener slot, the broadcast composer the first), the
// login token of its worker, the unbind request, a new platform-list query and the result of a
// bind or unbind request. The service installs its own object; until then the default answers as a
// client without the service: no records, no token, and every request ignored.
//
// The binding result is posted to the page as a BindOrUnBindEvent that names the platform type;
// the page reads the record again when the event is delivered, so a record replaced by a list
// refresh in the meantime is never touched through a stale pointer.
//
// GUI thread only; a result may be reported from any thread (it only posts the event).
#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace KOVXU {

// A platform record as the page reads it.
struct MicroblogPlatformState
{
    bool present = false;  // the list holds a record of the type
    bool bound = false;
    QString account;  // the bound account text
};

class SettingsMicroblog
{
public:
    virtual ~SettingsMicroblog();

    // The object in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes it.
    static SettingsMicroblog* instance();
    static void setInstance(SettingsMicroblog* microblog);

    // Whether the service (its server object) is started.
    virtual bool HasService() = 0;
    // The second listener slot of the platform list: called after each update of the list; an
    // empty function clears the slot.
    virtual void SetSecondListener(const std::function<void()>& listener) = 0;
    // The record of a platform type ("SINA_WEIBO").
    virtual MicroblogPlatformState Platform(const QString& type) = 0;
    // The login token held by the service's worker; empty when there is none.
    virtual QString LoginToken() = 0;
    // Whether the service has a requester to send with.
    virtual bool HasRequester() = 0;
    // Sets the record's state (4: unbinding under way).
    virtual void SetPlatformState(const QString& type, int state) = 0;
    virtual int GetNextSequenceId() = 0;
    virtual void UnBindThridPlatform(int sequenceId, const QString& type, const QString& user,
                                     const QString& password) = 0;
    // Asks the server for the platform list again; its update reaches the listener.
    virtual void QueryPlatList() = 0;
    // Registers the one result of the next bind or unbind request of the type for receiver: when
    // it arrives, the registration is removed and `result` is called with 1 when the record's
    // binding changed and 0 otherwise (a record left at rest is a failure). Registering again for
    // the same receiver and type replaces the earlier registration.
    virtual void RegisterResultCallback(const QString& type, QObject* receiver,
                                        const std::function<void(int result)>& result) = 0;
};

// The result of a microblog bind or unbind request, posted to the settings dialog.
class BindOrUnBindEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::User;  // 1000, shared with other events

    BindOrUnBindEvent(int result, const QString& platform);
    ~BindOrUnBindEvent() override;

    bool getResult() const { return m_nResult != 0; }
    const QString& getPlatform() const { return m_strPlatform; }

private:
    int m_nResult;
    QString m_strPlatform;
};

}  // namespace KOVXU
