// The parameter records of the group commands (401 to 433) and their parsers. Each command's input
// document has the root "group" with "to" (required), "from" and "app-extend" (optional) and the
// command's own children; the elements that go into the stanza are kept as element trees of the
// engine. A record owns its elements until the task that sends them takes them.
#pragma once

#include "components/CXMLObj.h"
#include "components/chatlink/engine/XmlElement.h"

#include <functional>
#include <memory>
#include <string>

class CXML;

namespace VELK_GROUP {

using ElementPtr = std::unique_ptr<buzz::XmlElement>;

class CGroupBaseParam
{
public:
    CGroupBaseParam();
    virtual ~CGroupBaseParam();
    // Placeholders: every parser class overrides both.
    virtual int Parse(CXML* input);
    virtual void Result(CXML* output);

    std::string m_strFrom;
    std::string m_strTo;
    // The whole "app-extend" element (tags included); for the group message its text only.
    std::string m_strAppExtend;
    int m_nResult = 0;
};

// Records whose command carries one element taken whole ("query", "apply", "decline", "invite").
class CGroupQueryParam : public CGroupBaseParam
{
public:
    ElementPtr m_pQueryElement;
};
class CGroupElementParam : public CGroupBaseParam
{
public:
    ElementPtr m_pXmlElem;
};

class CGroupServiceDiscoveryParam : public CGroupBaseParam
{
};
class CGroupCreateParam : public CGroupBaseParam
{
public:
    ElementPtr m_pApplyElement;
    ElementPtr m_pInviteElement;  // may be null
};
class CGroupInviteParam : public CGroupElementParam
{
};
class CGroupInviteAcceptParam : public CGroupElementParam
{
};
class CGroupInviteDeclineParam : public CGroupElementParam
{
};
class CGroupApplyParam : public CGroupBaseParam
{
public:
    ElementPtr m_pApplyElement;
};
class CGroupApplyDeclineParam : public CGroupBaseParam
{
public:
    ElementPtr m_pDeclineElement;
};
class CGroupApplyAcceptParam : public CGroupQueryParam
{
};
class CGroupQuitParam : public CGroupBaseParam
{
};
class CGroupKickOutParam : public CGroupQueryParam
{
public:
    std::string m_strQuery;  // the query as the command gave it, printed
};
class CGroupDeleteParam : public CGroupQueryParam
{
};
class CGroupGetListParam : public CGroupQueryParam
{
};
class CGroupSearchParam : public CGroupQueryParam
{
};
class CGroupGetMemberParam : public CGroupQueryParam
{
};
class CGrantAdminPrivilegeParam : public CGroupQueryParam
{
public:
    std::string m_strQuery;
};
class CGroupGetConfigInfoParam : public CGroupBaseParam
{
};
class CGroupChangeSettingParam : public CGroupQueryParam
{
public:
    std::string m_strSubmitted;  // the query as sent, printed by the sending task
};
class CGroupChangeNickParam : public CGroupBaseParam
{
public:
    std::string m_strNick;
    std::string m_strMemberJid;  // may be empty
};
class CGroupChangeMemberDescParam : public CGroupQueryParam
{
};
class CGroupGetMembersPsParam : public CGroupQueryParam
{
};
class CGroupSendMessageParam : public CGroupBaseParam
{
public:
    std::string m_strMsgId;
    ElementPtr m_pMessageElement;
};

// Draws the stanza id of a group message from the open session (empty without one).
using MessageIdSource = std::function<std::string()>;

// The parsers: record first, so that a parser is deleted through its record.
#define VELK_GROUP_PARSER(Parser, Record)                  \
    class Parser : public Record, public ZVS_XMPP::CXMLObj \
    {                                                      \
    public:                                                \
        int Parse(CXML* input) override;                   \
        void Result(CXML* output) override;                \
    };

VELK_GROUP_PARSER(CXMLGroupServiceDiscoveryParam, CGroupServiceDiscoveryParam)
VELK_GROUP_PARSER(CXMLGroupCreateParam, CGroupCreateParam)
VELK_GROUP_PARSER(CXMLCGroupInviteParam, CGroupInviteParam)
VELK_GROUP_PARSER(CXMLCGroupInviteAcceptParam, CGroupInviteAcceptParam)
VELK_GROUP_PARSER(CXMLCGroupInviteDeclinetParam, CGroupInviteDeclineParam)
VELK_GROUP_PARSER(CXMLGroupApplyParam, CGroupApplyParam)
VELK_GROUP_PARSER(CXMLGroupApplyDeclineParam, CGroupApplyDeclineParam)
VELK_GROUP_PARSER(CXMLGroupApplyAcceptParam, CGroupApplyAcceptParam)
VELK_GROUP_PARSER(CXMLGroupQuitParam, CGroupQuitParam)
VELK_GROUP_PARSER(CXMLGroupKickOutParam, CGroupKickOutParam)
VELK_GROUP_PARSER(CXMLGroupDeleteParam, CGroupDeleteParam)
VELK_GROUP_PARSER(CXMLGroupGetListParam, CGroupGetListParam)
VELK_GROUP_PARSER(CXMLGroupSearchParam, CGroupSearchParam)
VELK_GROUP_PARSER(CXMLGroupGetMemberParam, CGroupGetMemberParam)
VELK_GROUP_PARSER(CXMLGrantAdminPrivilegeParam, CGrantAdminPrivilegeParam)
VELK_GROUP_PARSER(CXMLGroupGetConfigInfoParam, CGroupGetConfigInfoParam)
VELK_GROUP_PARSER(CXMLGroupChangeSettingParam, CGroupChangeSettingParam)
VELK_GROUP_PARSER(CXMLGroupChangeNickParam, CGroupChangeNickParam)
VELK_GROUP_PARSER(CXMLGroupChangeMemberDescParam, CGroupChangeMemberDescParam)
VELK_GROUP_PARSER(CXMLGroupGetMembersPsParam, CGroupGetMembersPsParam)

#undef VELK_GROUP_PARSER

class CXMLCGroupSendMessageParam : public CGroupSendMessageParam, public ZVS_XMPP::CXMLObj
{
public:
    explicit CXMLCGroupSendMessageParam(MessageIdSource ids = MessageIdSource()) : m_ids(std::move(ids)) {}
    int Parse(CXML* input) override;
    // Also writes "id" when the document was accepted.
    void Result(CXML* output) override;

private:
    MessageIdSource m_ids;
};

}  // namespace VELK_GROUP
