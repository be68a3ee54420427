// The command records of the group service (XMLParserImpl.h), declared for the headers that only
// pass them along.
#pragma once

namespace VELK_GROUP {

class CGroupBaseParam;
class CGroupServiceDiscoveryParam;
class CGroupCreateParam;
class CGroupInviteParam;
class CGroupInviteAcceptParam;
class CGroupInviteDeclineParam;
class CGroupApplyParam;
class CGroupApplyDeclineParam;
class CGroupApplyAcceptParam;
class CGroupQuitParam;
class CGroupKickOutParam;
class CGroupDeleteParam;
class CGroupGetListParam;
class CGroupSearchParam;
class CGroupGetMemberParam;
class CGrantAdminPrivilegeParam;
class CGroupGetConfigInfoParam;
class CGroupChangeSettingParam;
class CGroupChangeNickParam;
class CGroupChangeMemberDescParam;
class CGroupGetMembersPsParam;
class CGroupSendMessageParam;

}  // namespace VELK_GROUP
