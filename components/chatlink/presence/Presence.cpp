/*
 * Links the presence commands and the incoming presences to the session. State changes drive it:
 * state 3 with a client stores the client, connects the command signals and starts the push task,
 * and state 5 undoes the command side. Commands become tasks that send stanzas, while incoming
 * presences and friend results become "ps" documents sent out as notifications. The command slots
 * own what they receive and free it when there is no client; the notification slots only borrow
 * their arguments.
 */
#include "components/chatlink/presence/Presence.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/MessageTask.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/presence/PresenceOutTask.h"
#include "components/chatlink/presence/PresenceProcess.h"
#include "components/chatlink/presence/PresencePushTask.h"
#include "components/chatlink/presence/XMLParserImpl.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cstdlib>

namespace PRESENCE {

namespace {

// The single way out to the host: both helpers below build their document on the stack and pass it
// through here under the presence service id.
void Notify(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kPresenceId, id, document, 0);
}

// "from" and, when given, the stanza printed as a child.
void NotifyFrom(int id, const std::string& from, const buzz::XmlElement* stanza)
{
    CXML document;
    document.AddElem("ps");
    document.AddChildElem("from", from.c_str());
    if (stanza)
        document.AddChildSubDoc(stanza->Str().c_str());
    Notify(id, &document);
}

void NotifyResult(int id, int code, const CPresenceFriendOperateParam* param, const buzz::XmlElement* answer)
{
    CXML document;
    CPresence::NotifyPreProcess(document, code, param, answer);
    Notify(id, &document);
}

}  // namespace

CPresence::CPresence() = default;
CPresence::~CPresence() = default;

// Acts on changes only. A repeated state 3 would otherwise connect the command slots again and
// start a second push task, and incoming presences would be notified twice.
void CPresence::OnRegStateChange(int state, buzz::XmppClient* client)
{
    if (state == m_lastState)
        return;
    if (state == 3 && client) {
        m_client = client;
        // The process has to be set before state 3 arrives. With none set, incoming presences are
        // still notified but no command reaches this object.
        if (m_process) {
            m_process->SignalPublish.connect(this, &CPresence::Publish);
            m_process->SignalUnavailable.connect(this, &CPresence::Unaviable);
            m_process->SignalFriendAdd.connect(this, &CPresence::FriendAdd);
            m_process->SignalFriendAddConfirm.connect(this, &CPresence::FriendAddConfirm);
            m_process->SignalFriendRemove.connect(this, &CPresence::FriendRemove);
        }
        CPresencePushTask* push = new CPresencePushTask(client);
        // The slots are connected before Start, so that no presence is received while nobody
        // listens.
        push->SignalPresence.connect(this, &CPresence::OnPresence);
        push->SignalPresenceUnavailable.connect(this, &CPresence::OnUnavailable);
        push->SignalSubscribe.connect(this, &CPresence::OnFriendAdding);
        push->SignalSubscribed.connect(this, &CPresence::OnFriendAdded);
        push->SignalUnsubscribed.connect(this, &CPresence::OnFriendDeclined);
        push->SignalUnsubscribe.connect(this, &CPresence::OnFriendRemoved);
        // State 5 counts only after 3 or 4. Coming straight from the initial 0 it has nothing to
        // disconnect and is just recorded.
        push->Start();
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        if (m_process) {
            m_process->SignalPublish.disconnect(this);
            m_process->SignalUnavailable.disconnect(this);
            m_process->SignalFriendAdd.disconnect(this);
            m_process->SignalFriendAddConfirm.disconnect(this);
            m_process->SignalFriendRemove.disconnect(this);
        }
        // From here on the command slots free what they are given instead of starting a task on a
        // client that has gone.
        m_client = nullptr;
    }
    m_lastState = state;
}

// Takes ownership at once, so the early return frees the stanza; otherwise it passes on to the
// task. A failed send is only logged by the task and gives no notification.
void CPresence::Publish(buzz::XmlElement* stanza)
{
    std::unique_ptr<buzz::XmlElement> owned(stanza);
    if (!m_client || !owned)
        return;
    (new CPresenceOutTask(m_client, owned.release()))->Start();
}

// Marks the caller's stanza and sends it the same way as Publish, which also deals with a null
// stanza and with a missing client.
void CPresence::Unaviable(buzz::XmlElement* stanza)
{
    if (stanza)
        stanza->SetAttr(buzz::QN_TYPE, "unavailable");
    Publish(stanza);
}

// Shared by the three friend operations, which differ in type, mode and the slot that hears the
// result. The record passes to the task, which keeps it until the result is reported. Without a
// client it is freed and no result follows.
void CPresence::StartFriendTask(const char* type, CPresenceFriendOperateParam* param, const char* mode,
                                void (CPresence::*slot)(int, const CPresenceFriendOperateParam*,
                                                        const buzz::XmlElement*))
{
    std::unique_ptr<CPresenceFriendOperateParam> owned(param);
    if (!m_client || !owned)
        return;
    CPresenceFriendOperateTask* task = new CPresenceFriendOperateTask(m_client, type, owned.release(), mode);
    // Must come before Start: a failed send is reported from the task's ProcessStart, and a slot
    // connected later could miss it.
    task->SignalResult.connect(this, slot);
    task->Start();
}

