#include "components/chatlink/presence/PresenceProcess.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/presence/Presence.h"
#include "components/chatlink/presence/PresenceService.h"
#include "components/chatlink/presence/XMLParserImpl.h"
#include "xml/CXML.h"

#include <memory>

namespace PRESENCE {

namespace {

// A stanza (201, 202) or a friend-operation record (203 to 205) on its way to the XMPP thread.
class PresenceData : public talk_base::MessageData
{
public:
    explicit PresenceData(buzz::XmlElement* stanza) : m_stanza(stanza) {}
    explicit PresenceData(CPresenceFriendOperateParam* param) : m_param(param) {}
    std::unique_ptr<buzz::XmlElement> m_stanza;
    std::unique_ptr<CPresenceFriendOperateParam> m_param;
};

void WriteRet(CXML* output, int code)
{
    ZVS_XMPP::CXMLObj answer;
    if (answer.SetOutputXml(output))
        answer.WriteCodeElement("ps", code, "ret");
}

template <typename T, typename Signal>
void Deliver(Signal& signal, std::unique_ptr<T>& payload)
{
    if (!payload || signal.is_empty())
        return;  // freed with the message data
    signal(payload.release());
}

}  // namespace

const ZVSCommandEntry CPresenceProcess::s_commands[] = {
    ZVS_COMMAND(CMD_PUBLISH, CPresenceProcess::Publish),
    ZVS_COMMAND(CMD_UNAVAILABLE, CPresenceProcess::Unaviable),
    ZVS_COMMAND(CMD_FRIEND_ADD, CPresenceProcess::FriendAdd),
    ZVS_COMMAND(CMD_FRIEND_ADD_CONFIRM, CPresenceProcess::FriendAddConfirm),
    ZVS_COMMAND(CMD_FRIEND_REMOVE, CPresenceProcess::FriendRemove),
    ZVS_END_COMMANDS};
const ZVSNotifyEntry CPresenceProcess::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CPresenceProcess, CZVSObject)

int CPresenceProcess::Publish(CXML* input, CXML* output)
{
    return PresenceCommand(CMD_PUBLISH, input, output);
}

int CPresenceProcess::Unaviable(CXML* input, CXML* output)
{
    return PresenceCommand(CMD_UNAVAILABLE, input, output);
}

int CPresenceProcess::FriendAdd(CXML* input, CXML* output)
{
    return FriendCommand(CMD_FRIEND_ADD, input, output);
}

int CPresenceProcess::FriendAddConfirm(CXML* input, CXML* output)
{
    return FriendCommand(CMD_FRIEND_ADD_CONFIRM, input, output);
}

int CPresenceProcess::FriendRemove(CXML* input, CXML* output)
{
    return FriendCommand(CMD_FRIEND_REMOVE, input, output);
}

// 201 and 202: the "presence" element of the document becomes the stanza, with "to" set when the
// document names one. 202 makes an empty presence when there is no document or no "presence".
int CPresenceProcess::PresenceCommand(int id, CXML* input, CXML* output)
{
    const bool unavailable = id == CMD_UNAVAILABLE;
    std::unique_ptr<buzz::XmlElement> stanza;
    int result = ZVS_RET_OK;
    if (!input) {
        if (unavailable)
            stanza.reset(new buzz::XmlElement(buzz::QName(std::string(), "presence")));
        else
            result = ZVS_RET_NO_INPUT;
    } else {
        ZVS_XMPP::CXMLObj reader;
        reader.SetInputXml(input);
        input->ResetPos();
        std::string to;
        if (!reader.FindField("ps", true)) {
            LogRejectedPresenceInput(
                unavailable ? "pXmlElem == NULL" : "parse xml error: not find element 'ps'", input);
            result = ZVS_RET_BAD_INPUT;
        } else {
            input->IntoElem();
            reader.GetStringField(to, "to", false, true);
            if (reader.FindField("presence", true)) {
                stanza.reset(buzz::XmlElement::ForStr(input->GetSubDoc()));
                if (!stanza) {
                    LogRejectedPresenceInput("pXmlElem == NULL", input);
                    result = ZVS_RET_BAD_INPUT;
                }
            } else if (unavailable) {
                stanza.reset(new buzz::XmlElement(buzz::QName(std::string(), "presence")));
            } else {
                LogRejectedPresenceInput("parse xml error: not find element 'presence'", input);
                result = ZVS_RET_BAD_INPUT;
            }
            if (stanza && !to.empty())
                stanza->SetAttr(buzz::QN_TO, to);
        }
    }
    if (result == ZVS_RET_OK) {
        CHATLINK::XmppThread* thread = m_thread.load();
        if (!thread) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppThread == NULL");
            result = ZVS_RET_UNHANDLED;
        } else {
            thread->Post(this, static_cast<uint32_t>(id), new PresenceData(stanza.release()));
        }
    }
    WriteRet(output, result);
    return result;
}

int CPresenceProcess::FriendCommand(int id, CXML* input, CXML* output)
{
    std::unique_ptr<CXMLCPresenceFriendOperateParam> param(
        PresenceParserFactory()->CreateCPresenceFriendOperateParam());
    const int result = param->Parse(input, id == CMD_FRIEND_REMOVE);
    param->Result(output);
    if (result != ZVS_RET_OK)
        return result;
    CHATLINK::XmppThread* thread = m_thread.load();
    if (!thread) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pXmppThread == NULL");
        return ZVS_RET_UNHANDLED;
    }
    thread->Post(this, static_cast<uint32_t>(id), new PresenceData(param.release()));
    return ZVS_RET_OK;
}

void CPresenceProcess::OnMessage(talk_base::Message* msg)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CPresenceProcess::OnMessage [message_id = %d]",
                 static_cast<int>(msg->message_id));
    std::unique_ptr<PresenceData> data(static_cast<PresenceData*>(msg->pdata));
    msg->pdata = nullptr;
    if (!data)
        return;
    switch (msg->message_id) {
        case CMD_PUBLISH:
            Deliver(SignalPublish, data->m_stanza);
            break;
        case CMD_UNAVAILABLE:
            Deliver(SignalUnavailable, data->m_stanza);
            break;
        case CMD_FRIEND_ADD:
            Deliver(SignalFriendAdd, data->m_param);
            break;
        case CMD_FRIEND_ADD_CONFIRM:
            Deliver(SignalFriendAddConfirm, data->m_param);
            break;
        case CMD_FRIEND_REMOVE:
            Deliver(SignalFriendRemove, data->m_param);
            break;
        default:
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "no such cmd id [id = %d]", static_cast<int>(msg->message_id));
            break;
    }
}

void CPresenceProcess::PresenceInitialize(CPresence* core)
{
    CHATLINK::CRcsZorvClient* client = CHATLINK::ZorvClient();
    m_thread.store(client ? client->Thread() : nullptr);
    if (client)
        client->SignalStateChange.connect(core, &CPresence::OnRegStateChange);
}

void CPresenceProcess::PresenceUnInitialize()
{
    m_thread.store(nullptr);
}

}  // namespace PRESENCE
