// Parameters of the connector service's commands 501 to 509, with their parsers and the
// service's parser factory.
//
// Document: <imcservice> with to (required), and optionally app-extend, time-out (seconds; above 0
// it replaces the 15-second wait) and query (the whole element; required for 503, 504, 505, 507
// and 508). 501 reads avatar-path (required: an existing folder) instead of time-out and query.
#pragma once

#include "components/CXMLObj.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace IMCSERVICE {

class CIMCOperateParam
{
public:
    CIMCOperateParam();
    virtual ~CIMCOperateParam();
    // -1 for a missing document, else 0.
    virtual int Parse(CXML* input, bool queryRequired);
    virtual void Unused() {}

    buzz::XmlElement* TakeQuery() { return m_query.release(); }

    std::string m_to;
    int m_timeout = 0;
    std::string m_appExtend;
    std::unique_ptr<buzz::XmlElement> m_query;
    int m_result = 0;
    // The query as it was sent (for the documents that repeat it).
    std::string m_sentQuery;
};

class CIMCQueryAbilityParam : public CIMCOperateParam
{
public:
    std::string m_avatarPath;
};

class CXMLCIMCOperateParam : public CIMCOperateParam, public ZVS_XMPP::CXMLObj
{
public:
    explicit CXMLCIMCOperateParam(bool queryRequired = false) : m_queryRequired(queryRequired) {}
    // 1001 without document; 1002 without imcservice or to, with an unconvertible query, or without
    // a required query; else 0.
    int Parse(CXML* input, bool queryRequired) override;
    int Parse(CXML* input) { return Parse(input, m_queryRequired); }
    void Result(CXML* output);

private:
    bool m_queryRequired;
};

class CXMLCIMCQueryAbilityParam : public CIMCQueryAbilityParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without imcservice, to or avatar-path; 2112 when the folder is
    // absent; else 0.
    int Parse(CXML* input, bool queryRequired) override;
    int Parse(CXML* input) { return Parse(input, false); }
    void Result(CXML* output);
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCIMCOperateParam* CreateCIMCOperateParam(bool queryRequired) = 0;
    virtual CXMLCIMCQueryAbilityParam* CreateCIMCQueryAbilityParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCIMCOperateParam* CreateCIMCOperateParam(bool queryRequired) override
    {
        return new CXMLCIMCOperateParam(queryRequired);
    }
    CXMLCIMCQueryAbilityParam* CreateCIMCQueryAbilityParam() override
    {
        return new CXMLCIMCQueryAbilityParam;
    }
};

}  // namespace IMCSERVICE