void CPresence::FriendAdd(CPresenceFriendOperateParam* param)
{
    StartFriendTask("subscribe", param, "root", &CPresence::OnFriendAdd);
}

void CPresence::FriendAddConfirm(CPresenceFriendOperateParam* param)
{
    StartFriendTask("", param, "root", &CPresence::OnFriendAddingConfirm);
}

// The only friend operation in the mode "sub"; the other two use "root", where the record's own
// presence element is the request.
void CPresence::FriendRemove(CPresenceFriendOperateParam* param)
{
    StartFriendTask("unsubscribe", param, "sub", &CPresence::OnFriendRemove);
}

void CPresence::OnPresence(const std::string& from, const buzz::XmlElement* stanza)
{
    NotifyFrom(NOTIFY_PRESENCE, from, stanza);
}

void CPresence::OnUnavailable(const std::string& from)
{
    NotifyFrom(NOTIFY_UNAVAILABLE, from, nullptr);
}

// Someone else's request arriving through the push task. OnFriendAdd below, despite the similar
// name, reports the outcome of an add this side started.
void CPresence::OnFriendAdding(const std::string& from, const buzz::XmlElement* stanza)
{
    NotifyFrom(NOTIFY_FRIEND_ADDING, from, stanza);
}

void CPresence::OnFriendAdded(const std::string& from, const buzz::XmlElement* stanza)
{
    NotifyFrom(NOTIFY_FRIEND_ADDED, from, stanza);
}

// Only the sender is passed on; the push task gives no stanza for this case.
void CPresence::OnFriendDeclined(const std::string& from)
{
    NotifyFrom(NOTIFY_FRIEND_DECLINED, from, nullptr);
}

void CPresence::OnFriendRemoved(const std::string& from)
{
    NotifyFrom(NOTIFY_FRIEND_REMOVED, from, nullptr);
}

// The code comes from the friend task: answered, timed out or send failed. Only an answered
// operation brings an answer; for the other two it is null.
void CPresence::OnFriendAdd(int code, const CPresenceFriendOperateParam* param,
                            const buzz::XmlElement* answer)
{
    NotifyResult(NOTIFY_FRIEND_ADD, code, param, answer);
}

void CPresence::OnFriendAddingConfirm(int code, const CPresenceFriendOperateParam* param,
                                      const buzz::XmlElement* answer)
{
    NotifyResult(NOTIFY_FRIEND_ADDING_CONFIRM, code, param, answer);
}

void CPresence::OnFriendRemove(int code, const CPresenceFriendOperateParam* param,
                               const buzz::XmlElement* answer)
{
    NotifyResult(NOTIFY_FRIEND_REMOVE, code, param, answer);
}

// Sorts out three outcomes. A normal answer keeps the given code and takes "from" from the stanza.
// An error answer replaces the code: <error code="404"> gives error-code 404 and an error-reason.
// With no answer, as after a time-out, code 1003 is kept and "from" is the addressee in the
// record, so the host can still tell which operation it was.
void CPresence::NotifyPreProcess(CXML& document, int code, const CPresenceFriendOperateParam* param,
                                 const buzz::XmlElement* answer)
{
    std::string from;
    std::string reason;
    bool hasReason = false;
    int errorCode = code;
    if (code == ZVS_RET_OK && answer) {
        from = answer->Attr(buzz::QN_FROM);
        if (answer->Attr(buzz::QN_TYPE) == buzz::STR_ERROR) {
            // Set first as the fallback for an error answer with no error element or no code
            // attribute, so that it is not reported with the code of a success.
            errorCode = ZVS_RET_NO_ERROR_CODE;
            if (const buzz::XmlElement* error = answer->FirstNamed(buzz::QN_ERROR)) {
                if (error->HasAttr(buzz::QN_CODE))
                    errorCode =
                        static_cast<int>(std::strtol(error->Attr(buzz::QN_CODE).c_str(), nullptr, 10));
                else
                    CHATLINK_LOG(CHATLINK::LOG_INFO, "type = error, but no error code");
                reason = buzz::MessageTask::GetErrorReason(error);
                hasReason = true;
            } else {
                CHATLINK_LOG(CHATLINK::LOG_INFO, "type = error, but pXmlError == NULL");
            }
        }
    } else if (param) {
        from = param->m_to;
    }
    document.AddElem("ps");
    document.AddChildElem("from", from.c_str());
    document.AddChildElem("error-code", errorCode);
    // A separate flag and not a test of the text, so an error element whose reason is empty still
    // yields an error-reason element.
    if (hasReason)
        document.AddChildElem("error-reason", reason.c_str());
    // Returns the extension text given with the command, so the caller can match the result to its
    // request; left out when empty.
    if (param && !param->m_appExtend.empty())
        document.AddChildElem("app-extend", param->m_appExtend.c_str());
}

}  // namespace PRESENCE
