// The process-wide group manager: the groups the user belongs to (one CGroupSummary each, loaded
// from the user database at login), the presence of group members, the own message policy of each
// group and the enterprise tree groups, kept in maps that the group windows query.
//
// The group list: `Request_GetGroupList` (after the login) asks the group service for the own
// groups; its answer (event 0x500E) stores every listed group with its owner and the own member
// row, refreshes the summaries, and deals with the stored groups the list no longer names: a group
// the user owned is deleted with its messages, any other is marked deleted and loses its chat
// session. An answer that is no group list (no "query") changes nothing stored.
//
// While the manager exists it answers the member names the message logic asks for
// (GroupMemberNames): a stored member's display name (CGroupMember::GetDisplayName).
//
// State: the maps start empty; `Init` (at every login) clears the group-list-received flag and
// replaces the summary map by the stored groups, leaving out groups the user was removed from or
// that were dissolved (delFlag 1) and groups only applied to (affiliation "none"). The other maps
// are filled as answers arrive. All members run on the GUI thread; the three locks guard one map
// operation each and are never held together.
#pragma once

#include "client/core/RequestContext.h"
#include "client/core/rcs/RMutex.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/GroupAdapter.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class QTimer;
struct struFriendDetiailInfoSet;
struct MemberInfoAdapter;

class CGroupMgr : public QObject
{
    Q_OBJECT
public:
    // Why a transfer or a profile request was made; the kind travels with the request and comes
    // back with its result.
    enum ContextKind : qint32 {
        kContextLogoUpload = 1,      // a new group logo: the group with its new logo
        kContextLogoDownload = 2,    // a group logo: the group with its logo address and file
        kContextMemberFace = 9,      // a member's head picture: the member with its file
        kContextQuitProfile = 21,    // the profile of a member who left: the group
        kContextStrangerFaces = 22,  // the profiles of members who are not friends
        kContextTreeLogo = 26,       // a tree group's logo: the tree group
    };
    // What a pending request was made for. Its data word is the number under which the manager
    // keeps this record, never an address, and the record is dropped when the result arrives or
    // at the next login, so neither a lost nor a forged result can reach freed memory.
    struct PendingContext
    {
        qint32 kind = 0;
        CGroupDetail group;
        CGroupMemberDetail member;
        CTreeGroupItem tree;
    };

    static CGroupMgr* GetInstance();

    // At login: clears the group-list-received flag and loads the summary map; false (logged) when
    // the group table cannot be read.
    bool Init();
    // Rebuilds the summary map from the group table.
    bool LoadGroupSummaryMapFromDB();
    // Empties every map and flag, as at the first use; for the tests, which share the one manager.
    void Reset();

    bool InsertGroupSummary(const CGroupSummary& summary);
    bool RemoveGroupSummary(const QString& groupId);
    // Replaces the group's summary by one made of its stored row (its name, or the id when the
    // name is empty); false when the group is not stored.
    bool UpdateGroupSummaryFromDB(const QString& groupId);
    bool ClearGroupSummaryMap();
    bool IsGroupExist(const QString& groupId) const;
    // The summary, or a default one for an unknown group.
    CGroupSummary GetGroupSummary(const QString& groupId) const;
    QStringList GetAllGroupIDs() const;
    // The groups of one type in which the user has one affiliation, in id order.
    QStringList GetGroupIDsByType(int type, int affiliation) const;

    bool InsertTreeGroup(const CTreeGroupItem& item);
    bool RemoveTreeGroup(const QString& groupId);
    CTreeGroupItem GetTreeGroupItem(const QString& groupId) const;
    QStringList GetAllTreeGroupIDs() const;

    bool SetMemberPresence(const QString& groupId, const QString& userId, int presence);
    bool RemoveMemberPresence(const QString& groupId, const QString& userId);
    // Drops the presence of every stored member of the group.
    bool RemoveGroupPresence(const QString& groupId);
    // The member's presence; 8 (offline) when never reported.
    int GetMemberPresence(const QString& groupId, const QString& userId);

    bool SetGroupMsgPolicy(const QString& groupId, int policy);
    bool RemoveGroupMsgPolicy(const QString& groupId);
    // The own message policy of the group; 0 when not known.
    int GetGroupMsgPolicy(const QString& groupId) const;

