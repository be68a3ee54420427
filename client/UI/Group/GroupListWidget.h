// The group tab of the main window: one tree of the user's groups under two top nodes, "我的群"
// (the fixed and pre-assigned groups, id "10000MyGroup") and "我的企业群" (the enterprise tree
// groups of the portal, id "10000MyTreeGroup"). It keeps one chat window per group (the real
// group chat window), marks groups with their unread count, makes the rows of groups with waiting
// messages blink, offers the group actions in its context menu (messages, details, leaving,
// dissolving, handing over, the message setting, joining a tree group), loads the members of a
// tree group when its row is pressed or opened (from the portal page by page, or from the group
// service for a joined group) and follows the group manager's membership and group-change notices. Every row
// keeps what it shows in item roles (GroupTreeView.h); modal questions and tips go through the group windows'
// modal seam (GroupUiServices).
//
// GUI thread only.
#pragma once

#include "client/UI/Base/LookType.h"
#include "client/core/rcs/RMutex.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Message/CMessage.h"
#include "client/services/Portal/GroupTreeAnswers.h"

#include <QtCore/QMap>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QMenu;
class QTreeView;
class QAction;
class QStandardItem;
class QStandardItemModel;

namespace Ui {
class GroupListWidget;
}

namespace KOVXU {

class ASkEnterFGeoupDlg;
class ChoiceGroupMembers;
class ChoiceGroupTreeMembers;
class FGroupDetailsDlg;
class KovChatGroupDlg;

// The ids of the two top nodes.
extern const char kMyGroupNode[];
extern const char kMyTreeGroupNode[];

// Builds the enterprise branch under `top` from the portal's flat list: every group under its
// father (an empty father id hangs it under `top`), a group with sub-groups ("1") gets them, one
// without gets one placeholder row. The rows are found through an id index; a group already in
// the branch keeps its row, text and place and has its roles refreshed. The walk keeps no
// recursion and enters every group once, so cycles and repeats in the list end; groups in a
// cycle or under an unknown father are not shown. `index` maps the ids of the branch to rows
// (filled by the call; pass the same map again for a later list).
void BuildTreeBranch(QStandardItem* top, const QList<CTreeGroupItem>& groups,
                     QHash<QString, QStandardItem*>* index);

class GroupListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GroupListWidget(QWidget* parent = nullptr);
    ~GroupListWidget() override;

    QStandardItemModel* model() const { return mGroupModel; }
    QTreeView* treeView() const;
    QMenu* contextMenu() const { return mRightKeyMenu; }
    Ui::GroupListWidget* form() const { return ui; }

    // ---- Rows ----
    // A fixed group's row (under "我的群" only), or null.
    QStandardItem* FindGroupItem(const QString& groupId) const;
    // Depth-first search of item's subtree for role 33 == id.
    static QStandardItem* FindItemByID(QStandardItem* item, const QString& id);
    // The row of an id anywhere in the enterprise branch (the top node for its own id), or null.
    QStandardItem* FindTreeItem(const QString& groupId) const;
    // Removes a row from its parent; a top node stays.
    void RemoveGroupItem(QStandardItem* item);
    void removeTreeItem(QStandardItem* item) { RemoveGroupItem(item); }
    // The first direct child of `parent` with the id, or null.
    static QStandardItem* FindChildItemByID(QStandardItem* parent, const QString& id);
    // Removes every direct child of `parent` with the id.
    static void RemoveChildItemByID(QStandardItem* parent, const QString& id);
    // Removes every member row (kind "1") directly under a tree group's row.
    static void RemoveMemberItems(QStandardItem* row);

    // A group the user has just created (askAddMembers: offers to add members) or joined.
    void createAFGroup(const QString& groupId, bool askAddMembers);
    void createAFGroup(const CGroupDetail& detail, bool askAddMembers);

    // ---- Chat windows ----
    // The open chat window of a group, or null.
    KovChatGroupDlg* isCatDlgContains(const QString& groupId);
    // Opens the group's chat window, or raises the open one, wired to the tab.
    void currentCatDlgShow(const QString& groupId);
    // Opens the chat window of a group whose messages waited; the window fetches them.
    void onShowReceivedGroupMsg(const QString& groupId);
    // A waiting message of a group goes into its window (opened when none is).
    void onReceiveFGroupMsg(const CMessage& message);
    // The double click's opening: the window is made (or raised), the row's unread text cleared.
    void openGroupChatDlg(const QString& groupId);
    // Whether joining an enterprise tree group needs an application.
    bool isApplyNeeded(const QString& groupId);

    // ---- Unread counts and blinking ----
    void setGroupUnreadCount(const QString& groupId);
    void appendOneFlicker(const QString& groupId);
    void removeOneFlicker(const QString& groupId);
    QStringList flickerList() const { return mFlickerList; }
    // The blink phase all blinking rows show now.
    static int flickerPhase();

