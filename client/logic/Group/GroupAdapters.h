// The adapters of the group operations: creating, inviting, accepting, declining, applying,
// leaving, removing members, dissolving and the own group list (GroupMembershipAdapters.cpp); the
// search, member pages, roles, configuration, member information, member pushes and presence
// (GroupQueryAdapters.cpp). The group message is GroupMessageAdapter.h.
//
// Each adapter's comment names the command its coder writes and the notifications its parser
// reads (notification id, the application event the group callbacks post for it).
#pragma once

#include "client/logic/Group/GroupAdapter.h"

// Command ids of the group service.
enum GroupCommandId : int {
    GroupCommand_Create = 402,
    GroupCommand_Invite = 405,
    GroupCommand_AcceptInvite = 406,
    GroupCommand_DeclineInvite = 407,
    GroupCommand_Apply = 410,
    GroupCommand_DeclineApply = 411,
    GroupCommand_AcceptApply = 412,
    GroupCommand_Quit = 413,
    GroupCommand_RemoveMembers = 414,
    GroupCommand_Destroy = 420,
    GroupCommand_GetList = 421,
    GroupCommand_Search = 422,
    GroupCommand_GetMembers = 423,
    GroupCommand_SetAffiliation = 424,
    GroupCommand_GetConfig = 425,
    GroupCommand_SetConfig = 426,
    GroupCommand_SetNick = 430,
    GroupCommand_SetMemberInfo = 431,
    GroupCommand_GetPresence = 432,
    GroupCommand_SendMessage = 433,
};

// 402; parses 4097 (0x5001). The status code 201 or 110 means created.
struct CreateGroupAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    CGroupDetail m_group;
    CGroupMemberDetail m_creator;
};

// 405; parses 4100 (0x5002, an invitation received) and 4140 (0x5019, an invitation failed).
struct InviteAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    CGroupDetail m_group;
    GroupMemberVec m_invitees;
    CGroupMemberDetail m_inviter;
    QString m_strReason;
};

// 406 in mode "invite" (the user accepts an invitation), 412 in mode "apply" (an administrator
// accepts an application); parses 4107 (0x5008) and 4141 (0x501A).
struct AcceptAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strMode;
    CGroupMemberDetail m_member;
    CGroupDetail m_group;
    QString m_strAdminID;
};

// 407 in mode "invite" (the user declines an invitation), 411 in mode "apply" (an administrator
// declines an application); parses 4101 (0x5003, mode "invite"), 4106 (0x5009, mode "apply"),
// 4142 (0x501B) and 4143 (0x501D, mode "apply"). The handler sets the mode before parsing.
struct DeclineAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strMode;
    QString m_strGroupID;
    QString m_strInviterOrAdminID;
    QString m_strInviteeOrApplicantID;
    QString m_strReason;
};

// 410; parses 4105 (0x5007, an application for the administrators) and 4139 (0x501C).
struct ApplyToGroupAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    CGroupDetail m_group;
    CGroupMemberDetail m_applicant;
    QString m_strReason;
};

// 413; parses 4110 (0x500B, a member left) and 4137 (0x501E, leaving failed).
struct QuitGroupAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strGroupID;
    QString m_strMemberID;
};

// 414; parses 4111 (0x500F, the answer to the own removal) and 4112 (0x5010, a member kicked).
struct MemberRemoveAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strGroupID;
    QString m_strActorID;
    QStringList m_removeIDs;
    QString m_strReason;
    QString m_strRemovedID;
};

// 420; parses 4115 (0x500C) and 4116 (0x500D).
struct DestroyGroupAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strGroupID;
    QString m_strUserID;
    QString m_strReason;
};

// 421; parses 4117 (0x500E). The requester's affiliation, when not 0, filters the list.
struct GetGroupListAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    CGroupMemberDetail m_member;
    QMap<QString, GroupListItem> m_groups;
};

// 422; parses 4118 (0x5014).
struct SearchGroupAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strUserID;
    QString m_strCndType;
    QStringList m_cndValues;
    QMap<QString, QString> m_appExtend;
    quint16 m_nPageID = 0;
    quint16 m_nPageSize = 0;
    SearchListVec m_results;
};

// 423; parses 4120 (0x5018). The answer's app-extend carries the paging values.
struct GetMemberListAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strUserID;
    QString m_strGroupID;
    QMap<QString, QString> m_appExtend;
    quint16 m_nPageID = 0;
    quint16 m_nPageSize = 0;
    QMap<QString, MemberListItem> m_members;
};

// 424 (hand-over and administrators); parses 4121 (0x5006). The member's affiliation is the role.
struct SetAffiliationAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strGroupID;
    QString m_strUserID;
    CGroupMemberDetail m_member;
    QString m_strReason;
};

// 425; parses 4122 (0x5011) and the configuration push 4136 (0x5013).
struct GetGroupInfoAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strUserID;
    CGroupMemberDetail m_owner;
    CGroupDetail m_group;
};

// 426; parses 4123 (0x5012).
struct ConfigGroupInfoAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strUserID;
    CGroupDetail m_group;
};

// 430 when the member's nick is set (a nick change), else 431 (description and message policy);
// parses 4125 (0x5004) and 4126 (0x5005).
struct ChangeMemberInfoAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;
    // The command the coder's document is for.
    int CommandId() const;

    CGroupDetail m_group;
    CGroupMemberDetail m_member;
};

// No command (the coder writes an empty document); parses the member push 4135 (0x500A).
struct MemberInfoAdapter : GroupAdapter
{
    // What a push tells; a push that tells none of these keeps MemberPush_None.
    enum Kind : int {
        MemberPush_None = -1,
        MemberPush_NewMember = 0,
        MemberPush_Affiliation = 1,  // handled by the manager, never set by the parser
        MemberPush_OwnerChange = 2,
        MemberPush_NickChange = 3,
        MemberPush_InfoChange = 4,
    };
    CXML coder() const override;
    void parser(CXML* document) override;

    qint32 m_nKind = MemberPush_None;
    CGroupDetail m_group;
    CGroupMemberDetail m_member;
    GroupMemberVec m_members;
};

// 432; parses 4127 (0x5017).
struct GetPresenceAdapter : GroupAdapter
{
    CXML coder() const override;
    void parser(CXML* document) override;

    QString m_strUserID;
    QString m_strGroupID;
    QVector<QString> m_memberIDs;
    GroupMemberVec m_results;
};
