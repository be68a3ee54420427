/*
 * Completes and sends outgoing messages and receipts. The message task fills in the host's element
 * while it is constructed, sends it in ProcessStart, and then lets the base class follow it;
 * HandleStanza filters what may count as an answer and HandleResult turns the outcome into one of
 * three signals. The receipt task builds its own stanza and ends as soon as the send returns.
 */
#include "components/chatlink/message/ChatOutTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/message/MessageNamespaces.h"
#include "components/chatlink/message/MessageParams.h"

namespace MESSAGE {

namespace {

// The first child element with that local name, whatever its namespace.
buzz::XmlElement* FirstByLocalName(const buzz::XmlElement* parent, const char* name)
{
    // A null parent gives null, so a lookup can be made on the result of another one.
    for (buzz::XmlElement* child = parent ? parent->FirstElement() : nullptr; child;
         child = child->NextElement()) {
        if (child->Name().LocalPart() == name)
            return child;
    }
    return nullptr;
}

// Declares a namespace on an element that has no xmlns attribute of its own.
void CompleteNamespace(buzz::XmlElement* element, const char* ns)
{
    // Accepts null, so callers can pass the result of a lookup directly, and keeps a namespace
    // that the host has set.
    if (element && !element->HasAttr(buzz::QN_XMLNS))
        element->AddAttr(buzz::QN_XMLNS, ns);
}

}  // namespace

// The message element is moved out of the parameters into m_stanza, so the parameters later given
// to SignalTimeOut no longer hold it.
CChatOutTask::CChatOutTask(buzz::XmppClient* client, CMessageSendMessageParam* parameters)
    : buzz::MessageTask(client, parameters->m_messageId),
      m_parameters(parameters),
      m_stanza(std::move(parameters->m_messageElement)),
      m_addressee(parameters->m_to)
{
    // It takes nothing but stanzas with its message's id (HandleStanza).
    GetClient()->KeyXmppTask(this, task_id());
    // Without a message element the task is still constructed; ProcessStart then ends it with
    // STATE_ERROR.
    if (!m_stanza)
        return;
    if (!m_parameters->m_from.empty())
        m_stanza->SetAttr(buzz::QN_FROM, m_parameters->m_from);
    // The addressee and id replace whatever the host's element carried. The id must be the one
    // given to the base class, because HandleStanza compares answers with task_id().
    m_stanza->SetAttr(buzz::QN_TO, m_parameters->m_to);
    m_stanza->SetAttr(buzz::QN_ID, m_parameters->m_messageId);
    // An acknowledgement is requested only when there is a time-out to wait for it.
    if (timeout() > 0)
        m_stanza->SetAttr(QnAck(), "true");
    if (!m_parameters->m_report.empty()) {
        buzz::XmlElement* request = new buzz::XmlElement(buzz::QName(NS_RECEIPTS, "request"));
        request->AddAttr(buzz::QN_XMLNS, NS_RECEIPTS);
        request->AddAttr(buzz::QN_TYPE, m_parameters->m_report);
        m_stanza->AddElement(request);
    }
    // Searched by local name, since an element without a namespace would not match a qualified
    // name. The body is completed only together with its html parent: when html already has an
    // xmlns attribute, both stay as the host wrote them.
    buzz::XmlElement* html = FirstByLocalName(m_stanza.get(), "html");
    if (html && !html->HasAttr(buzz::QN_XMLNS)) {
        html->AddAttr(buzz::QN_XMLNS, NS_XHTML_IM);
        CompleteNamespace(FirstByLocalName(html, "body"), NS_XHTML);
    }
    CompleteNamespace(FirstByLocalName(m_stanza.get(), "addresses"), NS_ADDRESS);
    CompleteNamespace(FirstByLocalName(m_stanza.get(), "fwd"), NS_FORWARD);
}

CChatOutTask::~CChatOutTask() = default;

// A missing sender counts as the server. The addressee and the own account match by bare JID, so
// any of their resources will do, whereas the server must appear as the own domain alone, without
// node or resource.
bool CChatOutTask::FromAddresseeOrServer(const buzz::XmlElement* stanza)
{
    const buzz::Jid from(stanza->Attr(buzz::QN_FROM));
    if (from.IsEmpty())
        return true;
    if (from.BareJid() == m_addressee.BareJid())
        return true;
    const buzz::Jid own = GetClient()->OwnJid();
    return from == buzz::Jid(std::string(), own.domain(), std::string()) || from.BareJid() == own.BareJid();
}

bool CChatOutTask::HandleStanza(const buzz::XmlElement* stanza)
{
    // The id alone is not enough, because another sender could use the same one; the sender is
    // checked as well, and false leaves the stanza unhandled by this task.
    if (!stanza || stanza->Attr(buzz::QN_ID) != task_id() || !FromAddresseeOrServer(stanza))
        return false;
    return buzz::MessageTask::HandleStanza(stanza);
}

int CChatOutTask::ProcessStart()
{
    // The base class starts following the message only once the send has succeeded.
    if (!m_stanza || SendStanza(m_stanza.get()) != buzz::XMPP_RETURN_OK)
        return STATE_ERROR;
    return buzz::MessageTask::ProcessStart();
}

// A time-out has no answer stanza, so its signal carries the parameters to identify the message.
// Kinds other than these three raise no signal.
void CChatOutTask::HandleResult(int kind, const buzz::XmlElement* stanza)
{
    switch (kind) {
        case ACKNOWLEDGED:
            SignalSuccess(stanza);
            break;
        case ERROR_ANSWER:
            SignalError(stanza);
            break;
        case TIMEOUT:
            SignalTimeOut(m_parameters.get());
            break;
        default:
            break;
    }
}

CReportOutTask::CReportOutTask(buzz::XmppTaskParentInterface* parent, CMessageSendReportParam* parameters)
    : buzz::XmppTask(parent, buzz::XmppEngine::HL_NONE)
{
    // Frees the parameters when the constructor ends, so everything the stanza needs is copied
    // into it before then.
    std::unique_ptr<CMessageSendReportParam> owned(parameters);
    m_stanza.reset(new buzz::XmlElement(buzz::QN_MESSAGE));
    m_stanza->AddAttr(buzz::QN_TYPE, "normal");
    m_stanza->AddAttr(buzz::QN_ID, task_id());
    if (!owned->m_from.empty())
        m_stanza->AddAttr(buzz::QN_FROM, owned->m_from);
    if (!owned->m_to.empty())
        m_stanza->AddAttr(buzz::QN_TO, owned->m_to);
    // The report text becomes the element's name: received gives a received element. It carries
    // the id from the parameters, while the message around it has the task's own id.
    buzz::XmlElement* receipt = new buzz::XmlElement(buzz::QName(NS_RECEIPTS, owned->m_report));
    receipt->AddAttr(buzz::QN_XMLNS, NS_RECEIPTS);
    receipt->AddAttr(buzz::QN_ID, owned->m_id);
    m_stanza->AddElement(receipt);
}

CReportOutTask::~CReportOutTask() = default;

// Nothing is awaited: the task is done or failed as soon as the send returns.
int CReportOutTask::ProcessStart()
{
    return SendStanza(m_stanza.get()) == buzz::XMPP_RETURN_OK ? STATE_DONE : STATE_ERROR;
}

}  // namespace MESSAGE
