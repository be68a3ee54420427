#include "components/chatlink/register/RegisterConfig.h"

#include "components/ZvsCommand.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "xml/CXML.h"

namespace REGISTER {

namespace {
void LogRejectedRegisterInput(const char* message, const CXML* input)
{
    LogOne* log = CHATLINK::ComponentLog();
    ZvsLogRejectedInput(&log, "REGISTER::Parse", __FILE__, __LINE__, message, input);
}
}  // namespace

int CXMLRegisterConfig::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    m_result = ParseFields();
    if (m_result != 0)
        LogRejectedRegisterInput("parse register document fail", input);
    return m_result;
}

int CXMLRegisterConfig::ParseFields()
{
    CXML* document = InputXml();
    document->ResetPos();
    if (!FindField("reg", true))
        return ZVS_RET_BAD_INPUT;
    document->IntoElem();
    if (!GetStringField(m_jid, "jid", true, true) ||
        !GetStringField(m_serverAddress, "server-ip", true, true) ||
        !GetIntField(m_serverPort, "server-port", true, true) ||
        !GetStringField(m_authToken, "auth-token", true, true) ||
        !GetStringField(m_clientType, "client-type", true, true))
        return ZVS_RET_BAD_INPUT;
    GetBoolField(m_useTls, "use-tls", true, true);
    GetBoolField(m_serverHttps, "server-https", true, true);
    GetBoolField(m_useZlib, "use-zlib", true, true);
    GetIntField(m_heartbeatLimit, "max-heartbeat-count", true, true);
    GetStringField(m_sessionId, "session-id", true, true);
    GetStringField(m_caFile, "ca-file", true, true);
    GetIntField(m_loginTimeout, "timeout", true, true);
    if (m_loginTimeout <= 0)
        m_loginTimeout = 20;
    GetIntField(m_ackTimeout, "ack", true, true);
    if (FindField("proxy", true)) {
        document->IntoElem();
        const bool typed = GetStringField(m_proxyType, "type", true, true);
        GetStringField(m_proxyHost, "host", true, true);
        GetIntField(m_proxyPort, "port", true, true);
        GetStringField(m_proxyUser, "user", true, true);
        GetStringField(m_proxyPassword, "pwd", true, true);
        document->OutOfElem();
        if (!typed)
            return ZVS_RET_BAD_INPUT;
        m_httpProxy = m_proxyType == "http";
    }
    return ZVS_RET_OK;
}

void CXMLRegisterConfig::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("reg", m_result, "ret");
}

int CXMLNetStateParam::Parse(CXML* input)
{
    CXML* document = nullptr;
    if (!AttachInput(input, &document))
        return m_result = ZVS_RET_NO_INPUT;
    document->ResetPos();
    if (!FindField("reg", true))
        return m_result = ZVS_RET_OK;
    document->IntoElem();
    if (!GetStringField(m_check, "net-check", true, true) || (m_check != "start" && m_check != "stop")) {
        LogRejectedRegisterInput("parse net-check document fail", input);
        return m_result = ZVS_RET_BAD_INPUT;
    }
    GetIntField(m_interval, "interval", true, true);
    if (m_interval <= 0)
        m_interval = 1;
    return m_result = ZVS_RET_OK;
}

void CXMLNetStateParam::Result(CXML* output)
{
    if (SetOutputXml(output))
        WriteCodeElement("reg", m_result, "ret");
}

}  // namespace REGISTER
