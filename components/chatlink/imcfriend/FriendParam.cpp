/*
 * Reads the document of a friend command into a record and writes its answer code. Parse stores
 * the outcome in m_result, which Result then reports, so Parse comes first. The parsed query stays
 * with the record until TakeQuery hands it over.
 */
#include "components/chatlink/imcfriend/FriendParam.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/XmlElement.h"
#include "xml/CXML.h"

namespace IMCFRIEND {

CFriendOperateParam::CFriendOperateParam() = default;
CFriendOperateParam::~CFriendOperateParam() = default;

buzz::XmlElement* CFriendOperateParam::TakeQuery()
{
    // The caller now owns the element and must free it or pass it on.
    return m_query.release();
}

int CXMLCFriendOperateParam::Parse(CXML* input, bool queryRequired)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    document->ResetPos();
    if (!document->FindElem("imcfriend")) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'imcfriend' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    document->IntoElem();
    // Results ignored: both fields are optional, unlike "to".
    GetStringField(m_appExtend, "app-extend", true, true);
    GetStringField(m_from, "from", true, true);
    if (!GetStringField(m_to, "to", true, true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'to' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    // An optional query still has to parse once present; queryRequired matters only when it is
    // absent.
    if (FindField("query", true)) {
        m_query.reset(CHATLINK::XmlElementFromSubDoc(*document));
        if (!m_query) {
            CHATLINK_LOG_INPUT("NULL == m_pXmlElem ", input);
            return m_result = ZVS_RET_BAD_INPUT;
        }
    } else if (queryRequired) {
        CHATLINK_LOG_INPUT("Not find element [query] ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    return m_result = ZVS_RET_OK;
}

void CXMLCFriendOperateParam::Result(CXML* output)
{
    // Without an output nothing is written.
    if (SetOutputXml(output))
        WriteCodeElement("imcfriend", m_result, "ret");
}

}  // namespace IMCFRIEND
