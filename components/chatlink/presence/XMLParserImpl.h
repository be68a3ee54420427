// The parameter record of the friend commands 203 (add), 204 (answer a request) and 205 (remove)
// and its parser, which reads the command document on the host's calling thread and writes the
// answer; and the parser factory of the presence service.
#pragma once

#include "components/CXMLObj.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace PRESENCE {

class CPresenceFriendOperateParam
{
public:
    CPresenceFriendOperateParam();
    virtual ~CPresenceFriendOperateParam();
    virtual int Parse(CXML* input, bool remove)
    {
        (void)remove;
        return input ? 0 : -1;
    }
    virtual void Result(CXML*) {}

    std::string m_from;  // read, never used
    std::string m_to;
    std::string m_appExtend;
    std::unique_ptr<buzz::XmlElement> m_presence;  // null for 205
    int m_result = 0;
};

class CXMLCPresenceFriendOperateParam : public CPresenceFriendOperateParam, public ZVS_XMPP::CXMLObj
{
public:
    // remove: command 205, which reads no "presence".
    int Parse(CXML* input, bool remove) override;
    void Result(CXML* output) override;

private:
    int ParseFields(CXML* input, bool remove);
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCPresenceFriendOperateParam* CreateCPresenceFriendOperateParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCPresenceFriendOperateParam* CreateCPresenceFriendOperateParam() override
    {
        return new CXMLCPresenceFriendOperateParam;
    }
};

// Logs a rejected command document (secrets masked) at the error level.
void LogRejectedPresenceInput(const char* message, const CXML* input);

}  // namespace PRESENCE
