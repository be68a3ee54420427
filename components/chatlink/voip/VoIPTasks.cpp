#include "components/chatlink/voip/VoIPTasks.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/voip/VoIPParam.h"

namespace VOIP {

const char NS_VOIP[] = "rcs:imp:voip";
const char NS_DELAY[] = "urn:xmpp:delay";
const char STR_VOIP_NOTIFY[] = "im-voip-notify";
const buzz::StaticQName QN_VOIP_CALLTYPE = {"", "calltype"};
const buzz::StaticQName QN_VOIP_ADDR = {"", "addr"};

namespace {

const buzz::StaticQName QN_VOIP = {NS_VOIP, "voip"};
const buzz::StaticQName QN_DELAY = {NS_DELAY, "delay"};

}  // namespace

CVoIPInitialOutTask::CVoIPInitialOutTask(buzz::XmppTaskParentInterface* parent, CVoIPInitialParam* parameters,
                                         buzz::XmlElement* child)
    : buzz::CommonIqTask(parent, buzz::STR_SET, parameters->m_sessionId, buzz::Jid(parameters->m_to), child),
      m_parameters(parameters)
{
}

CVoIPInitialOutTask::~CVoIPInitialOutTask() = default;

void CVoIPInitialOutTask::HandleResult(int kind, const buzz::XmlElement* stanza)
{
    SignalResult(kind, m_parameters.get(), stanza);
}

CVoIPInitialReplyOutTask::CVoIPInitialReplyOutTask(buzz::XmppTaskParentInterface* parent,
                                                   const std::string& type, const std::string& id,
                                                   const std::string& to, buzz::XmlElement* child)
    : buzz::XmppTask(parent), m_stanza(MakeIq(type, buzz::Jid(to), id))
{
    m_stanza->AddElement(child);
}

CVoIPInitialReplyOutTask::~CVoIPInitialReplyOutTask() = default;

int CVoIPInitialReplyOutTask::ProcessStart()
{
    const int rc = SendStanza(m_stanza.get());
    if (rc != buzz::XMPP_RETURN_OK) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "SendStanza fail: [ret = %d]", rc);
        return STATE_ERROR;
    }
    return STATE_DONE;
}

CVoIPPushTask::CVoIPPushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

bool CVoIPPushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_IQ)
        return false;
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    return (type == buzz::STR_GET || type == buzz::STR_SET) && stanza->FirstNamed(QN_VOIP);
}

void CVoIPPushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const buzz::XmlElement* voip = stanza->FirstNamed(QN_VOIP);
    const std::string callType =
        voip->HasAttr(QN_VOIP_CALLTYPE) ? voip->Attr(QN_VOIP_CALLTYPE) : std::string("voip-voice");
    SignalInform(stanza->Attr(buzz::QN_FROM), callType, stanza->Attr(buzz::QN_ID), voip->Attr(QN_VOIP_ADDR));
}

CVoIPPushMessageTask::CVoIPPushMessageTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

bool CVoIPPushMessageTask::WantsStanza(const buzz::XmlElement* stanza)
{
    return stanza->Name() == buzz::QN_MESSAGE && stanza->Attr(buzz::QN_TYPE) == STR_VOIP_NOTIFY;
}

void CVoIPPushMessageTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    SignalNotice(stanza->Attr(buzz::QN_FROM), stanza->Attr(buzz::QN_ID), stanza->FirstNamed(QN_DELAY));
}

}  // namespace VOIP
