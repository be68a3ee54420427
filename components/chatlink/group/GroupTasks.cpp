/*
 * Sends the group requests and reports how they end, through an iq family, a presence and message
 * family, and a separate task for group messages. An iq is complete when its constructor ends,
 * while the other family builds its stanza in BuildStanza, usually when ProcessStart runs. Both
 * then wait in STATE_RESPONSE until HandleStanza queues a matching answer, and raise SignalResult
 * for a failed send, an answer or, where enabled, a timeout. Payload elements travel inside the
 * records and are moved into the stanza, so each can be used only once.
 */
#include "components/chatlink/group/GroupTasks.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"

namespace VELK_GROUP {

const char NS_GROUP[] = "http://jabber.org/protocol/group";
const char NS_GROUP_ITEMS[] = "http://jabber.org/protocol/group#items";
const char NS_GROUP_OWNER[] = "http://jabber.org/protocol/group#owner";
const char NS_GROUP_ADMIN[] = "http://jabber.org/protocol/group#admin";
const char NS_GROUP_USER[] = "http://jabber.org/protocol/group#user";
const char NS_DISCO_INFO[] = "http://jabber.org/protocol/disco#info";
const char NS_XDATA[] = "jabber:x:data";
const char NS_XHTML_IM[] = "http://jabber.org/protocol/xhtml-im";
const char NS_XHTML[] = "http://www.w3.org/1999/xhtml";
const char NS_TIME[] = "urn:xmpp:time";

namespace {

// Outgoing elements are created or looked up under these names without a namespace, while arriving
// stanzas are compared with the qualified buzz names.
const buzz::QName kNoNsPresence(std::string(), "presence");
const buzz::QName kNoNsHtml(std::string(), "html");
const buzz::QName kNoNsBody(std::string(), "body");
const buzz::QName kAck(std::string(), "ack");

// The login JID of the client the task runs under.
buzz::Jid LoginJid(buzz::XmppTaskParentInterface* parent)
{
    // The settings exist only on XmppClient, so a client of another type makes the cast yield null
    // and its own jid() is used. The parent must have a client, because the fallback calls through
    // it.
    buzz::XmppClient* client = dynamic_cast<buzz::XmppClient*>(parent->GetClient());
    return client ? client->settings().jid : parent->GetClient()->jid();
}

// The sender of a request: the record's from, else the login JID.
buzz::Jid SenderOf(buzz::XmppTaskParentInterface* parent, const CGroupBaseParam* record)
{
    if (record && !record->m_strFrom.empty())
        return buzz::Jid(record->m_strFrom);
    return LoginJid(parent);
}

// A new element declaring its namespace, holding `child` when given.
buzz::XmlElement* NewX(const char* ns, buzz::XmlElement* child)
{
    buzz::XmlElement* x = new buzz::XmlElement(buzz::QName(ns, "x"), true);
    // The child now belongs to x, and x belongs to the caller until it is added to a stanza.
    if (child)
        x->AddElement(child);
    return x;
}

buzz::XmlElement* NewQuery(const char* ns)
{
    return new buzz::XmlElement(buzz::QName(ns, "query"), true);
}

buzz::XmlElement* Take(ElementPtr& element)
{
    // Releasing leaves the new parent element as the sole owner; if the record kept its pointer
    // too, the element would be deleted twice. Afterwards the record's pointer is null, so a
    // second build would find no payload.
    return element.release();
}

}  // namespace

// ---- the iq family ----

CGroupIqTask::CGroupIqTask(buzz::XmppTaskParentInterface* parent, const std::string& type,
                           std::unique_ptr<CGroupBaseParam> record, buzz::XmlElement* query)
    : buzz::XmppTask(parent, buzz::XmppEngine::HL_SINGLE), m_record(std::move(record))
{
    // The address is kept because HandleStanza matches the answer against it. A null record gives
    // an empty address.
    m_to = buzz::Jid(m_record ? m_record->m_strTo : std::string());
    m_iq.reset(MakeIq(type, SenderOf(parent, m_record.get()), m_to, task_id()));
    // The iq takes ownership of the raw query pointer passed in.
    if (query)
        m_iq->AddElement(query);
    set_timeout_seconds(kGroupRequestTimeoutSeconds);
}

CGroupIqTask::~CGroupIqTask() = default;

int CGroupIqTask::ProcessStart()
{
    if (SendStanza(m_iq.get()) == buzz::XMPP_RETURN_OK)
        return STATE_RESPONSE;
    // The signal lends out the record, which this task still owns, and a null stanza tells
    // receivers that there is no answer to read.
    SignalResult(GROUP_SEND_FAILED, m_record.get(), nullptr);
    return STATE_ERROR;
}

bool CGroupIqTask::HandleStanza(const buzz::XmlElement* stanza)
{
    if (!MatchResponseIq(stanza, m_to, task_id()))
        return false;
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    // Only a result or an error finishes the request. A get or set that happens to carry the same
    // id is left to other handlers.
    if (type != buzz::STR_RESULT && type != buzz::STR_ERROR)
        return false;
    QueueStanza(stanza);
    return true;
}

int CGroupIqTask::ProcessResponse()
{
    const buzz::XmlElement* answer = NextStanza();
    // Nothing is queued yet, so the task sleeps until HandleStanza accepts an answer or the
    // timeout fires.
    if (!answer)
        return STATE_BLOCKED;
    // An error iq is reported as GROUP_ANSWERED as well, so receivers have to look at the stanza's
    // type to tell success from refusal.
    SignalResult(GROUP_ANSWERED, m_record.get(), answer);
    return STATE_DONE;
}

int CGroupIqTask::OnTimeout()
{
    SignalResult(GROUP_TIMED_OUT, m_record.get(), nullptr);
    return STATE_DONE;
}

CGroupSeviceDiscorveryTask::CGroupSeviceDiscorveryTask(buzz::XmppTaskParentInterface* parent,
                                                       std::unique_ptr<CGroupServiceDiscoveryParam> record)
    : CGroupIqTask(parent, buzz::STR_GET, std::move(record), NewQuery(NS_DISCO_INFO))
{
}

CGroupGetConfigInfoTask::CGroupGetConfigInfoTask(buzz::XmppTaskParentInterface* parent,
                                                 std::unique_ptr<CGroupGetConfigInfoParam> record)
    : CGroupIqTask(parent, buzz::STR_GET, std::move(record), NewQuery(NS_GROUP_OWNER))
{
}

CGroupIqTask::CGroupIqTask(buzz::XmppTaskParentInterface* parent, const std::string& type,
                           std::unique_ptr<CGroupQueryParam> record)
    : CGroupIqTask(parent, type, nullptr, nullptr)
{
    // The delegated constructor ran without a record to set the timeout and base state, so the
    // address and the iq are made again here from the real one. The record must not be null, as it
    // is dereferenced at once.
    m_record = std::move(record);
    m_to = buzz::Jid(m_record->m_strTo);
    m_iq.reset(MakeIq(type, SenderOf(parent, m_record.get()), m_to, task_id()));
    // The cast is valid because this constructor accepts only a CGroupQueryParam. Taking the query
    // empties the record's pointer, so receivers of SignalResult cannot read the query back from
    // it.
    if (buzz::XmlElement* query = Take(static_cast<CGroupQueryParam*>(m_record.get())->m_pQueryElement))
        m_iq->AddElement(query);
}

// Generates a constructor for a task that differs from its siblings only in record class and iq
// type. The record is converted to CGroupQueryParam so that the overload which takes the query out
// of the record is chosen.
#define VELK_GROUP_IQ_TASK_BODY(Task, Record, Type)                                        \
    Task::Task(buzz::XmppTaskParentInterface* parent, std::unique_ptr<Record> record)      \
        : CGroupIqTask(parent, Type, std::unique_ptr<CGroupQueryParam>(std::move(record))) \
    {                                                                                      \
    }

// Requests that change something on the server are sent as "set", and those that only read are
// sent as "get".
VELK_GROUP_IQ_TASK_BODY(CGroupIQApplyAcceptTask, CGroupApplyAcceptParam, buzz::STR_SET)
VELK_GROUP_IQ_TASK_BODY(CGroupGrantAdminPrivilegeTask, CGrantAdminPrivilegeParam, buzz::STR_SET)
VELK_GROUP_IQ_TASK_BODY(CGroupSearchTask, CGroupSearchParam, buzz::STR_GET)
VELK_GROUP_IQ_TASK_BODY(CGroupGetListTask, CGroupGetListParam, buzz::STR_GET)
VELK_GROUP_IQ_TASK_BODY(CGroupGetMemberTask, CGroupGetMemberParam, buzz::STR_GET)
VELK_GROUP_IQ_TASK_BODY(CGroupChangeMemberDescTask, CGroupChangeMemberDescParam, buzz::STR_SET)
VELK_GROUP_IQ_TASK_BODY(CGroupKickOutIqTask, CGroupKickOutParam, buzz::STR_SET)
VELK_GROUP_IQ_TASK_BODY(CGroupDestoryTask, CGroupDeleteParam, buzz::STR_SET)
VELK_GROUP_IQ_TASK_BODY(CGroupGetMemberPresenceTask, CGroupGetMembersPsParam, buzz::STR_GET)

#undef VELK_GROUP_IQ_TASK_BODY

namespace {
// The submitted query as sent, for the notification.
std::unique_ptr<CGroupQueryParam> NoteSubmitted(std::unique_ptr<CGroupChangeSettingParam> record)
{
    // The text has to be saved before the base constructor moves the query into the iq; after that
    // the record holds nothing to serialise.
    if (record->m_pQueryElement)
        record->m_strSubmitted = record->m_pQueryElement->Str();
    return std::unique_ptr<CGroupQueryParam>(std::move(record));
}
}  // namespace

CGroupSettingSubmitTask::CGroupSettingSubmitTask(buzz::XmppTaskParentInterface* parent,
                                                 std::unique_ptr<CGroupChangeSettingParam> record)
    : CGroupIqTask(parent, buzz::STR_SET, NoteSubmitted(std::move(record)))
{
}
// ---- presence and message requests ----

CGroupStanzaTask::CGroupStanzaTask(buzz::XmppTaskParentInterface* parent,
                                   std::unique_ptr<CGroupBaseParam> record, bool reportsTimeout)
    : buzz::XmppTask(parent, buzz::XmppEngine::HL_SINGLE),
      m_record(std::move(record)),
      m_reportsTimeout(reportsTimeout)
{
    // Only the address and timeout are set here. The stanza cannot be built in this constructor,
    // because BuildStanza belongs to the derived class, which does not exist yet.
    m_to = buzz::Jid(m_record ? m_record->m_strTo : std::string());
    set_timeout_seconds(kGroupRequestTimeoutSeconds);
}

CGroupStanzaTask::~CGroupStanzaTask() = default;

std::unique_ptr<buzz::XmlElement> CGroupStanzaTask::NewStanza(const buzz::QName& name,
                                                              const std::string& type)
{
    std::unique_ptr<buzz::XmlElement> stanza(new buzz::XmlElement(name));
    // An empty type leaves the attribute out, which for a presence means plain availability in
    // XMPP.
    if (!type.empty())
        stanza->AddAttr(buzz::QN_TYPE, type);
    const buzz::Jid from = SenderOf(this, m_record.get());
    if (!from.IsEmpty())
        stanza->AddAttr(buzz::QN_FROM, from.Str());
    if (!m_to.IsEmpty())
        stanza->AddAttr(buzz::QN_TO, m_to.Str());
    // HandleStanza compares this id with that of the answer, so every request has to carry it.
    stanza->AddAttr(buzz::QN_ID, task_id());
    return stanza;
}

bool CGroupStanzaTask::FromAddressee(const buzz::XmlElement* stanza) const
{
    if (!stanza->HasAttr(buzz::QN_FROM))
        return true;  // the server itself
    const buzz::Jid from(stanza->Attr(buzz::QN_FROM));
    if (from.IsEmpty())
        return false;
    const buzz::Jid own = LoginJid(const_cast<CGroupStanzaTask*>(this));
    // This accepts the bare server domain only; a user address in the same domain has a node and
    // does not match.
    if (from == buzz::Jid(std::string(), own.domain(), std::string()))
        return true;
    if (m_to.IsEmpty())
        return false;
    // Resources are ignored, so a group may answer from any resource of the address that was
    // written to.
    if (from.BareJid() == m_to.BareJid())
        return true;
    // A request sent to a bare domain may be answered by any address in it, such as a newly
    // created group. When the request named a node, another node of that domain is refused.
    return m_to.node().empty() && from.domain() == m_to.domain();
}

bool CGroupStanzaTask::HandleStanza(const buzz::XmlElement* stanza)
{
    // IsAnswer holds the test specific to each request, while the id and sender tests are shared
    // by all of them.
    if (!stanza || stanza->Attr(buzz::QN_ID) != task_id() || !IsAnswer(stanza) || !FromAddressee(stanza))
        return false;
    QueueStanza(stanza);
    return true;
}

int CGroupStanzaTask::ProcessStart()
{
    // A stanza built earlier, as CGroupInvite does in its constructor, is used as it is. When
    // building yields null the task ends in STATE_ERROR without raising SignalResult.
    if (!m_stanza)
        m_stanza = BuildStanza();
    if (!m_stanza)
        return STATE_ERROR;
    const int sent = SendStanza(m_stanza.get());
    // The send result is already saved, so the stanza can be freed here unless the derived task
    // asked to keep it.
    if (!m_keepStanza)
        m_stanza.reset();
    if (sent != buzz::XMPP_RETURN_OK) {
        SignalResult(GROUP_SEND_FAILED, m_record.get(), nullptr);
        return STATE_ERROR;
    }
    return STATE_RESPONSE;
}

int CGroupStanzaTask::ProcessResponse()
{
    const buzz::XmlElement* answer = NextStanza();
    if (!answer)
        return STATE_BLOCKED;
    SignalResult(GROUP_ANSWERED, m_record.get(), answer);
    return STATE_DONE;
}

int CGroupStanzaTask::OnTimeout()
{
    // Tasks built with reportsTimeout false, the application refusal and the invitation, end
    // quietly when no answer comes.
    if (m_reportsTimeout)
        SignalResult(GROUP_TIMED_OUT, m_record.get(), nullptr);
    return STATE_DONE;
}

CPresenceGroupCreateTask::CPresenceGroupCreateTask(buzz::XmppTaskParentInterface* parent,
                                                   std::unique_ptr<CGroupCreateParam> record)
    : CGroupStanzaTask(parent, std::move(record), true)
{
    // The payload leaves the record on the first build, so keeping the stanza is what allows
    // ProcessStart to send it again.
    m_keepStanza = true;
}

std::unique_ptr<buzz::XmlElement> CPresenceGroupCreateTask::BuildStanza()
{
    CGroupCreateParam* record = static_cast<CGroupCreateParam*>(m_record.get());
    // The apply element is required; the invite element further down is optional and goes into the
    // same x.
    if (!record || !record->m_pApplyElement)
        return nullptr;
    std::unique_ptr<buzz::XmlElement> presence = NewStanza(kNoNsPresence, std::string());
    buzz::XmlElement* x = NewX(NS_GROUP, Take(record->m_pApplyElement));
    if (record->m_pInviteElement)
        x->AddElement(Take(record->m_pInviteElement));
    presence->AddElement(x);
    return presence;
}

bool CPresenceGroupCreateTask::IsAnswer(const buzz::XmlElement* stanza) const
{
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    // Ordinary presence from the group is not taken as the answer, even with a matching id: only
    // the creation confirmation or an error ends the wait.
    return stanza->Name() == buzz::QN_PRESENCE && (type == "gp-create-cnfm" || type == buzz::STR_ERROR);
}

CGroupApplyTask::CGroupApplyTask(buzz::XmppTaskParentInterface* parent,
                                 std::unique_ptr<CGroupApplyParam> record)
    : CGroupStanzaTask(parent, std::move(record), true)
{
}

std::unique_ptr<buzz::XmlElement> CGroupApplyTask::BuildStanza()
{
    CGroupApplyParam* record = static_cast<CGroupApplyParam*>(m_record.get());
    if (!record || !record->m_pApplyElement) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "pApplyElement is NULL!");
        return nullptr;
    }
    std::unique_ptr<buzz::XmlElement> presence = NewStanza(kNoNsPresence, std::string());
    presence->AddElement(NewX(NS_GROUP_USER, Take(record->m_pApplyElement)));
    return presence;
}

