// Parameters of the avatar service's commands, with their parsers and the service's parser
// factory.
//
// 701 (friends' pictures): <imcavatar> with to, avatar-path (an existing folder for the pictures)
// and query (the friends asked for), and optionally app-extend.
// 702 (publish the own picture): <imcavatar> with to and avatar-path (the picture file), and
// optionally app-extend; the file is read while parsing and becomes the query to send.
#pragma once

#include "components/CXMLObj.h"

#include <memory>
#include <string>

class CXML;

namespace buzz {
class XmlElement;
}

namespace IMCAVATAR {

class CAvatarOperateParam
{
public:
    CAvatarOperateParam();
    virtual ~CAvatarOperateParam();
    // The stored result.
    virtual int Parse(CXML*) { return m_result; }
    virtual void Unused() {}

    buzz::XmlElement* TakeQuery() { return m_query.release(); }

    std::string m_to;
    std::string m_appExtend;
    std::unique_ptr<buzz::XmlElement> m_query;
    int m_result = 0;
};

class CAvatarGetFndAvatarParam : public CAvatarOperateParam
{
public:
    std::string m_avatarPath;
};

class CAvatarPublishParam : public CAvatarOperateParam
{
};

class CXMLCAvatarGetFndAvatarParam : public CAvatarGetFndAvatarParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without imcavatar, to, avatar-path or query, or with a query
    // that does not convert; 2112 when the folder is absent; else 0.
    int Parse(CXML* input) override;
    void Result(CXML* output);
};

class CXMLCAvatarPublishParam : public CAvatarPublishParam, public ZVS_XMPP::CXMLObj
{
public:
    // 1001 without document; 1002 without imcavatar, to or avatar-path; 1202 the file is absent,
    // 1203 it cannot be opened, 1204 it cannot be read; else 0 with the query built.
    int Parse(CXML* input) override;
    void Result(CXML* output);
};

class CParserFactory
{
public:
    virtual ~CParserFactory() = default;
    virtual CXMLCAvatarGetFndAvatarParam* CreateCAvatarGetFndAvatarParam() = 0;
    virtual CXMLCAvatarPublishParam* CreateCAvatarPublishParam() = 0;
};

class CXmlFactory : public CParserFactory
{
public:
    CXMLCAvatarGetFndAvatarParam* CreateCAvatarGetFndAvatarParam() override
    {
        return new CXMLCAvatarGetFndAvatarParam;
    }
    CXMLCAvatarPublishParam* CreateCAvatarPublishParam() override { return new CXMLCAvatarPublishParam; }
};

}  // namespace IMCAVATAR
