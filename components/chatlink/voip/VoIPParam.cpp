#include "components/chatlink/voip/VoIPParam.h"

#include "components/ZvsContract.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "xml/CXML.h"

#include <atomic>

namespace VOIP {

namespace {

std::atomic<SessionIdSource> g_sessionIdSource{nullptr};

// Finds the root "voip" from the start of the document and enters it; false (with the log line)
// when it is missing.
bool EnterRoot(CXML* document, CXML* input)
{
    document->ResetPos();
    if (!document->FindElem("voip")) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'voip' ", input);
        return false;
    }
    document->IntoElem();
    return true;
}

}  // namespace

void SetSessionIdSource(SessionIdSource source)
{
    g_sessionIdSource.store(source);
}

int CXMLCVoIPInitialParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    if (!EnterRoot(document, input))
        return m_result = ZVS_RET_BAD_INPUT;
    GetStringField(m_from, "from", true, true);
    GetIntField(m_timeout, "time-out", true, true);
    GetStringField(m_addr, "addr", true, true);
    if (!GetStringField(m_to, "to", true, true)) {
        CHATLINK_LOG_INPUT("parse xml error: not find element 'to' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (GetStringField(m_callType, "calltype", true, true)) {
        if (m_callType != "voip-voice" && m_callType != "voip-video") {
            CHATLINK_LOG_INPUT("wrong [calltype] ", input);
            return m_result = ZVS_RET_BAD_INPUT;
        }
    } else {
        m_callType = "voip-voice";
    }
    if (SessionIdSource source = g_sessionIdSource.load())
        m_sessionId = source();
    return m_result = ZVS_RET_OK;
}

void CXMLCVoIPInitialParam::Result(CXML* output)
{
    if (!SetOutputXml(output))
        return;
    output->AddElem("voip");
    output->IntoElem();
    output->AddElem("ret", m_result);
    if (m_result == 0)
        output->AddElem("session-id", m_sessionId.c_str());
    output->OutOfElem();
}

int CXMLCVoIPInitialReplyParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    if (!EnterRoot(document, input))
        return m_result = ZVS_RET_BAD_INPUT;
    GetStringField(m_from, "from", true, true);
    const struct
    {
        std::string* field;
        const char* name;
        const char* missing;
    } required[] = {
        {&m_to, "to", "parse xml error: not find element 'to' "},
        {&m_sessionId, "session-id", "parse xml error: not find element 'session-id' "},
        {&m_type, "type", "parse xml error: not find element 'type' "},
    };
    for (const auto& r : required) {
        if (!GetStringField(*r.field, r.name, true, true)) {
            CHATLINK_LOG_INPUT(r.missing, input);
            return m_result = ZVS_RET_BAD_INPUT;
        }
    }
    if (m_type != "result" && m_type != "error") {
        CHATLINK_LOG_INPUT("parse xml error: wrong 'type' ", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    if (m_type == "error") {
        if (!GetStringField(m_errorType, "error-type", true, true)) {
            CHATLINK_LOG_INPUT("parse xml error: not find element 'error-type' ", input);
            return m_result = ZVS_RET_BAD_INPUT;
        }
        if (!GetStringField(m_errorCode, "error-code", true, true)) {
            CHATLINK_LOG_INPUT("parse xml error: not find element 'error-code' ", input);
            return m_result = ZVS_RET_BAD_INPUT;
        }
        GetStringField(m_errorReason, "error-reason", true, true);
    }
    return m_result = ZVS_RET_OK;
}

void CXMLCVoIPInitialReplyParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("voip", m_result, "ret");
}

}  // namespace VOIP