bool CGroupApplyTask::IsAnswer(const buzz::XmlElement*) const
{
    // HandleStanza has already matched id and sender, so a stanza of whatever name or type counts
    // as the answer.
    return true;
}

CGroupApplyDeclineTask::CGroupApplyDeclineTask(buzz::XmppTaskParentInterface* parent,
                                               std::unique_ptr<CGroupApplyDeclineParam> record)
    : CGroupStanzaTask(parent, std::move(record), false)
{
}

std::unique_ptr<buzz::XmlElement> CGroupApplyDeclineTask::BuildStanza()
{
    CGroupApplyDeclineParam* record = static_cast<CGroupApplyDeclineParam*>(m_record.get());
    if (!record || !record->m_pDeclineElement)
        return nullptr;
    std::unique_ptr<buzz::XmlElement> message = NewStanza(buzz::QN_MESSAGE, std::string());
    // The refusal goes out under the admin namespace, whereas an application and an invitation use
    // the user namespace.
    message->AddElement(NewX(NS_GROUP_ADMIN, Take(record->m_pDeclineElement)));
    return message;
}

bool CGroupApplyDeclineTask::IsAnswer(const buzz::XmlElement* stanza) const
{
    return stanza->Name() == buzz::QN_MESSAGE;
}

CGroupQuitTask::CGroupQuitTask(buzz::XmppTaskParentInterface* parent, std::unique_ptr<CGroupQuitParam> record)
    : CGroupStanzaTask(parent, std::move(record), true)
{
}

