/*
 * Connects the friend service's command signals and the server's roster pushes to host
 * notifications. OnStateChange opens both paths on state 3 and closes them on state 5. While open,
 * a command runs through Send into a request task, whose outcome comes back to a handler that
 * fills a document with BuildNotifyParam. Pushes arrive from the push task's signals and need no
 * command. Both paths end in NotifyFriend, with a document whose root is imcfriend.
 */
#include "components/chatlink/imcfriend/IMCFriend.h"

#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/imcfriend/FriendParam.h"
#include "components/chatlink/imcfriend/IMCFriendProcess.h"
#include "components/chatlink/imcfriend/IMCFriendTasks.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

namespace IMCFRIEND {

namespace {

void NotifyFriend(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kImcFriendId, id, document, 0);
}

// Builds the document for a push: the sender, then the query when there is one. The query goes in
// as serialised text, so the document does not point into the stanza it came from.
void NotifyFrom(int id, const std::string& from, const buzz::XmlElement* query)
{
    CXML document;
    document.AddElem("imcfriend");
    document.AddChildElem("from", from.c_str());
    if (query)
        document.AddChildSubDoc(query->Str().c_str());
    NotifyFriend(id, &document);
}

}  // namespace

// The object outlives one component life, so connections and pointers of the previous life may
// still be there. The slots are disconnected because the next state 3 connects them again, and a
// second connection would run a command twice on parameters that the first run has already
// consumed. m_lastState returns to 0 so that a new state 3 is not taken for a repeat.
void CIMCFriend::Reset()
{
    m_process->SignalFriendAdd.disconnect(this);
    m_process->SignalFriendAddConfirm.disconnect(this);
    m_process->SignalFriendRemove.disconnect(this);
    m_client = nullptr;
    m_lastState = 0;
    m_pushTask = nullptr;
}

// Both branches must name the same seven signals: one that is connected but not disconnected could
// still call this object after the task has been given up.
void CIMCFriend::ConnectPushTask(bool connect)
{
    CIMCFriendPushTask* t = m_pushTask;
    if (connect) {
        t->SignalAdded.connect(this, &CIMCFriend::OnFriendAdded);
        t->SignalAdding.connect(this, &CIMCFriend::OnFriendAdding);
        t->SignalDeclined.connect(this, &CIMCFriend::OnFriendDeclined);
        t->SignalRemoved.connect(this, &CIMCFriend::OnFriendRemoved);
        t->SignalStatus.connect(this, &CIMCFriend::OnSubscriptionUpdate);
        t->SignalList.connect(this, &CIMCFriend::OnFriendListUpdate);
        t->SignalListFailed.connect(this, &CIMCFriend::OnFriendListUpdateFailed);
    } else {
        t->SignalAdded.disconnect(this);
        t->SignalAdding.disconnect(this);
        t->SignalDeclined.disconnect(this);
        t->SignalRemoved.disconnect(this);
        t->SignalStatus.disconnect(this);
        t->SignalList.disconnect(this);
        t->SignalListFailed.disconnect(this);
    }
}

void CIMCFriend::OnStateChange(int state, buzz::XmppClient* client)
{
    // A repeated state changes nothing. Without this check a second 3 would connect the command
    // slots twice and replace the push task with another one.
    if (state == m_lastState)
        return;
    if (state == 3) {
        m_client = client;
        m_process->SignalFriendAdd.connect(this, &CIMCFriend::FriendAdd);
        m_process->SignalFriendAddConfirm.connect(this, &CIMCFriend::FriendAddConfirm);
        m_process->SignalFriendRemove.connect(this, &CIMCFriend::FriendRemove);
        // With a null client the command slots are still connected, but Send then frees each
        // command's parameters without a request, and no push task exists.
        if (client) {
            // The signals are connected before Start, so a push that arrives as soon as the task
            // runs finds its handler.
            m_pushTask = new CIMCFriendPushTask(client);
            ConnectPushTask(true);
            m_pushTask->Start();
        }
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        // The teardown needs 3 or 4 as the previous state. The sequence 3, 4, 5 leaves everything
        // connected during 4 and closes it at 5, while 0 followed by 5 skips this branch because
        // nothing was opened.
        m_process->SignalFriendAdd.disconnect(this);
        m_process->SignalFriendAddConfirm.disconnect(this);
        m_process->SignalFriendRemove.disconnect(this);
        m_client = nullptr;
        if (m_pushTask) {
            // Disconnecting comes before Abort, so nothing the task signals while it ends can
            // reach this object. The task is not deleted here; only the pointer is given up.
            ConnectPushTask(false);
            m_pushTask->Abort();
            m_pushTask = nullptr;
        }
    }
    // Stored last, because the branches above compare the new state with the previous one.
    m_lastState = state;
}