    bool IsGroupListReceived() const { return m_bGroupListReceived; }

    // Keeps `pending` until its result and gives the context to send with the request.
    TransferContext AddTransferContext(const PendingContext& pending);
    RequestContext AddRequestContext(const PendingContext& pending);
    // Takes the record a result names back (false for a context the manager did not give out,
    // or one of another kind).
    bool TakeContext(qint32 kind, qintptr data, PendingContext* pending);
    int PendingContextCount() const { return m_pendingContexts.size(); }
    // Starts a download of `url` into `file`, or a profile request, for `pending`; a request the
    // service refuses keeps nothing (no result will come for it).
    void StartDownload(const PendingContext& pending, const QString& url, const QString& file);
    void StartProfileRequest(const PendingContext& pending, const QStringList& userIds);
    void StartUpload(const PendingContext& pending, const QString& file);

    // Asks for the own group list (command 421), with an affiliation filter when not 0. 4 without an
    // own user id; 1 when sent; 2 when not (the list then counts as received).
    int Request_GetGroupList(int affiliation = 0);
    // The group list answer.
    void GetList_NtfCallBack(CXML& document);
    void Process_GetGroupListRst(const QMap<QString, GroupListItem>& groups);

    // Member lists arrive page by page (event 0x5018): each page is stored and announced, a full
    // page asks for the next one, and the last page completes the list (rows of members it no
    // longer names are deleted). A full page that names no new member, or a page beyond
    // kMaxMemberPages, also completes it, so that a peer answering full pages forever cannot keep
    // the requests going.
    static constexpr int kMaxMemberPages = 200;
    void GetMemberList_NtfCallBack(CXML& document);
    void Process_GetMemberListRst(const QMap<QString, MemberListItem>& members, const QString& groupId);
    void Process_DealMemberListRst(const QMap<QString, MemberListItem>& members, const QString& groupId);
    // Configuration answers: the answer to the own request for it (0x5011), the answer to the own
    // change (0x5012, which moves an uploaded logo from the temporary folder into the group's face
    // folder) and another member's change (0x5013). Each is stored and announced; answers for
    // groups the manager does not know are dropped.
    void GetGroupConfig_NtfCallBack(CXML& document);
    void SubmitGroupConfig_NtfCallBack(CXML& document);
    void GroupConfigUpdate_NtfCallBack(CXML& document);
    // A presence answer (event 0x5017) stores each member's presence.
    void GetMemberPresence_NtfCallBack(CXML& document);
    void Process_GetMemberPresenceRst(const QString& groupId, const GroupMemberVec& members);

    // A group search (422): 18 offline, 1 sent, 2 not. "IsGetInfo" in the answer tells which of
    // the two search signals announces it; chat bars and pre-assigned groups are left out.
    int Request_SearchGroup(int mode, const QStringList& keywords, quint16 pageId, quint16 pageSize,
                            bool getInfo);
    void CallBack_SearchGroup(CXML& document);

    // The notice of new chat-bar members: 1 the own user invited them, 2 they joined, 3 the own
    // user was invited (by the member with role 4); any other mode gives an empty text.
    QString GetTmpGroupNewMemberText(int mode, const GroupMemberVec& members) const;
    // The system message of the group that carries such a notice to the own user.
    CMessage MakeTmpGroupNewMemberMessage(const QString& groupId, const QString& text) const;

    // The enterprise tree of a tree-group owner from the portal (result 0xA00B): 18 offline, 1
    // asked, 2 refused. The token goes in the request record and is never logged.
    int Request_GetGroupAllTree(const QString& account);
    // The tree-group owners a group list named, asked for one at a time, kTreeRequestSpacingMs
    // apart, from a timer so that the GUI thread never waits.
    static constexpr int kTreeRequestSpacingMs = 500;
    QStringList PendingTreeOwners() const { return m_treeOwners; }

