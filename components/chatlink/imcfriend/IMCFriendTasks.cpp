/*
 * Carries the friend service's traffic on the XMPP client. The request task sends one iq set and
 * hands its outcome, together with the command's parameters, to SignalResult. The push task first
 * selects roster pushes in WantsStanza, then ReceiveStanza raises the signal that fits the content
 * and answers the server.
 */
#include "components/chatlink/imcfriend/IMCFriendTasks.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/imcfriend/FriendParam.h"

#include <memory>

namespace IMCFRIEND {

const char NS_ROSTER_ACTION[] = "rcs:roster:action";
const char NS_ROSTER_LIST[] = "rcs:roster:list";
const char NS_ROSTER_STATUS[] = "rcs:roster:status";
const char NS_ROSTER_NOTI[] = "rcs:roster:noti";

namespace {

const buzz::StaticQName QN_LIST_QUERY = {NS_ROSTER_LIST, "query"};
const buzz::StaticQName QN_STATUS_QUERY = {NS_ROSTER_STATUS, "query"};
const buzz::StaticQName QN_NOTI_QUERY = {NS_ROSTER_NOTI, "query"};
const buzz::StaticQName QN_NOTI_KIND = {NS_ROSTER_NOTI, "noti-kind"};
const buzz::StaticQName QN_KIND = {"", "kind"};

}  // namespace

// The base is built before the members, so it reads both addresses through the raw pointer;
// m_parameters takes ownership only after that.
CIMCFriendOutTask::CIMCFriendOutTask(buzz::XmppTaskParentInterface* parent, CFriendOperateParam* parameters,
                                     buzz::XmlElement* query)
    : buzz::CommonIqTask(parent, buzz::STR_SET, buzz::Jid(parameters->m_from), buzz::Jid(parameters->m_to),
                         query),
      m_parameters(parameters)
{
}

// Defined here because deleting the parameters through unique_ptr needs their complete type, which
// the header only declares.
CIMCFriendOutTask::~CIMCFriendOutTask() = default;

// Lends the parameters to the slot for the length of the call; the task keeps them and frees them
// in its destructor.
void CIMCFriendOutTask::HandleResult(int kind, const buzz::XmlElement* stanza)
{
    SignalResult(kind, m_parameters.get(), stanza);
}

CIMCFriendPushTask::CIMCFriendPushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

bool CIMCFriendPushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_IQ)
        return false;
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    // Only requests count as pushes. A result or error with the same query would be an answer to
    // something sent earlier, and must not be answered again.
    if (type != buzz::STR_GET && type != buzz::STR_SET)
        return false;
    if (!stanza->FirstNamed(QN_LIST_QUERY) && !stanza->FirstNamed(QN_NOTI_QUERY) &&
        !stanza->FirstNamed(QN_STATUS_QUERY))
        return false;
    // A roster push from anyone else is not the server's: it goes the way of unknown requests.
    return CHATLINK::IsTrustedPushSender(GetClient(), stanza->Attr(buzz::QN_FROM));
}

// Handles one query per stanza, in the order list, status, notice; if a stanza held both a list
// and a notice, only the list would be signalled.
void CIMCFriendPushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const std::string from = stanza->Attr(buzz::QN_FROM);
    if (const buzz::XmlElement* list = stanza->FirstNamed(QN_LIST_QUERY)) {
        if (list->Attr(QN_KIND) == "contactlist-failure")
            SignalListFailed(from, list);
        else
            SignalList(from, list);
    } else if (const buzz::XmlElement* status = stanza->FirstNamed(QN_STATUS_QUERY)) {
        SignalStatus(from, status);
    } else if (const buzz::XmlElement* notice = stanza->FirstNamed(QN_NOTI_QUERY)) {
        const buzz::XmlElement* kind = notice->FirstNamed(QN_NOTI_KIND);
        if (!kind) {
            // The push is malformed; the server still gets its answer instead of waiting for one.
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "error-- not find not-kind elem");
            // Returning here keeps the ordinary result below from following the error, so the
            // request gets a single answer.
            GetClient()->SendStanzaError(stanza, buzz::XmppEngine::SE_BAD_REQUEST, std::string());
            return;
        }
        // The words without a final d tell of an action by the sender and those with it of an
        // answer: subscribe raises SignalAdding, subscribed raises SignalAdded. Any other text
        // raises no signal but is still answered with a result.
        const std::string& text = kind->BodyText();
        if (text == "subscribe")
            SignalAdding(from, notice);
        else if (text == "subscribed")
            SignalAdded(from);
        else if (text == "unsubscribed")
            SignalDeclined(from);
        else if (text == "unsubscribe")
            SignalRemoved(from);
    }
    // Sent after the signals have returned, so the slots have seen the push before the server gets
    // its answer. The result element is owned here and freed once it has been handed to
    // SendStanza.
    std::unique_ptr<buzz::XmlElement> result(MakeIqResult(stanza));
    SendStanza(result.get());
}

}  // namespace IMCFRIEND