// Takes ownership of the parameters in every case: they are deleted here when there is no client,
// otherwise the request task owns them. Callers must not touch them afterwards.
void CIMCFriend::Send(CFriendOperateParam* parameters, const char* operation,
                      void (CIMCFriend::*outcome)(int, CFriendOperateParam*, const buzz::XmlElement*))
{
    if (!m_client) {
        delete parameters;
        return;
    }
    buzz::XmlElement* query = parameters->TakeQuery();
    if (query) {
        // The request's namespace is the service's, whatever namespace the caller's element had.
        query->SetName(buzz::QName(NS_ROSTER_ACTION, query->Name().LocalPart()));
        // The xmlns attribute is kept separately from the element's name, so both are changed;
        // otherwise the text sent could still declare the caller's namespace.
        query->SetAttr(buzz::QN_XMLNS, NS_ROSTER_ACTION);
    } else {
        query = new buzz::XmlElement(buzz::QName(NS_ROSTER_ACTION, "query"), true);
    }
    if (operation) {
        // The kind is added after the caller's own children. Command 801 without a query thus
        // sends a query holding only operation-kind with the text subscribe; 802 sends unsubscribe
        // in the same way.
        buzz::XmlElement* kind = new buzz::XmlElement(buzz::QName(std::string(), "operation-kind"));
        kind->SetBodyText(operation);
        query->AddElement(kind);
    }
    CIMCFriendOutTask* task = new CIMCFriendOutTask(m_client, parameters, query);
    // The outcome handler is connected before Start, so a result reported during the start is not
    // lost.
    task->SignalResult.connect(this, outcome);
    task->Start();
}

void CIMCFriend::FriendAdd(CFriendOperateParam* parameters)
{
    Send(parameters, "subscribe", &CIMCFriend::OnFriendAdd);
}

void CIMCFriend::FriendRemove(CFriendOperateParam* parameters)
{
    Send(parameters, "unsubscribe", &CIMCFriend::OnFriendRemove);
}

// Passes no operation text, so the query goes out with just the children the caller gave it.
void CIMCFriend::FriendAddConfirm(CFriendOperateParam* parameters)
{
    Send(parameters, nullptr, &CIMCFriend::OnFriendAddingConfirm);
}

// Turns the outcome of a request into the host's document. The error-code is written for success
// and failure alike, while error-reason and app-extend appear only when they are not empty. The
// app-extend text comes unchanged from the command, so the host can relate the notification to its
// request.
void CIMCFriend::BuildNotifyParam(int kind, const CFriendOperateParam* parameters,
                                  const buzz::XmlElement* stanza, CXML* document)
{
    const CHATLINK::RequestOutcome outcome =
        CHATLINK::OutcomeOf(kind, stanza, parameters->m_to, CHATLINK::OUTCOME_SIGNALLING);
    document->SetDoc(nullptr);
    document->AddElem("imcfriend");
    document->AddChildElem("from", outcome.from.c_str());
    document->AddChildElem("error-code", outcome.errorCode);
    if (!outcome.errorReason.empty())
        document->AddChildElem("error-reason", outcome.errorReason.c_str());
    if (!parameters->m_appExtend.empty())
        document->AddChildElem("app-extend", parameters->m_appExtend.c_str());
}

// Runs inside the request task's signal. The parameters still belong to that task, so this handler
// and the two below read them and must not delete them.
void CIMCFriend::OnFriendAdd(int kind, CFriendOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNotifyParam(kind, parameters, stanza, &document);
    NotifyFriend(NOTIFY_ADD, &document);
}

void CIMCFriend::OnFriendRemove(int kind, CFriendOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNotifyParam(kind, parameters, stanza, &document);
    NotifyFriend(NOTIFY_REMOVE, &document);
}

void CIMCFriend::OnFriendAddingConfirm(int kind, CFriendOperateParam* parameters,
                                       const buzz::XmlElement* stanza)
{
    CXML document;
    BuildNotifyParam(kind, parameters, stanza, &document);
    NotifyFriend(NOTIFY_CONFIRM, &document);
}

void CIMCFriend::OnFriendAdded(const std::string& from)
{
    NotifyFrom(NOTIFY_ADDED, from, nullptr);
}

void CIMCFriend::OnFriendAdding(const std::string& from, const buzz::XmlElement* query)
{
    NotifyFrom(NOTIFY_ADDING, from, query);
}

void CIMCFriend::OnFriendDeclined(const std::string& from)
{
    NotifyFrom(NOTIFY_DECLINED, from, nullptr);
}

void CIMCFriend::OnFriendRemoved(const std::string& from)
{
    NotifyFrom(NOTIFY_REMOVED, from, nullptr);
}

void CIMCFriend::OnSubscriptionUpdate(const std::string& from, const buzz::XmlElement* query)
{
    NotifyFrom(NOTIFY_SUBSCRIPTION, from, query);
}

void CIMCFriend::OnFriendListUpdate(const std::string& from, const buzz::XmlElement* query)
{
    NotifyFrom(NOTIFY_LIST, from, query);
}

// Uses the same id as a successful list, 4096, so the host tells them apart by the error-code
// child, 2101, which NotifyFrom does not write. The query must not be null; the push task passes
// the element it has found.
void CIMCFriend::OnFriendListUpdateFailed(const std::string& from, const buzz::XmlElement* query)
{
    CXML document;
    document.AddElem("imcfriend");
    document.AddChildElem("from", from.c_str());
    document.AddChildElem("error-code", 2101);
    for (const buzz::XmlElement* child = query->FirstElement(); child; child = child->NextElement()) {
        // The name is compared without its namespace and the first match ends the search. Without
        // a text child the document simply has no error-reason.
        if (child->Name().LocalPart() == "text") {
            document.AddChildElem("error-reason", child->BodyText().c_str());
            break;
        }
    }
    NotifyFriend(NOTIFY_LIST, &document);
}

}  // namespace IMCFRIEND
