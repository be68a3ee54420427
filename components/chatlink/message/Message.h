// The message core, on the XMPP thread: at each login it connects the send commands to the new
// client and starts the two receivers; at each logout it takes them down again. It also keeps the
// list of message types that the chat receiver reports, which command 321 replaces from the host's
// calling thread and which survives logins and logouts.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace buzz {
class XmppClient;
}

namespace MESSAGE {

class CChatPushTask;
class CMessageNotify;
class CMessageProcess;
class CMessageSendMessageParam;
class CMessageSendReportParam;
class CUnkonwMessagePushTask;

class CMessage : public sigslot::has_slots
{
public:
    CMessage();
    ~CMessage() override;

    // The command object whose send signals are connected while a session is open.
    void SetProcess(CMessageProcess* process) { m_process = process; }

    // Slots of the command object (the parameters pass into ownership).
    void SendMessageA(CMessageSendMessageParam* parameters);
    void SendReport(CMessageSendReportParam* parameters);
    // Replaces the type list: blanks removed, split at commas (see the source for the rules).
    void MessageConfig(const std::string& text);
    // Slot of the client object's state signal.
    void OnRegisterStateChange(int state, buzz::XmppClient* client);
    // Takes an open session's receivers down (the service is going away).
    void Shutdown();

    std::vector<std::string> TypeList() const;
    CMessageNotify* Notifier() const { return m_notifier.get(); }

private:
    void CloseSession();
    void OnChatReceiverGone() { m_chatReceiver = nullptr; }
    void OnUnknownReceiverGone() { m_unknownReceiver = nullptr; }

    buzz::XmppClient* m_client = nullptr;
    CChatPushTask* m_chatReceiver = nullptr;
    CUnkonwMessagePushTask* m_unknownReceiver = nullptr;
    std::unique_ptr<CMessageNotify> m_notifier;
    mutable std::mutex m_typeListLock;
    int m_previousState = 0;
    std::vector<std::string> m_typeList;
    CMessageProcess* m_process = nullptr;
};

}  // namespace MESSAGE
