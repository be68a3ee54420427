// The parser factory of the group service: one creator per command parser, each handing out a new
// parser object that the caller owns.
#pragma once

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/group/XMLParserImpl.h"

#include <utility>

namespace VELK_GROUP {

// Each creator returns the concrete parser class, not CGroupBaseParam, so the caller can reach the
// record's fields and the CXMLObj side without a cast. The same object also fits the tasks in
// GroupTasks.h, which take a unique_ptr to the record the parser derives from. The creators are
// pure virtual: a command added here needs its creator in CXmlFactory too, or that class can no
// longer be instantiated.
class CParserFactory
{
public:
    // Virtual so that a CXmlFactory deleted through this interface also destroys the id source it
    // holds.
    virtual ~CParserFactory() = default;
    virtual CXMLGroupServiceDiscoveryParam* CreateCGroupServiceDiscoveryParam() = 0;
    virtual CXMLGroupCreateParam* CreateCGroupCreateParam() = 0;
    virtual CXMLGroupGetConfigInfoParam* CreateCGroupGetConfigInfoParam() = 0;
    virtual CXMLGroupChangeSettingParam* CreateCGroupChangeSettingParam() = 0;
    virtual CXMLCGroupSendMessageParam* CreateCGroupSendMessageParam() = 0;
    virtual CXMLGroupSearchParam* CreateCGroupSearchParam() = 0;
    virtual CXMLGroupGetMemberParam* CreateCGroupGetMemberParam() = 0;
    virtual CXMLGroupGetListParam* CreateCGroupGetListParam() = 0;
    virtual CXMLGroupChangeMemberDescParam* CreateCGroupChangeMemberDescParam() = 0;
    virtual CXMLGroupApplyParam* CreateCGroupApplyParam() = 0;
    virtual CXMLGrantAdminPrivilegeParam* CreateCGrantAdminPrivilegeParam() = 0;
    virtual CXMLGroupQuitParam* CreateCGroupQuitParam() = 0;
    virtual CXMLGroupKickOutParam* CreateCGroupKickOutParam() = 0;
    virtual CXMLGroupGetMembersPsParam* CreateCGroupGetMembersPsParam() = 0;
    virtual CXMLGroupDeleteParam* CreateCGroupDeleteParam() = 0;
    virtual CXMLGroupApplyAcceptParam* CreateCGroupApplyAcceptParam() = 0;
    virtual CXMLGroupApplyDeclineParam* CreateCGroupApplyDeclineParam() = 0;
    virtual CXMLGroupChangeNickParam* CreateCGroupChangeNickParam() = 0;
    virtual CXMLCGroupInviteParam* CreateCGroupInviteParam() = 0;
    virtual CXMLCGroupInviteAcceptParam* CreateCGroupInviteAcceptParam() = 0;
    virtual CXMLCGroupInviteDeclinetParam* CreateCGroupInviteDeclineParam() = 0;
};

// Makes one override from a record and parser pair: CGroupQuitParam with CXMLGroupQuitParam gives
// CreateCGroupQuitParam, which logs that same name and returns a new CXMLGroupQuitParam. The name
// is built from the record, so a record without a creator in CParserFactory, or a parser of an
// unfitting type, fails to compile at the override.
#define VELK_GROUP_CREATOR(Record, Parser)                   \
    Parser* Create##Record() override                        \
    {                                                        \
        CHATLINK_LOG(CHATLINK::LOG_DEBUG, "Create" #Record); \
        return new Parser;                                   \
    }

class CXmlFactory : public CParserFactory
{
public:
    // ids: where the group message parser draws its message ids.
    explicit CXmlFactory(MessageIdSource ids = MessageIdSource()) : m_ids(std::move(ids)) {}

    VELK_GROUP_CREATOR(CGroupServiceDiscoveryParam, CXMLGroupServiceDiscoveryParam)
    VELK_GROUP_CREATOR(CGroupCreateParam, CXMLGroupCreateParam)
    VELK_GROUP_CREATOR(CGroupGetConfigInfoParam, CXMLGroupGetConfigInfoParam)
    VELK_GROUP_CREATOR(CGroupChangeSettingParam, CXMLGroupChangeSettingParam)
    CXMLCGroupSendMessageParam* CreateCGroupSendMessageParam() override
    {
        CHATLINK_LOG(CHATLINK::LOG_DEBUG, "CreateCGroupSendMessageParam");
        // Written out by hand because this constructor needs an argument, which the macro's plain
        // new cannot pass. The source goes in by copy, so the factory keeps its own and can serve
        // further parsers.
        return new CXMLCGroupSendMessageParam(m_ids);
    }
    VELK_GROUP_CREATOR(CGroupSearchParam, CXMLGroupSearchParam)
    VELK_GROUP_CREATOR(CGroupGetMemberParam, CXMLGroupGetMemberParam)
    VELK_GROUP_CREATOR(CGroupGetListParam, CXMLGroupGetListParam)
    VELK_GROUP_CREATOR(CGroupChangeMemberDescParam, CXMLGroupChangeMemberDescParam)
    VELK_GROUP_CREATOR(CGroupApplyParam, CXMLGroupApplyParam)
    VELK_GROUP_CREATOR(CGrantAdminPrivilegeParam, CXMLGrantAdminPrivilegeParam)
    VELK_GROUP_CREATOR(CGroupQuitParam, CXMLGroupQuitParam)
    VELK_GROUP_CREATOR(CGroupKickOutParam, CXMLGroupKickOutParam)
    VELK_GROUP_CREATOR(CGroupGetMembersPsParam, CXMLGroupGetMembersPsParam)
    VELK_GROUP_CREATOR(CGroupDeleteParam, CXMLGroupDeleteParam)
    VELK_GROUP_CREATOR(CGroupApplyAcceptParam, CXMLGroupApplyAcceptParam)
    VELK_GROUP_CREATOR(CGroupApplyDeclineParam, CXMLGroupApplyDeclineParam)
    VELK_GROUP_CREATOR(CGroupChangeNickParam, CXMLGroupChangeNickParam)
    VELK_GROUP_CREATOR(CGroupInviteParam, CXMLCGroupInviteParam)
    VELK_GROUP_CREATOR(CGroupInviteAcceptParam, CXMLCGroupInviteAcceptParam)
    VELK_GROUP_CREATOR(CGroupInviteDeclineParam, CXMLCGroupInviteDeclinetParam)

private:
    // Empty by default; the message parser then leaves m_strMsgId empty unless the document itself
    // brings a usable id.
    MessageIdSource m_ids;
};

#undef VELK_GROUP_CREATOR

}  // namespace VELK_GROUP
