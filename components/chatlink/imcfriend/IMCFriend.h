// The stanza side of the friend service, on the XMPP thread: while the stream is open it takes the
// posted commands (801 add, 802 remove, 803 confirm), sends their requests, reports the outcomes
// (4097, 4102, 4101) and reports the server's roster pushes (4096 list or its failure, 4104
// subscription states, 4098 to 4100 and 4103 friend-request notices).
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <string>

class CXML;

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace IMCFRIEND {

class CFriendOperateParam;
class CIMCFriendProcess;
class CIMCFriendPushTask;

class CIMCFriend : public sigslot::has_slots
{
public:
    enum {
        NOTIFY_LIST = 4096,
        NOTIFY_ADD = 4097,
        NOTIFY_ADDING = 4098,
        NOTIFY_ADDED = 4099,
        NOTIFY_DECLINED = 4100,
        NOTIFY_CONFIRM = 4101,
        NOTIFY_REMOVE = 4102,
        NOTIFY_REMOVED = 4103,
        NOTIFY_SUBSCRIPTION = 4104,
    };

    explicit CIMCFriend(CIMCFriendProcess* process) : m_process(process) {}

    // Forgets the state of an earlier component life (called before the XMPP thread runs).
    void Reset();
    void OnStateChange(int state, buzz::XmppClient* client);

    void FriendAdd(CFriendOperateParam* parameters);
    void FriendRemove(CFriendOperateParam* parameters);
    void FriendAddConfirm(CFriendOperateParam* parameters);

    void OnFriendAdd(int kind, CFriendOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnFriendRemove(int kind, CFriendOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnFriendAddingConfirm(int kind, CFriendOperateParam* parameters, const buzz::XmlElement* stanza);

    void OnFriendAdded(const std::string& from);
    void OnFriendAdding(const std::string& from, const buzz::XmlElement* query);
    void OnFriendDeclined(const std::string& from);
    void OnFriendRemoved(const std::string& from);
    void OnSubscriptionUpdate(const std::string& from, const buzz::XmlElement* query);
    void OnFriendListUpdate(const std::string& from, const buzz::XmlElement* query);
    void OnFriendListUpdateFailed(const std::string& from, const buzz::XmlElement* query);

    // The outcome document of one request.
    static void BuildNotifyParam(int kind, const CFriendOperateParam* parameters,
                                 const buzz::XmlElement* stanza, CXML* document);

private:
    // operation: the text of the appended operation-kind, or null (803).
    void Send(CFriendOperateParam* parameters, const char* operation,
              void (CIMCFriend::*outcome)(int, CFriendOperateParam*, const buzz::XmlElement*));
    void ConnectPushTask(bool connect);

    CIMCFriendProcess* m_process;
    buzz::XmppClient* m_client = nullptr;
    int m_lastState = 0;
    CIMCFriendPushTask* m_pushTask = nullptr;
};

}  // namespace IMCFRIEND
