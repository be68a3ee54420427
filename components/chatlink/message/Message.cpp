/*
 * Opens and closes the messaging side of a login session as the client's state changes. State 3
 * stores the client, connects the command object's send signals and starts the two receiver tasks,
 * whose stanza signals go straight to the notifier. State 5 after 3 or 4 undoes all of that
 * through CloseSession. Between the two, each send command becomes a task of its own that takes
 * over the parameters. The type list is shared with the chat receiver by address, so it is read
 * and replaced under its mutex.
 */
#include "components/chatlink/message/Message.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/message/ChatOutTask.h"
#include "components/chatlink/message/ChatPushTask.h"
#include "components/chatlink/message/MessageNotify.h"
#include "components/chatlink/message/MessageParams.h"
#include "components/chatlink/message/MessageProcess.h"

#include <algorithm>

namespace MESSAGE {

CMessage::CMessage()
    : m_notifier(new CMessageNotify), m_typeList{"chat",       "IM-SM",        "im-locshare", "im-contact",
                                                 "im-usage",   "im-em",        "im-sys",      "im-fndbrdcst",
                                                 "im-fndcmnt", "im-recommend", "im-mms"}
{
}

CMessage::~CMessage()
{
    // The chat receiver holds the addresses of the type list and its lock, so it must be aborted
    // while those members still exist.
    Shutdown();
}

void CMessage::SendMessageA(CMessageSendMessageParam* parameters)
{
    // Taking ownership first means that the early return below, when no session is open, also
    // frees the parameters.
    std::unique_ptr<CMessageSendMessageParam> owned(parameters);
    if (!m_client || !owned)
        return;
    CChatOutTask* task = new CChatOutTask(m_client, owned.release());
    // The signals are connected before Start, so no result can arrive while nobody listens. This
    // object keeps no pointer to the task afterwards.
    task->SignalSuccess.connect(m_notifier.get(), &CMessageNotify::OnMsgSendSuccess);
    task->SignalError.connect(m_notifier.get(), &CMessageNotify::OnMsgSendError);
    task->SignalTimeOut.connect(m_notifier.get(), &CMessageNotify::OnMsgSendTimeOut);
    task->Start();
}

// No signals are connected here, so the fate of a report is not notified to the host, unlike that
// of a message.
void CMessage::SendReport(CMessageSendReportParam* parameters)
{
    std::unique_ptr<CMessageSendReportParam> owned(parameters);
    if (!m_client || !owned)
        return;
    (new CReportOutTask(m_client, owned.release()))->Start();
}

// Works through a copy of the text from the front: "chat, im-sys" loses its blank, then gives
// "chat" and "im-sys". A trailing comma adds no empty entry, and an empty text leaves the list
// empty.
void CMessage::MessageConfig(const std::string& text)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Message type list = %s", text.c_str());
    size_t size = 0;
    {
        // The lock covers the clearing and refilling together, so a reader that takes it sees the
        // old list or the new one, not a half-built one.
        std::lock_guard<std::mutex> guard(m_typeListLock);
        std::string rest = text;
        rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
        m_typeList.clear();
        // A comma at position 0 does not split: "a,,b" gives "a" and ",b".
        size_t comma;
        while (!rest.empty() && (comma = rest.find(',', 1)) != std::string::npos) {
            m_typeList.push_back(rest.substr(0, comma));
            rest.erase(0, comma + 1);
        }
        if (!rest.empty())
            m_typeList.push_back(rest);
        size = m_typeList.size();
    }
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Message type list size = %d", static_cast<int>(size));
}

std::vector<std::string> CMessage::TypeList() const
{
    // The copy is made under the lock, so the caller can walk its result without holding it.
    std::lock_guard<std::mutex> guard(m_typeListLock);
    return m_typeList;
}

void CMessage::OnRegisterStateChange(int state, buzz::XmppClient* client)
{
    // A repeated state is dropped; a second 3 in a row would otherwise start another pair of
    // receivers.
    if (state == m_previousState)
        return;
    if (state == 3 && client) {
        m_client = client;
        if (m_process) {
            m_process->SignalSendMessage.connect(this, &CMessage::SendMessageA);
            m_process->SignalSendReport.connect(this, &CMessage::SendReport);
        }
        m_chatReceiver = new CChatPushTask(client);
        m_chatReceiver->SetTypeList(&m_typeListLock, &m_typeList);
        m_chatReceiver->SignalMessage.connect(m_notifier.get(), &CMessageNotify::OnMessageReceived);
        m_chatReceiver->SignalReport.connect(m_notifier.get(), &CMessageNotify::OnReportReceived);
        // The gone signal clears the member, so that CloseSession does not abort a task that has
        // already ended.
        m_chatReceiver->SignalGone.connect(this, &CMessage::OnChatReceiverGone);
        m_chatReceiver->Start();
        m_unknownReceiver = new CUnkonwMessagePushTask(client);
        m_unknownReceiver->SignalError.connect(m_notifier.get(), &CMessageNotify::OnRecvUnknownError);
        m_unknownReceiver->SignalUnknown.connect(m_notifier.get(), &CMessageNotify::OnRecvUnknownMessage);
        m_unknownReceiver->SignalGone.connect(this, &CMessage::OnUnknownReceiverGone);
        m_unknownReceiver->Start();
    } else if (state == 5 && (m_previousState == 3 || m_previousState == 4)) {
        // Only a state 5 that follows 3 or 4 closes the session: 3, 4, 5 does, while 0 followed by
        // 5 is merely recorded.
        CloseSession();
    }
    m_previousState = state;
}

void CMessage::CloseSession()
{
    if (m_process) {
        m_process->SignalSendMessage.disconnect(this);
        m_process->SignalSendReport.disconnect(this);
    }
    if (CChatPushTask* task = m_chatReceiver) {
        // Everything is disconnected before Abort, so ending the task cannot call back into this
        // object or the notifier.
        task->SignalMessage.disconnect(m_notifier.get());
        task->SignalReport.disconnect(m_notifier.get());
        task->SignalGone.disconnect(this);
        task->Abort(true);
    }
    if (CUnkonwMessagePushTask* task = m_unknownReceiver) {
        task->SignalError.disconnect(m_notifier.get());
        task->SignalUnknown.disconnect(m_notifier.get());
        task->SignalGone.disconnect(this);
        task->Abort(true);
    }
    m_chatReceiver = nullptr;
    m_unknownReceiver = nullptr;
    // From here on SendMessageA and SendReport drop what they are given, until the next state 3.
    m_client = nullptr;
}

void CMessage::Shutdown()
{
    // CloseSession leaves all three pointers null, so calling this again, as the destructor does,
    // has no effect.
    if (m_client || m_chatReceiver || m_unknownReceiver)
        CloseSession();
}

}  // namespace MESSAGE
