#include "components/chatlink/externalim/ServiceParam.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/externalim/ExternalImCommon.h"
#include "xml/CXML.h"

namespace IMCSERVICE {

namespace {

// Finds and enters "imcservice", then reads app-extend and to; 0 or the failure code.
int ServiceRootFields(ZVS_XMPP::CXMLObj* parser, CXML* input, CIMCOperateParam* p)
{
    CXML* document = parser->InputXml();
    document->ResetPos();
    if (!document->FindElem("imcservice")) {
        CHATLINK_LOG_INPUT("Not find element [imcservice] ", input);
        return ZVS_RET_BAD_INPUT;
    }
    document->IntoElem();
    parser->GetStringField(p->m_appExtend, "app-extend", true, true);
    return 0;
}

}  // namespace

CIMCOperateParam::CIMCOperateParam() = default;
CIMCOperateParam::~CIMCOperateParam() = default;

int CIMCOperateParam::Parse(CXML* input, bool)
{
    return input ? 0 : -1;
}

int CXMLCIMCOperateParam::Parse(CXML* input, bool queryRequired)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    if (const int rc = ServiceRootFields(this, input, this))
        return m_result = rc;
    GetIntField(m_timeout, "time-out", true, true);
    if (!GetStringField(m_to, "to", true, true)) {
        CHATLINK_LOG_INPUT("Not find element [to] ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (FindField("query", true)) {
        m_query.reset(CHATLINK::XmlElementFromSubDoc(*document));
        if (!m_query) {
            CHATLINK_LOG_INPUT("NULL == m_pQueryElement ", input);
            return m_result = ZVS_RET_BAD_INPUT;
        }
    } else if (queryRequired) {
        CHATLINK_LOG_INPUT("Not find element [query] ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    return m_result = ZVS_RET_OK;
}

void CXMLCIMCOperateParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("imcservice", m_result, "ret");
}

int CXMLCIMCQueryAbilityParam::Parse(CXML* input, bool)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    if (const int rc = ServiceRootFields(this, input, this))
        return m_result = rc;
    if (!GetStringField(m_to, "to", true, true)) {
        CHATLINK_LOG_INPUT("Not find element [to] ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (!GetStringField(m_avatarPath, "avatar-path", true, true)) {
        CHATLINK_LOG_INPUT("Not find element [avatar-path] ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (EXTERNALIM::PathIsAbsent(m_avatarPath)) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "[avatar-path: %s] is invalid", m_avatarPath.c_str());
        return m_result = 2112;
    }
    return m_result = ZVS_RET_OK;
}

void CXMLCIMCQueryAbilityParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("imcservice", m_result, "ret");
}

}  // namespace IMCSERVICE