std::unique_ptr<buzz::XmlElement> CGroupQuitTask::BuildStanza()
{
    if (!m_record || !GetClient())
        return nullptr;
    // Leaving needs no payload: the "unavailable" type and the group address say it all.
    return NewStanza(kNoNsPresence, "unavailable");
}

bool CGroupQuitTask::IsAnswer(const buzz::XmlElement*) const
{
    return true;
}

CGroupChangeNickTask::CGroupChangeNickTask(buzz::XmppTaskParentInterface* parent,
                                           std::unique_ptr<CGroupChangeNickParam> record)
    : CGroupStanzaTask(parent, std::move(record), true)
{
}

std::unique_ptr<buzz::XmlElement> CGroupChangeNickTask::BuildStanza()
{
    CGroupChangeNickParam* record = static_cast<CGroupChangeNickParam*>(m_record.get());
    if (!record)
        return nullptr;
    std::unique_ptr<buzz::XmlElement> presence = NewStanza(kNoNsPresence, std::string());
    buzz::XmlElement* nick = new buzz::XmlElement(buzz::QName(std::string(), "groupnick"));
    nick->AddText(record->m_strNick);
    presence->AddElement(nick);
    // The member address is sent only when the record names one; otherwise the presence carries
    // the nickname alone.
    if (!record->m_strMemberJid.empty()) {
        buzz::XmlElement* member = new buzz::XmlElement(buzz::QName(std::string(), "memberjid"));
        member->AddText(record->m_strMemberJid);
        presence->AddElement(member);
    }
    return presence;
}

