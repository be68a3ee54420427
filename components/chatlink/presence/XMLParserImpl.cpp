#include "components/chatlink/presence/XMLParserImpl.h"

#include "components/ZvsCommand.h"
#include "components/ZvsContract.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/XmlElement.h"
#include "xml/CXML.h"

namespace PRESENCE {

void LogRejectedPresenceInput(const char* message, const CXML* input)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsLogRejectedInput(&log, "PRESENCE::Parse", __FILE__, __LINE__, message, input);
}

CPresenceFriendOperateParam::CPresenceFriendOperateParam() = default;
CPresenceFriendOperateParam::~CPresenceFriendOperateParam() = default;

int CXMLCPresenceFriendOperateParam::Parse(CXML* input, bool remove)
{
    if (!SetInputXml(input))
        return m_result = ZVS_RET_NO_INPUT;
    return m_result = ParseFields(input, remove);
}

int CXMLCPresenceFriendOperateParam::ParseFields(CXML* input, bool remove)
{
    input->ResetPos();
    if (!FindField("ps", true)) {
        LogRejectedPresenceInput("parse xml error: not find element 'ps'", input);
        return ZVS_RET_BAD_INPUT;
    }
    input->IntoElem();
    GetStringField(m_appExtend, "app-extend", false, true);
    GetStringField(m_from, "from", false, true);
    if (!GetStringField(m_to, "to", true, true)) {
        LogRejectedPresenceInput("parse xml error: not find element 'to'", input);
        return ZVS_RET_BAD_INPUT;
    }
    if (remove)
        return ZVS_RET_OK;
    if (!FindField("presence", true)) {
        LogRejectedPresenceInput("parse xml error: not find element 'presence'", input);
        return ZVS_RET_BAD_INPUT;
    }
    m_presence.reset(buzz::XmlElement::ForStr(input->GetSubDoc()));
    if (!m_presence) {
        LogRejectedPresenceInput("NULL == m_pXmlElem", input);
        return ZVS_RET_BAD_INPUT;
    }
    return ZVS_RET_OK;
}

void CXMLCPresenceFriendOperateParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("ps", m_result, "ret");
}

}  // namespace PRESENCE