    // The other portal requests about tree groups; each answers 18 offline, 1 asked, 2 refused.
    // The member, member-page and join requests name the own user as the account whatever
    // account they are given.
    int Request_GetGroupTreeRoot(const QStringList& accounts);
    int Request_GetGroupTreeMember(const QString& account, const QString& groupId, const QString& relationId);
    int Request_JoinGroupTree(const QString& account, const QString& groupId, const QString& relationId,
                              const QString& firstNickName, const QString& reason);
    int Request_SendNoticeGroupTree(const QString& account, const QList<CTreeGroupID>& groupIds,
                                    const QString& nickName, const QString& notice, const QString& sms);
    int Request_GetGroupTreeMemberByPage(const QString& account, const QString& groupId,
                                         const QString& relationId, const QString& pageId,
                                         const QString& pageSize);
    // The portal's tree results (events 0xA007 to 0xA00D).
    void Process_GetGroupTreeRootListRst(struGetGroupRootTreeRes result);
    // Stores every listed tree group in one transaction and keeps it in the tree-group map; a
    // logo is fetched when its address is new or changed, and the local logo file of an
    // unchanged address is kept.
    void Process_GetAllGroupTreeListRst(const struGetAllGroupTreeRes& result);
    void Process_GetGroupTreeMemberListRst(const struGetGroupTreeMemberRes& result);
    // A page of a tree group's member list: a full page that names a new member asks for the
    // next one; any other page (or a full page that adds no new member) completes the list.
    void Process_GetGroupTreeMemberListRstByPage(const struGetGroupTreeMemberRes& result);
    void Process_GetMemberTreeListRst(const MemberTreeListMap& page, const QString& groupId);
    void Process_DealMemberTreeListRst(const MemberTreeListMap& members, const QString& groupId);
    // The last page asked for of the tree group's member list under way; 0 when none is.
    int TreeMemberPageNumber(const QString& groupId) const { return m_treePageNumbers.value(groupId, 0); }

    // Transfer and address-book results that concern groups (events 0x7006, 0x7009, 0x2003 and
    // 0x2018); results of other requesters are left alone.
    void Process_UploadResultData(const UploadFileResultInfo& result);
    void Process_DownloadResultData(const DownloadFileResultInfo& result);
    void Process_NotFriendInfo(const struFriendDetiailInfoSet& answer);
    void Process_MemberFaceResult(const QString& xml);
    // Every member of every group offline: the presence map and one presence signal per group.
    void SetAllGroupMemberOffLine();
    // The groups of the summary map that list the user among their stored members.
    QStringList vecIsInGroup(const QString& userId) const;

    // Creating and joining. Each request returns 1 when its command went to the group service, 2
    // when that failed, or the first refusal: 18 offline (always first), 4 no own id, 5 no group
    // id, 7 a group the user is in already (apply), 9 no inviter (decline).
    int Request_CreateGroup(const CGroupDetail& group, const QString& text);
    int Request_AcceptInviteGroup(const QString& groupId, const CGroupMemberDetail& inviter);
    int Request_RejectInviteGroup(const QString& groupId, const QString& inviterId, const QString& reason);
    // A sent application is stored as a group row with affiliation "none" and proceeding "apply".
    int Request_ApplyGroup(const QString& groupId, const CGroupMemberDetail& applicant,
                           const QString& reason);
    void Create_NtfCallBack(CXML& document);
    void Process_CreateGroupRst(const CGroupDetail& group);
    void CallBack_InviteGroup(CXML& document);
    void CallBack_RejectInviteGroup(CXML& document);
    void CallBack_ApplyGroup(CXML& document);
    void CallBack_AcceptApplyGroup(CXML& document);
    // The own application declined: the stored group goes only while it is that pending
    // application (affiliation "none", proceeding "apply"); a stray notice for a group the user is
    // in changes nothing.
    void CallBack_RejectApplyGroup(CXML& document);
    void CallBack_NewMemberGroup(CXML& document);
    // Members joined: each member of the push is handled on its own, the own user's entry first,
    // so that neither an invitee among them nor their order keeps the others from being stored.
    void Process_NewMemberGroupRst(const MemberInfoAdapter& adapter);
    void Process_ChangeMemberNickRst(const MemberInfoAdapter& adapter, const CGroupDetail& group);