bool CGroupChangeNickTask::IsAnswer(const buzz::XmlElement*) const
{
    return true;
}

CGroupInvite::CGroupInvite(buzz::XmppTaskParentInterface* parent, std::unique_ptr<CGroupElementParam> record)
    : CGroupStanzaTask(parent, std::move(record), false)
{
    m_keepStanza = true;
    // Called from a constructor, BuildStanza resolves to this class's own version, which works
    // because the base has already set the record and address. ProcessStart then finds the stanza
    // ready and does not build it.
    m_stanza = BuildStanza();
}

std::unique_ptr<buzz::XmlElement> CGroupInvite::BuildStanza()
{
    CGroupElementParam* record = static_cast<CGroupElementParam*>(m_record.get());
    if (!record || !record->m_pXmlElem)
        return nullptr;
    std::unique_ptr<buzz::XmlElement> message = NewStanza(buzz::QN_MESSAGE, std::string());
    message->AddElement(NewX(NS_GROUP_USER, Take(record->m_pXmlElem)));
    return message;
}

bool CGroupInvite::IsAnswer(const buzz::XmlElement* stanza) const
{
    return stanza->Name() == buzz::QN_MESSAGE;
}

// ---- the group message ----

CGroupSendMessageTask::CGroupSendMessageTask(buzz::XmppClient* client,
                                             std::unique_ptr<CGroupSendMessageParam> record)
    : buzz::MessageTask(client, record ? record->m_strMsgId : std::string()), m_record(std::move(record))
{
    // Without a message element m_message stays null, and ProcessStart ends in STATE_ERROR without
    // a signal.
    if (!m_record || !m_record->m_pMessageElement)
        return;
    m_message = std::move(m_record->m_pMessageElement);
    if (!m_record->m_strFrom.empty())
        m_message->SetAttr(buzz::QN_FROM, m_record->m_strFrom);
    // This is the same id that was handed to MessageTask, so the stanza and the base task refer to
    // one message. The base is initialised before m_record, which is why it could still read the
    // id from the parameter.
    m_message->SetAttr(buzz::QN_ID, m_record->m_strMsgId);
    m_message->SetAttr(buzz::QN_TO, m_record->m_strTo);
    // The acknowledgement is requested only when the task has a timeout.
    if (timeout() > 0)
        m_message->SetAttr(kAck, "true");
    buzz::XmlElement* html = m_message->FirstNamed(kNoNsHtml);
    // An html element that already declares a namespace is left alone, body included. Otherwise
    // html gets the XHTML-IM namespace, and a body without one gets the XHTML namespace, since it
    // would otherwise inherit that of html.
    if (html && !html->HasAttr(buzz::QN_XMLNS)) {
        html->SetAttr(buzz::QN_XMLNS, NS_XHTML_IM);
        buzz::XmlElement* body = html->FirstNamed(kNoNsBody);
        if (body && !body->HasAttr(buzz::QN_XMLNS))
            body->SetAttr(buzz::QN_XMLNS, NS_XHTML);
    }
}

CGroupSendMessageTask::~CGroupSendMessageTask() = default;

int CGroupSendMessageTask::ProcessStart()
{
    if (!m_message)
        return STATE_ERROR;
    // The message is sent here, before the base class takes over the wait for its result. On
    // failure the base step is skipped and SignalSendFailed is the only report.
    if (SendStanza(m_message.get()) != buzz::XMPP_RETURN_OK) {
        SignalSendFailed(m_record.get());
        return STATE_ERROR;
    }
    return buzz::MessageTask::ProcessStart();
}

void CGroupSendMessageTask::HandleResult(int kind, const buzz::XmlElement* stanza)
{
    // Each outcome has its own signal, and a timeout carries no stanza. Kinds not listed here are
    // ignored.
    switch (kind) {
        case ACKNOWLEDGED:
            SignalSendSuccess(m_record.get(), stanza);
            break;
        case ERROR_ANSWER:
            SignalSendError(m_record.get(), stanza);
            break;
        case TIMEOUT:
            SignalSendTimeout(m_record.get());
            break;
        default:
            break;
    }
}

}  // namespace VELK_GROUP