    // ---- Dissolve and leave questions (the chat windows and the menu ask them) ----
    // The texts of the tips and questions, made safe for rich text (names escaped, ids
    // percent-encoded in links).
    static QString DissolveQuestion(const QString& groupId, const QString& name);
    static QString GroupLinkText(const QString& groupId, const QString& name);
    // A friend's link; `listed`, when given, is the friend list's nickname, shown as nick(listed,id).
    static QString PersonLinkText(const QString& userId, const QString& nick,
                                  const QString& listed = QString());
    static QString BoldPerson(const QString& userId, const QString& nick);

public slots:
    void onGetGroupListResult(const QString& error);
    void onOrderSortFGroup();
    void onIconTipRequested(const QModelIndex& index, bool show);
    void onRemoveIteratorFGroupDetailsDlg(QObject* window);
    void onRemoveIteratorKovChatGroupDlgMap(QObject* window);
    void onRemoveSelectMemDlgMap(QObject* window);
    void onRemoveAskEnterGroupDlgMap(QObject* window);
    void onRemoveEnterGroupDlgMap(QObject* window) { onRemoveAskEnterGroupDlgMap(window); }

    void slot_NetworkStatus(int status);
    void slotFlicker();
    void onRecentGrpMsgAlreadyReaded(const QString& groupId, bool readed);

    // Context menu and actions.
    void onTreeViewCustomContextMenuRequested(const QPoint& pos);
    void onGroupGroupRightKeyMenu(QAction* action);
    void onGroupGroupMsgMenu(QAction* action);
    void onDoubleClickedViewItem(const QModelIndex& index);
    void onRequestDragOutFGrp(const QString& groupId);
    void onRequestDeleteFGroup(const QString& groupId);
    void onInviteFriendsEnterFGrp(const QString& groupId);
    void selectFriendAsFGroupMember(const QString& groupId, const QString& name);
    void onSelectFriensAsFGroupMember(const QMap<QString, QStringList>& chosen, const QString& groupId);

    // Details windows.
    void lookFGroupDetails(const QString& groupId, int page = 0, bool edit = false);
    void lookFGroupDetails(LOOK_TYPE lookType, const QString& groupId);
    void LookTreeGroupDetails(const QString& groupId, int page, bool edit);
    void showGroupDetails(const QString& groupId, int page, bool edit, bool placeBeside,
                          LOOK_TYPE lookType = LOOK_NORMAL);
    void showTreeGroupDetails(const QString& groupId, int page, bool edit, bool placeBeside);
    void showNewDetailsWindow(FGroupDetailsDlg* window, const QString& groupId, QWidget* beside);
    static void openDetailsPage(FGroupDetailsDlg* window, int page, bool edit);

    // The group manager's results and notices.
    void onDeleteAFGroupResult(const QString& error, const CGroupSummary& group);
    void onFGroupDeletedResult(const CGroupSummary& group, const QString& userId, const QString& reason);
    void onFGroupAdmReceiveAcceptEnterFGroup(const CGroupDetail& detail, const CGroupMemberDetail& member,
                                             const QString& how);
    void onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& detail, const CGroupMemberDetail& member,
                                             const QString& text);
    void onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& detail, const CGroupMemberDetail& member,
                                             const QString& text);
    void onSucceedUserQuitFGroup(const CGroupSummary& summary, const QString& error, const QString& groupId);
    void onSucceedMemberReceiveMemberChangeNick(const CGroupDetail& detail, const CGroupMemberDetail& member);
    void onOtherFGrpMemberReceiveXXXExitFGroup(const CGroupDetail& detail, const CGroupMemberDetail& member);
    void onMyDragedOutFromGroup(const QString& groupId, const QString& actorId, const QString& reason);
    void onSessionQuitGrp2GrpList(const QString& groupId);
    void onTransferNotice(const CGroupDetail& detail, const CGroupMemberDetail& owner);
    void onUploadGroupLogoFailed(const CGroupDetail& detail);
    void onUploadGroupMediaMessageFailed(const GroupMessageAdapter& message);
    void onReceiveFGroupUpdateInfo(const CGroupDetail& detail);
    void onSucceedReceiveAlterFGroupInfo(const QString& error, const CGroupDetail& detail);
    void ChangeGrpMsgUI(const CGroupDetail& detail);
    // A details window of this list submitted a message policy, or has a new logo for the group.
    void onDataChangeFGroupPolicy(const QString& groupId, GROUP_MESSAGE_POLICY policy);
    void updateFGroupListLogo(const CGroupDetail& detail);
    void lookupInvitorPricy(const QString& systemId, const QString& userId);

    // The enterprise branch.
    void onGetAllGroupTreeListResult(const struGetAllGroupTreeRes& result);
    void onGetJoinGroupListResult(const struJoinGroupTreeRes& result);
    void onEnterGroupTree(const QString& groupId);
    void onReceiveTreeGroupNotice(const CMessage& message);
    void onSendNoticeResult(const struSendGroupTreeNoticeRes& result);
    void onReceiveTreeGroupInfoLogo(const CTreeGroupItem& group);
    // A press on a tree group's row (leaf groups load their members) and an expansion (groups with
    // sub-groups load theirs).
    void onClickedChildViewItem(const QModelIndex& index);
    void onClickedFatherViewItem(const QModelIndex& index);
    // The members of a tree group: one page from the portal, all pages stored, or the member list
    // of a joined group from the group service.
    void onGetGroupTreePartMemberListResult(const MemberTreeListMap& members, const QString& groupId);
    void onGetAllMemberOK(const QString& groupId);
    void onSucceedGetTreeGroupMemberList(const QString& groupId, int errorCode, const QString& reason);
    // Inviting friends into a tree group through the tree member picker (an empty id: the group
    // last right-clicked).
    void onInviteFriendsEnterTreeGrp(const QString& groupId);
    void selectFriendAsTreeGroupMember(const QString& groupId, const QString& name);
    void onRemoveSelectTreeMemDlgMap(QObject* window);

