// Parameters of the friend commands 801 (add), 802 (remove) and 803 (confirm a request), with
// their parser and the service's parser factory.
//
// Document: <imcfriend> with to (required), and optionally from, app-extend and query (a whole
// element sent on as the request's query; required for 803).
#pragma once

#include "components/CXMLObj.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace IMCFRIEND {

class CFriendOperateParam
{
public:
    CFriendOperateParam();
    virtual ~CFriendOperateParam();

    // The query element, handed over (null when there is none or it was taken).
    buzz::XmlElement* TakeQuery();

    std::string m_from;
    std::string m_to;
    std::string m_appExtend;
    std::unique_ptr<buzz::XmlElement> m_query;
    int m_result = 0;
};

class CXMLCFriendOperateParam : public CFriendOperateParam, public ZVS_XMPP::CXMLObj
{
public:
    explicit CXMLCFriendOperateParam(bool queryRequired = false) : m_queryRequired(queryRequired) {}

    // 1001 without document; 1002 without imcfriend or to, with a query that does not parse, or
    // without query when one is required; else 0.
    int Parse(CXML* input, bool queryRequired);
    int Parse(CXML* input) { return Parse(input, m_queryRequired); }
    // <imcfriend><ret>code</ret></imcfriend>
    void Result(CXML* output);

private:
    bool m_queryRequired;
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCFriendOperateParam* CreateCFriendOperateParam(bool queryRequired) = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCFriendOperateParam* CreateCFriendOperateParam(bool queryRequired) override
    {
        return new CXMLCFriendOperateParam(queryRequired);
    }
};

}  // namespace IMCFRIEND