    // Leaving, removal, dissolution and the answers to the own changes.
    void CallBack_NickChange(CXML& document);
    void CallBack_MemberInfoChange(CXML& document);
    // The answer to a role change: role 3 stores the new administrator; role 4 for another user is
    // the hand-over in which the user left, and the group goes from the store and every map; any
    // other role changes nothing and is reported as an error.
    void CallBack_SetAffiliation(CXML& document);
    void CallBack_QuitGroup(CXML& document);
    // The user left the group: it goes from the store and every map.
    void Process_QuitGroupRst(const QString& groupId);
    void Delete_NtfCallBack(int eventId, CXML& document);
    void Process_DeleteGroupRst(const QString& groupId);
    void Process_DeletedGroupRst(const QString& groupId, const QString& userId, const QString& reason);
    void MemberRemove_NtfCallBack(CXML& document);
    void MemberKicked_NtfCallBack(CXML& document);

    // Error answers to the own membership requests (events 0x5019 to 0x501E): announced with the
    // error code and reason; an answer without an error code changes nothing, except the answer to
    // the own leave (0x501E), which says so for a leave that went through.
    void ErrorCallBack_InviteGroup(CXML& document);
    void ErrorCallBack_AcceptInviteGroup(CXML& document);
    void ErrorCallBack_RejectInviteGroup(CXML& document);
    void ErrorCallBack_ApplyGroup(CXML& document);
    void ErrorCallBack_RejectApplyGroup(CXML& document);
    void ErrorCallBack_QuitGroup(CXML& document);

public slots:
    void slotGroupFriendFaceDownload(const QString& userId, bool success, const QString& facePath);
    void slotUserPsChange(bool ok, int show);
    void slotUserInfoChange(bool ok, const QString& text);

signals:
    void Response_CreateGroup(QString error, QString groupId);
    void Response_DeleteGroup(QString error, CGroupSummary group);
    void Response_CedeGroup(QString reason, CGroupDetail group, CGroupMemberDetail member);
    // A handled group list answer: the error code as decimal text ("-1" for an answer that holds no
    // list), null on success.
    void Response_GetGroupList(QString error);
    void Response_DealGroupMember(QString groupId, QStringList userIds);
    // Search answers: a null text and the groups kept.
    void Response_SearchGroup(QString error, SearchListVec results);
    void Response_SearchGroupInfo(QString error, SearchListVec results);
    void Response_QuitGroup(CGroupSummary group, QString error, QString groupId);
    void Response_MemberRemove(QString error, QString userId, QString groupId);
    void Signal_Deled_Group(CGroupSummary group, QString userId, QString reason);
    void Signal_Set_Admin(CGroupDetail group, CGroupMemberDetail member);
    void Signal_Affiliation_Change(CGroupDetail group, CGroupMemberDetail member);
    void Signal_Owner_Change(CGroupDetail group, CGroupMemberDetail member);
    void Signal_Invited(CGroupDetail group, CGroupMemberDetail inviter, QString reason);
    void Signal_Invited_Reject(CGroupDetail group, CGroupMemberDetail invitee, QString reason);
    void Signal_Applyed(CGroupDetail group, CGroupMemberDetail applicant, QString reason);
    void Signal_Applyed_Reject(CGroupDetail group, QString reason);
    void Signal_New_Member(CGroupDetail group, CGroupMemberDetail member, QString way);
    // A member left; also once the profile of a member who left arrives.
    void Signal_Member_Quit(CGroupDetail group, CGroupMemberDetail member);
    void Signal_Member_Change(CGroupDetail group, CGroupMemberDetail member);
    void Signal_Info_Change(CGroupDetail group, CGroupMemberDetail member);
    void Signal_Change_Nick(QString error, CGroupDetail group, CGroupMemberDetail member);
    void Signal_Nick_Change(CGroupDetail group, CGroupMemberDetail member);
    // The upload of a new group logo failed; the configuration was not submitted.
    void SignalUploadGroupLogoFailed(CGroupDetail group);
    void SignalUploadGroupMediaMessageFailed(GroupMessageAdapter message);
    // A member's head picture is there: the user id and the local file.
    void Signal_MemberFaceDownload(QString userId, QString facePath);
    void Signal_MemberRemoved(QString error, QString groupId, QString userId);
    void Signal_MemberKicked(QString groupId, QString remover, QString reason);
    void Signal_FriendsStatusChanged(QString userId, QString status);
    // The own presence changed (its code).
    void Signal_UserShowChanged(int show);
    void Signal_TmpGroupNewMemberNotify(CMessage message);
    void Signal_MsgPolicyChange(CGroupDetail group);
    void Signal_SessionMsgPolicyChange(CGroupDetail group);
    void Signal_GetTreeRoot(struGetGroupRootTreeRes result);
    void Signal_GetAllGroupTree(struGetAllGroupTreeRes result);
    void Signal_GetGroupTreeMember(struGetGroupTreeMemberRes result);
    void Signal_JoinToGroupRst(struJoinGroupTreeRes result);
    void Signal_SendNotice(struSendGroupTreeNoticeRes result);
    // A tree group's logo arrived: the tree group with its local logo file.
    void Signal_GroupTreeLogo(CTreeGroupItem group);
    void Signal_GetPartGroupTreeMember(MemberTreeListMap members, QString groupId);
    void Signal_GetOK(QString groupId);
    void SignalError_Applyed(CGroupDetail group, uint error, QString reason);
    void SignalError_Applyed_Accept(CGroupDetail group, uint error, QString reason);
    void SignalError_Applyed_Reject(CGroupDetail group, uint error, QString reason);
    void SignalError_Invited(CGroupDetail group, uint error, QString reason);
    void SignalError_Invited_Accept(uint error, QString reason);
    void SignalError_Invited_Reject(uint error, QString reason);
    void SignalError_Quit_Group(CGroupDetail group, uint error, QString reason);
    void SignalError_Set_Affilication(uint error, QString reason, bool flag);
    void SignalError_Change_Nick(uint error, QString reason);
    // A stranger's summary gave a member's nick (group id, user id, nick).
    void signalSetMemberNick(QString groupId, QString userId, QString nick);
    // One page of a member list.
    void Response_GetPartMember(QString groupId, GroupMemberVec members);
    // A member list complete (0 and an empty text) or failed (its error code and reason).
    void Response_GetGroupMember(QString groupId, int error, QString reason);
    void Response_GetMemberPresence(QString groupId, GroupMemberVec members, int error, QString reason);
    // Configuration answers: the decimal error code or a null text, and the group.
    void Response_GetGroupConfig(QString error, CGroupDetail group);
    void Response_SubmitGroupConfig(QString error, CGroupDetail group);
    // Another member changed the group's configuration: the group as stored.
    void Signal_GroupConfigUpdate(CGroupDetail group);
    // The members of a group changed; the argument is the own user id.
    void Signal_MemberInfo(QString userId);

protected:
    // Application events of the bus: the group notifications the manager handles (other ids are
    // left alone).
    void customEvent(QEvent* event) override;

private:
    CGroupMgr();
    ~CGroupMgr() override;

