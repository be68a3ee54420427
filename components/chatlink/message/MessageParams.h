// The parameters of the message commands 312 (send message) and 313 (send receipt) and their
// parsers, which read a command document on the host's calling thread and write its answer.
#pragma once

#include "components/CXMLObj.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace MESSAGE {

class CMessageParam
{
public:
    virtual ~CMessageParam();
    // The base answers -1 to a missing document and writes nothing.
    virtual int Parse(CXML* input) { return input ? 0 : -1; }
    virtual void Result(CXML*) {}

    std::string m_from;
    std::string m_to;
    std::string m_report;
    std::string m_appExtend;
    int m_result = 0;
};

class CMessageSendMessageParam : public CMessageParam
{
public:
    ~CMessageSendMessageParam() override;
    std::string m_messageId;
    // The id an earlier send of the same message went under, when the main program names one
    // ("id"): the message goes again under it, so its receiver can tell the copy.
    std::string m_earlierId;
    // The message stanza as the main program wrote it; null until parsed.
    std::unique_ptr<buzz::XmlElement> m_messageElement;
};

class CMessageSendReportParam : public CMessageParam
{
public:
    std::string m_id;  // the id of the message being acknowledged
    std::string m_type;
};

// Command 312. On success the message id is the earlier id the command names, when that is a
// usable stanza id, else a fresh stanza id of the client, drawn while the command is handled so
// that the answer carries it.
class CXMLCMessageSendMessageParam : public CMessageSendMessageParam, public ZVS_XMPP::CXMLObj
{
public:
    int Parse(CXML* input) override;
    void Result(CXML* output) override;

private:
    int ParseFields();
};

// Command 313. Only the three receipt words have a receipt element; any other word is refused.
class CXMLCMessageSendReportParam : public CMessageSendReportParam, public ZVS_XMPP::CXMLObj
{
public:
    int Parse(CXML* input) override;
    void Result(CXML* output) override;

private:
    int ParseFields();
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCMessageSendMessageParam* CreateCMessageSendMessageParam() = 0;
    virtual CXMLCMessageSendReportParam* CreateCMessageSendReportParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCMessageSendMessageParam* CreateCMessageSendMessageParam() override
    {
        return new CXMLCMessageSendMessageParam;
    }
    CXMLCMessageSendReportParam* CreateCMessageSendReportParam() override
    {
        return new CXMLCMessageSendReportParam;
    }
};

// A fresh stanza id of the open session's client, drawn on the XMPP thread (the client is only
// touched there and may go away at a logout); empty when no session is open.
std::string NextStanzaId();

}  // namespace MESSAGE
