#include "components/chatlink/externalim/ProfileParam.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/XmlElement.h"
#include "xml/CXML.h"

namespace IMCPROFILE {

CProfileOperateParam::CProfileOperateParam() = default;
CProfileOperateParam::~CProfileOperateParam() = default;

int CXMLCProfileOperateParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    document->ResetPos();
    if (!document->FindElem("imcprofile")) {
        CHATLINK_LOG_INPUT("", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    document->IntoElem();
    GetStringField(m_appExtend, "app-extend", true, true);
    if (!GetStringField(m_to, "to", true, true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'to' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (!FindField("query", true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'query' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    m_query.reset(CHATLINK::XmlElementFromSubDoc(*document));
    if (!m_query) {
        CHATLINK_LOG_INPUT("NULL == m_pXmlElem ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    return m_result = ZVS_RET_OK;
}

void CXMLCProfileOperateParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("imcprofile", m_result, "ret");
}

}  // namespace IMCPROFILE