    static QString PresenceKey(const QString& groupId, const QString& userId);
    // Publishes the own presence once both the friend list and the group list are in.
    void ReleasePresence();
    // The kept stored member ids of a group whose member list is under way (made when missing).
    GroupMemberIds& MemberIds(const QString& groupId);
    // Asks for the tree of the next waiting owner and, while others wait, starts the timer again.
    void RequestNextTreeOwner();
    qint32 AddContext(const PendingContext& pending);

    QMap<QString, CGroupSummary> m_groupSummaries;
    QMap<QString, CTreeGroupItem> m_treeGroups;
    QHash<QString, qint32> m_memberPresence;
    Rcs::RMutex m_treeGroupLock;
    Rcs::RMutex m_summaryLock;
    Rcs::RMutex m_presenceLock;
    QMap<QString, qint32> m_msgPolicies;
    bool m_bGroupListReceived = false;
    // The pages of the member lists under way, by group id.
    QMap<QString, QMap<QString, MemberListItem>> m_memberPages;
    // The stored member ids of the groups whose member lists (or tree member lists) are under way:
    // read at a list's first page, kept by its page saves, compared with the list at its end.
    QHash<QString, GroupMemberIds> m_memberIds;
    // The requests waiting for their results, by the number sent as their data word.
    QHash<qint32, PendingContext> m_pendingContexts;
    qint32 m_nextContext = 1;
    // The tree-group owners still to be asked for their trees, and the timer that spaces them.
    QStringList m_treeOwners;
    QTimer* m_treeTimer = nullptr;
    // The tree member lists under way: their pages by group id, and the last page asked for.
    QMap<QString, MemberTreeListMap> m_treeMemberPages;
    QMap<QString, int> m_treePageNumbers;
};