signals:
    void sig_chatWithGMebmber(const QString& id);
    void signalLookSelfDetails();
    void signalShareToFriendGrpListWt(const QString& ref, const QString& origin);
    void signalShareToBroadcastGrpListWt(const QString& ref, const QString& origin);
    void signalGroupGetBlockedMsg(const QString& groupId, QList<CMessage>& messages);
    void signalOpenFriendDlg(const QString& id);
    void signalAddFriendDlg(const QString& id);
    void signal_onDoubleClickedGroupiewItem(const QString& groupId, KOVXU::KovChatGroupDlg* window);
    void sig_openFriendProInfo(const QString& systemId, const QString& userId);
    void sig_LookFriendInfo(const QString& id);
    void signal_GrpMsgReaded2RecectGrp(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initTreeView();
    QStandardItem* makeTopNode(const QString& text, const char* id, const char* sortKey);
    QStandardItem* topNode(const char* id) const;
    void fillGroupItem(QStandardItem* item, const CGroupSummary& summary);
    // A new chat window of the group, set up and wired, in the map; not shown.
    KovChatGroupDlg* createChatWindow(const QString& groupId);
    void closeChatWindow(const QString& groupId);
    // The row is gone: its item, the own member row in the enterprise branch.
    void dropGroup(const QString& groupId);
    void treeFollowUp(const QString& groupId);
    void fetchMembers(const QString& groupId);
    // Asks for a tree group's members from a press or an expansion of its row.
    void requestTreeMembers(const QModelIndex& index, const char* wantedHasSon);
    // The stored members of a tree group as (display text, user id, affiliation), in ascending
    // order of the text.
    QList<QStringList> sortedTreeMembers(const QString& groupId);
    // Puts the stored members of a tree group under its row: rows already there are updated.
    void fillTreeMembers(QStandardItem* row, const QString& groupId);
    // A new group list rebuilds the enterprise branch without member rows, and a member answer
    // that comes before the branch is back finds no row to fill: once the branch is back, the
    // groups whose members were asked for show their stored members again.
    void restoreTreeMembers();
    // Offers the group's members to pick the new owner, asks, and hands the group over.
    void transferGroup(const QString& groupId);
    bool refuseOffline(const char* tip);
    int showTip(const QString& text, int iconType, bool linked, LOOK_TYPE lookType = LOOK_NORMAL,
                bool agreeButtons = false, bool cancelHidden = true);

    Ui::GroupListWidget* ui;
    QStandardItemModel* mGroupModel = nullptr;
    QPersistentModelIndex mCurrentIndex;
    QMenu* mRightKeyMenu = nullptr;
    QMenu* mGroupMsgMenu = nullptr;
    QMap<QString, KovChatGroupDlg*> mKovChatGroupDlgMap;
    QMap<QString, FGroupDetailsDlg*> mFGroupDetailsDlgMap;
    QMap<QString, ChoiceGroupMembers*> mSelectMemDlgMap;
    QMap<QString, ASkEnterFGeoupDlg*> mAskEnterGroupDlgMap;
    QMap<QString, ChoiceGroupTreeMembers*> mSelectTreeMemDlgMap;
    QString mSelectTreeMemGroupId;
    Rcs::RMutex mChatDlgMapMutex;
    QString mSelectMemGroupId;
    int mNetStatus = 0;
    QStringList mFlickerList;
    QString mSelectGroupId;
    bool mTreeItemClicked = false;
    bool mTreeEnterAllowed = true;
    QHash<QString, QStandardItem*> mTreeIndex;
    QSet<QString> mTreeMembersAsked;  // tree groups whose members were asked for
};

}  // namespace KOVXU
