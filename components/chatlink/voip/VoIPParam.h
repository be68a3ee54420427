// Parameters of the call request (902) and of the answer to an incoming request (903), with
// their parsers and the service's parser factory.
//
// 902: <voip> with to (required), and optionally from, calltype ("voip-voice", the default, or
// "voip-video"), addr and time-out (seconds, 15 by default). The answer carries the session id
// chosen for the request.
// 903: <voip> with to, session-id and type ("result" or "error"), for an error also error-type
// and error-code, optionally error-reason; from is kept but not sent.
#pragma once

#include "components/CXMLObj.h"

#include <string>

class CXML;

namespace VOIP {

class CVoIPParam
{
public:
    virtual ~CVoIPParam() = default;

    std::string m_from;
    std::string m_to;
    std::string m_sessionId;
    int m_result = 0;
};

class CVoIPInitialParam : public CVoIPParam
{
public:
    std::string m_callType;
    std::string m_addr;
    int m_timeout = 15;
};

class CVoIPInitialReplyParam : public CVoIPParam
{
public:
    std::string m_type;
    std::string m_errorCode;
    std::string m_errorType;
    std::string m_errorReason;
};

// Draws the session id of a call request (a fresh stanza id of the open client; empty when there
// is none). Set by the service; parsing runs on the host's calling thread.
using SessionIdSource = std::string (*)();
void SetSessionIdSource(SessionIdSource source);

class CXMLCVoIPInitialParam : public CVoIPInitialParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without voip or to, or with another calltype; else 0.
    int Parse(CXML* input);
    // <voip><ret>code</ret>[<session-id>..</session-id> when 0]</voip>
    void Result(CXML* output);
};

class CXMLCVoIPInitialReplyParam : public CVoIPInitialReplyParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without voip, to, session-id or type, with another type, or for
    // an error without error-type or error-code; else 0.
    int Parse(CXML* input);
    void Result(CXML* output);
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCVoIPInitialParam* CreateCVoIPInitialParam() = 0;
    virtual CXMLCVoIPInitialReplyParam* CreateCVoIPInitialReplyParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCVoIPInitialParam* CreateCVoIPInitialParam() override { return new CXMLCVoIPInitialParam; }
    CXMLCVoIPInitialReplyParam* CreateCVoIPInitialReplyParam() override
    {
        return new CXMLCVoIPInitialReplyParam;
    }
};

}  // namespace VOIP
