// The command object of the presence service: commands 201 to 205 are parsed and answered on the
// host's calling thread and posted to the XMPP thread, where the five signals pass the stanza or
// the friend-operation record to the session object.
#pragma once

#include "components/CZVSObject.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <atomic>

class CXML;

namespace buzz {
class XmlElement;
}

namespace CHATLINK {
class XmppThread;
}

namespace PRESENCE {

class CPresence;
class CPresenceFriendOperateParam;

// CZVSObject comes first: the command map's member pointers are called on it without adjustment.
class CPresenceProcess : public CZVSObject, public talk_base::MessageHandler, public sigslot::has_slots
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    enum {
        CMD_PUBLISH = 201,
        CMD_UNAVAILABLE = 202,
        CMD_FRIEND_ADD = 203,
        CMD_FRIEND_ADD_CONFIRM = 204,
        CMD_FRIEND_REMOVE = 205,
    };

    int Publish(CXML* input, CXML* output);
    int Unaviable(CXML* input, CXML* output);
    int FriendAdd(CXML* input, CXML* output);
    int FriendAddConfirm(CXML* input, CXML* output);
    int FriendRemove(CXML* input, CXML* output);

    // Takes the XMPP thread from chatlink's client object and connects the core to its state.
    void PresenceInitialize(CPresence* core);
    void PresenceUnInitialize();

    void OnMessage(talk_base::Message* msg) override;

    CHATLINK::XmppThread* Thread() const { return m_thread.load(); }

    // The receiver takes over what it is given; with no receiver connected it is freed.
    sigslot::signal1<buzz::XmlElement*> SignalPublish;
    sigslot::signal1<buzz::XmlElement*> SignalUnavailable;
    sigslot::signal1<CPresenceFriendOperateParam*> SignalFriendAdd;
    sigslot::signal1<CPresenceFriendOperateParam*> SignalFriendAddConfirm;
    sigslot::signal1<CPresenceFriendOperateParam*> SignalFriendRemove;

private:
    int PresenceCommand(int id, CXML* input, CXML* output);
    int FriendCommand(int id, CXML* input, CXML* output);

    std::atomic<CHATLINK::XmppThread*> m_thread{nullptr};
};

}  // namespace PRESENCE
