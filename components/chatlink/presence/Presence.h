// The session side of the presence service, on the XMPP thread: at each login it takes the five
// commands and starts the receiver of incoming presences; it turns each command into its stanza
// and each incoming presence or friend-operation result into a notification (4096 to 4104).
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace PRESENCE {

class CPresenceFriendOperateParam;
class CPresenceProcess;

enum {
    NOTIFY_PRESENCE = 4096,
    NOTIFY_UNAVAILABLE = 4097,
    NOTIFY_FRIEND_ADD = 4098,
    NOTIFY_FRIEND_ADDING = 4099,
    NOTIFY_FRIEND_ADDED = 4100,
    NOTIFY_FRIEND_DECLINED = 4101,
    NOTIFY_FRIEND_ADDING_CONFIRM = 4102,
    NOTIFY_FRIEND_REMOVE = 4103,
    NOTIFY_FRIEND_REMOVED = 4104,
};

class CPresence : public sigslot::has_slots
{
public:
    CPresence();
    ~CPresence() override;

    void SetProcess(CPresenceProcess* process) { m_process = process; }

    // Slot of the client object's state signal.
    void OnRegStateChange(int state, buzz::XmppClient* client);

    // Slots of the command object (what they are given passes into ownership).
    void Publish(buzz::XmlElement* stanza);
    void Unaviable(buzz::XmlElement* stanza);
    void FriendAdd(CPresenceFriendOperateParam* param);
    void FriendAddConfirm(CPresenceFriendOperateParam* param);
    void FriendRemove(CPresenceFriendOperateParam* param);

    // Slots of the receiver.
    void OnPresence(const std::string& from, const buzz::XmlElement* stanza);
    void OnUnavailable(const std::string& from);
    void OnFriendAdding(const std::string& from, const buzz::XmlElement* stanza);
    void OnFriendAdded(const std::string& from, const buzz::XmlElement* stanza);
    void OnFriendDeclined(const std::string& from);
    void OnFriendRemoved(const std::string& from);

    // Slots of the friend tasks: (code, record, answer or null).
    void OnFriendAdd(int code, const CPresenceFriendOperateParam* param, const buzz::XmlElement* answer);
    void OnFriendAddingConfirm(int code, const CPresenceFriendOperateParam* param,
                               const buzz::XmlElement* answer);
    void OnFriendRemove(int code, const CPresenceFriendOperateParam* param, const buzz::XmlElement* answer);

    // The result document of a friend operation: from, error-code, error-reason, app-extend.
    static void NotifyPreProcess(CXML& document, int code, const CPresenceFriendOperateParam* param,
                                 const buzz::XmlElement* answer);

private:
    void StartFriendTask(const char* type, CPresenceFriendOperateParam* param, const char* mode,
                         void (CPresence::*slot)(int, const CPresenceFriendOperateParam*,
                                                 const buzz::XmlElement*));

    int m_lastState = 0;
    buzz::XmppClient* m_client = nullptr;
    CPresenceProcess* m_process = nullptr;
};

}  // namespace PRESENCE
