// Parameters of the profile service's commands 601 (names of the profile fields), 602 (friends'
// profiles) and 603 (update the own profile), with their parser and the parser factory.
//
// Document: <imcprofile> with to and query (required; sent on in the command's namespace) and
// optionally app-extend.
#pragma once

#include "components/CXMLObj.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace IMCPROFILE {

class CProfileOperateParam
{
public:
    CProfileOperateParam();
    virtual ~CProfileOperateParam();
    // The stored result.
    virtual int Parse(CXML*) { return m_result; }
    virtual void Unused() {}

    buzz::XmlElement* TakeQuery() { return m_query.release(); }

    std::string m_to;
    std::string m_appExtend;
    std::unique_ptr<buzz::XmlElement> m_query;
    int m_result = 0;
    // The query as it was sent (repeated by the update's notification).
    std::string m_sentQuery;
};

class CXMLCProfileOperateParam : public CProfileOperateParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without imcprofile, to or query, or with a query that does not
    // convert; else 0.
    int Parse(CXML* input) override;
    void Result(CXML* output);
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCProfileOperateParam* CreateCProfileOperateParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCProfileOperateParam* CreateCProfileOperateParam() override { return new CXMLCProfileOperateParam; }
};

}  // namespace IMCPROFILE
