/*
 * Drives one tree with two top nodes: the user's own groups, and the enterprise groups with their
 * members. Signals of CGroupMgr arrive in slots that find a row by id and rewrite, re-sort or
 * remove it; menu choices and double clicks go the other way, as requests to the group logic or as
 * windows. Chat, details, picker and application windows are kept in maps by group id, so asking
 * twice raises the open one. Rows carry their data in item roles, and the node kind role decides
 * how the other roles are read.
 */
#include "client/UI/Group/GroupListWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/ChoiceGroupTreeMembers.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/FGrpTipsWidget.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/KeptWindows.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Group/ListBlink.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Group/ui_GroupListWidget.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGpNotes.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace KOVXU {

// Ids of the two top nodes, held in the same role as group ids. Lookups compare that role, so
// neither value may equal the id of a real group.
const char kMyGroupNode[] = "10000MyGroup";
const char kMyTreeGroupNode[] = "10000MyTreeGroup";

namespace {

const char kTreeGroupPicture[] = "../Resources/Skins_1/Icon/GroupTreeNormal.png";
const char kTreeMemberPicture[] = "../Resources/Skins_1/Icon/GroupMemberNormal.png";
// Id of the empty child that gives an enterprise group without subgroups something to expand. The
// row carries kind "2" like a real group, so code that opens such rows has to test for this id
// first.
const char kPlaceholderId[] = "10000test";
const char kPolicyIcon[] = "../Resources/Skins_1/Icon/Message_status_2.png";
const char kPublicSign[] = "../Resources/Skins_1/Background/PGroup_Default_Sign.png";
// Role on enterprise rows that gates member requests: requestTreeMembers writes "0" before it
// asks, the answers write "1", and a row standing at "0" is not asked again.
constexpr int kTreeMemberState = 45;

// The blink phase and direction, shared by the process (there is one tab).
int g_flickerPhase = 0;
bool g_flickerBack = false;

// A free function has no tr() of its own, so the context is spelled out. It has to match the class
// name under which the texts are translated.
QString TabTr(const char* text)
{
    return QCoreApplication::translate("GroupListWidget", text);
}

QString Background(const char* file)
{
    return GetClientPath(kPathSkinBackground) + QString::fromLatin1(file);
}

bool Preassigned(int type)
{
    return type == GroupType_Preassigned || type == GroupType_PreassignedTree;
}

// Kept as text in kRoleGroupKind, from which updateFGroupListLogo works the type out again. "0"
// stands for every type that is not pre-assigned, so only "1" and "2" lead back to one exact type.
QString GroupKind(int type)
{
    if (type == GroupType_Preassigned)
        return QStringLiteral("1");
    if (type == GroupType_PreassignedTree)
        return QStringLiteral("2");
    return QStringLiteral("0");
}

// Builds the text the tab sorts by: a leading "0" for groups the user owns or administers, "1" for
// the rest, then the lower-case pinyin. A managed group with pinyin "wo" gets "0wo" and stands
// before an ordinary one with "an", which gets "1an".
QString SortKey(const QString& shown, int affiliation)
{
    const QString pinyin = QString::fromLatin1(ToPinyin(GbkText::ToByteArray(shown), false)).toLower();
    const bool manages = affiliation == Affiliation_Owner || affiliation == Affiliation_Admin;
    return (manages ? QStringLiteral("0") : QStringLiteral("1")) + pinyin;
}

// The picture a group's row or window shows: the logo (with the public-group sign for
// pre-assigned groups), else the kind's default.
QString GroupPicturePath(const QString& logo, const QString& groupId, int type, bool sign = true)
{
    const QString fallback =
        Background(Preassigned(type) ? "PGroup_DefaultHead_0.png" : "FGroup_DefaultHead_0.png");
    // A path whose file has gone counts like no path at all, so a stale logo path ends at the
    // default picture.
    if (logo.isEmpty() || !QFileInfo::exists(logo))
        return fallback;
    if (sign && Preassigned(type)) {
        // The signed picture is a file of its own, and its path is what the row keeps. An empty
        // path from here falls back to the default as well.
        const QString signedPicture = MakePublicGroupHeadPic(logo, groupId);
        return signedPicture.isEmpty() ? fallback : signedPicture;
    }
    return logo;
}

// The caller works out isDefault from the logo, because path alone does not tell a default picture
// from a logo. The two cases go through different loaders.
QIcon GroupIcon(const QString& path, int type, bool isDefault, bool sign = true)
{
    QPixmap picture;
    if (isDefault)
        picture = GetFriendHeadPixmap(path);
    else
        LoadHeadPixmap(path, picture, sign && Preassigned(type) ? 2 : 1);
    // Scaling keeps the proportions inside 38 by 38, so a picture of 76 by 38 becomes 38 by 19. A
    // null picture is left out, as there is nothing to scale.
    if (!picture.isNull())
        picture = picture.scaled(38, 38, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(picture);
}

// The part of an id before its first dot, which isApplyNeeded takes as the organisation:
// "1001.2.3" and "1001.7" both give "1001". An id without a dot is its own key.
QString OrgKey(const QString& groupId)
{
    return groupId.section(QLatin1Char('.'), 0, 0);
}

// Enterprise rows use the shared roles for other data than ordinary group rows: the unread role
// holds the owner id, the picture path role the organisation name, mark and badge the relation id,
// and the policy role whether the group has subgroups. requestTreeMembers and the join actions
// read them back, so code that writes these roles must look at the node kind first.
void SetTreeRoles(QStandardItem* row, const CTreeGroupItem& g)
{
    row->setData(QStringLiteral("2"), kRoleNodeKind);
    row->setData(QIcon(CachedPicture(QString::fromLatin1(kTreeGroupPicture))), Qt::DecorationRole);
    row->setData(g.groupid, kRoleGroupId);
    row->setData(g.ownerid, kRoleUnread);
    row->setData(g.orgname, kRolePicturePath);
    row->setData(g.grouprelationid, kRoleMark);
    row->setData(g.ifhasson, kRolePolicy);
    row->setData(g.grouprelationid, kRoleBadge);
    // A new tree result puts the state back to "1", so a row still waiting for its members can be
    // asked again afterwards.
    row->setData(QStringLiteral("1"), kTreeMemberState);
}

// Asked before a placeholder is added, so that a tree result arriving again does not give the same
// row a second one.
bool HasPlaceholder(QStandardItem* row)
{
    for (int i = 0; i < row->rowCount(); ++i)
        if (row->child(i) && row->child(i)->data(kRoleGroupId).toString() == QLatin1String(kPlaceholderId))
            return true;
    return false;
}

}  // namespace

// Turns a flat list with father ids into rows under top. Records with an empty father id are the
// roots; a record whose father is not in the list, or is not marked as having children, is not
// reached and gets no new row. The index maps group ids to rows and lives on between calls, which
// lets a known group be updated instead of added twice.
void BuildTreeBranch(QStandardItem* top, const QList<CTreeGroupItem>& groups,
                     QHash<QString, QStandardItem*>* index)
{
    if (!top || !index)
        return;
    // The children of each father id, in list order.
    QHash<QString, QVector<int>> childrenOf;
    childrenOf.reserve(groups.size());
    // Positions are stored, not records. With A at 0 (no father) and B and C at 1 and 2 (father
    // A), the empty key holds [0] and the key A holds [1, 2].
    for (int i = 0; i < groups.size(); ++i)
        childrenOf[groups[i].fatherid].append(i);
    // Rows kept from an earlier list stay where they are; forget rows that are gone.
    for (auto it = index->begin(); it != index->end();) {
        if (!it.value() || !it.value()->model())
            it = index->erase(it);
        else
            ++it;
    }
    QSet<QString> entered;
    // Depth first in list order, as the father-to-children walk would append the rows.
    struct Step
    {
        QStandardItem* parent;
        // Points into childrenOf, which therefore must not be changed while the walk runs.
        const QVector<int>* records;
        int next;
    };
    QVector<Step> stack;
    // The empty key collects the roots. Without a root there is nothing to walk, though the index
    // has been pruned by then.
    const auto roots = childrenOf.constFind(QString());
    if (roots == childrenOf.constEnd())
        return;
    stack.append({top, &roots.value(), 0});
    while (!stack.isEmpty()) {
        // This reference points into the stack and may dangle once append makes it grow. That is
        // why next is advanced and the parent copied out before a child step is pushed below.
        Step& step = stack.last();
        if (step.next >= step.records->size()) {
            stack.removeLast();
            continue;
        }
        const CTreeGroupItem& g = groups[step.records->at(step.next++)];
        QStandardItem* parent = step.parent;
        QStandardItem* row = index->value(g.groupid);
        if (!row) {
            row = new QStandardItem(g.groupname);
            SetTreeRoles(row, g);
            parent->appendRow(row);
            index->insert(g.groupid, row);
        } else {
            // A kept row gets fresh roles, while its text is not written again.
            SetTreeRoles(row, g);
        }
        if (g.ifhasson == QLatin1String("1")) {
            // A group is entered once: a repeat or a cycle back to it ends here.
            if (entered.contains(g.groupid))
                continue;
            entered.insert(g.groupid);
            const auto kids = childrenOf.constFind(g.groupid);
            if (kids != childrenOf.constEnd())
                stack.append({row, &kids.value(), 0});
        } else if (!HasPlaceholder(row)) {
            auto* placeholder = new QStandardItem(QString());
            placeholder->setData(QStringLiteral("2"), kRoleNodeKind);
            placeholder->setData(QString::fromLatin1(kPlaceholderId), kRoleGroupId);
            placeholder->setData(QIcon(CachedPicture(QString::fromLatin1(kTreeGroupPicture))),
                                 Qt::DecorationRole);
            row->appendRow(placeholder);
        }
    }
}

GroupListWidget::GroupListWidget(QWidget* parent) : QWidget(parent), ui(new Ui::GroupListWidget)
{
    ui->setupUi(this);
    // The tree is set up before the connections because the slots below work on mGroupModel and
    // the menus.
    initTreeView();
    // Registration by name lets Qt copy these types into queued connections; without it a signal
    // crossing threads could not deliver them.
    qRegisterMetaType<CGroupSummary>("CGroupSummary");
    qRegisterMetaType<CGroupDetail>("CGroupDetail");
    qRegisterMetaType<CGroupMemberDetail>("CGroupMemberDetail");
    qRegisterMetaType<GroupMessageAdapter>("GroupMessageAdapter");
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    connect(mgr, &CGroupMgr::Response_GetGroupList, this, &GroupListWidget::onGetGroupListResult);
    connect(mgr, &CGroupMgr::Signal_GetAllGroupTree, this, &GroupListWidget::onGetAllGroupTreeListResult);
    connect(mgr, &CGroupMgr::Signal_JoinToGroupRst, this, &GroupListWidget::onGetJoinGroupListResult);
    connect(mgr, &CGroupMgr::Response_DeleteGroup, this, &GroupListWidget::onDeleteAFGroupResult);
    connect(mgr, &CGroupMgr::Signal_Deled_Group, this, &GroupListWidget::onFGroupDeletedResult);
    connect(mgr, &CGroupMgr::Signal_New_Member, this, &GroupListWidget::onFGroupAdmReceiveAcceptEnterFGroup);
    connect(mgr, &CGroupMgr::Response_QuitGroup, this, &GroupListWidget::onSucceedUserQuitFGroup);
    connect(mgr, &CGroupMgr::Signal_Nick_Change, this,
            &GroupListWidget::onSucceedMemberReceiveMemberChangeNick);
    connect(mgr, &CGroupMgr::Signal_Member_Quit, this,
            &GroupListWidget::onOtherFGrpMemberReceiveXXXExitFGroup);
    connect(mgr, &CGroupMgr::Signal_Owner_Change, this, &GroupListWidget::onTransferNotice);
    connect(mgr, &CGroupMgr::Signal_MemberKicked, this, &GroupListWidget::onMyDragedOutFromGroup);
    connect(mgr, &CGroupMgr::SignalUploadGroupLogoFailed, this, &GroupListWidget::onUploadGroupLogoFailed);
    connect(mgr, &CGroupMgr::SignalUploadGroupMediaMessageFailed, this,
            &GroupListWidget::onUploadGroupMediaMessageFailed);
    connect(mgr, &CGroupMgr::Response_SubmitGroupConfig, this,
            &GroupListWidget::onSucceedReceiveAlterFGroupInfo);
    connect(mgr, &CGroupMgr::Signal_GroupConfigUpdate, this, &GroupListWidget::onReceiveFGroupUpdateInfo);
    connect(mgr, &CGroupMgr::Signal_MsgPolicyChange, this, &GroupListWidget::ChangeGrpMsgUI);
    connect(mgr, &CGroupMgr::Signal_SendNotice, this, &GroupListWidget::onSendNoticeResult);
    connect(mgr, &CGroupMgr::Signal_GroupTreeLogo, this, &GroupListWidget::onReceiveTreeGroupInfoLogo);
    connect(mgr, &CGroupMgr::Signal_GetPartGroupTreeMember, this,
            &GroupListWidget::onGetGroupTreePartMemberListResult);
    connect(mgr, &CGroupMgr::Signal_GetOK, this, &GroupListWidget::onGetAllMemberOK);
    connect(mgr, &CGroupMgr::Response_GetGroupMember, this,
            &GroupListWidget::onSucceedGetTreeGroupMemberList);
}

GroupListWidget::~GroupListWidget()
{
    // Frees just the form's struct. The widgets it points to are children of this widget, and Qt
    // deletes them with it.
    delete ui;
}

QTreeView* GroupListWidget::treeView() const
{
    return ui->treeView;
}

// Called once from the constructor. It sets up the model, the view's signals and both menus, which
// other methods then use without creating them on demand.
void GroupListWidget::initTreeView()
{
    mGroupModel = new QStandardItemModel(this);
    mGroupModel->clear();
    ui->treeView->setModel(mGroupModel);
    // Sorting goes by the key role instead of the shown text, which is how managed groups and the
    // two top nodes get their places.
    mGroupModel->setSortRole(kRoleSortKey);
    connect(ui->treeView, &QWidget::customContextMenuRequested, this,
            &GroupListWidget::onTreeViewCustomContextMenuRequested);
    connect(ui->treeView, &QAbstractItemView::doubleClicked, this, &GroupListWidget::onDoubleClickedViewItem);
    connect(ui->treeView, &GroupTreeView::buttonClicked, this, &GroupListWidget::onClickedChildViewItem);
    connect(ui->treeView, &QTreeView::expanded, this, &GroupListWidget::onClickedFatherViewItem);
    // The hover card of a group picture.
    connect(ui->treeView, &GroupTreeView::iconTipRequested, this, &GroupListWidget::onIconTipRequested);
    // These entries are a starting state. onTreeViewCustomContextMenuRequested clears the menu and
    // fills it again for the kind of row that was hit.
    mRightKeyMenu = new QMenu(this);
    mRightKeyMenu->addAction(ui->actionSendGGMsg);
    mRightKeyMenu->addAction(ui->actionMemberManager);
    mRightKeyMenu->addAction(ui->actionLookGGDetails);
    mRightKeyMenu->addAction(ui->actionDeleteGroupGroup);
    mRightKeyMenu->addAction(ui->actionDropOutGG);
    // Qt also emits triggered on the parent menu for an entry of a submenu. A policy entry thus
    // reaches onGroupGroupRightKeyMenu too, where it matches no branch.
    connect(mRightKeyMenu, &QMenu::triggered, this, &GroupListWidget::onGroupGroupRightKeyMenu);
    mGroupMsgMenu = new QMenu(TabTr("群消息设置"), this);
    for (QAction* a :
         {ui->action_open, ui->action_recvAndTi, ui->action_recvNoTi, ui->action_noTiBut, ui->action_NoRecv})
        mGroupMsgMenu->addAction(a);
    connect(mGroupMsgMenu, &QMenu::triggered, this, &GroupListWidget::onGroupGroupMsgMenu);
    mRightKeyMenu->insertMenu(ui->actionLookGGDetails, mGroupMsgMenu);
    // mTreeItemClicked remembers that a member fetch began with the user opening an enterprise
    // row; mTreeEnterAllowed is the gate of onEnterGroupTree.
    mTreeItemClicked = false;
    mTreeEnterAllowed = true;
    // The rows paint their own lit fill (GroupTreeView.h); the indentation left of a selected row
    // is not painted selected beside it, or the chosen row would stay marked there while the
    // pointer lights another.
    ui->treeView->setStyleSheet(QStringLiteral(
        "QTreeView{show-decoration-selected:0;}"
        "QTreeView::branch:has-children:!has-siblings:closed,QTreeView::branch:closed:has-children:has-"
        "siblings"
        "{border-image: none;image: url(../Resources/Skins_1/Icon/treegroupjia.png);}"
        "QTreeView::branch:open:has-children:!has-siblings,QTreeView::branch:open:has-children:has-siblings"
        "{border-image: none;image: url(../Resources/Skins_1/Icon/treegroupjian.png);}"
        "QTreeView::branch{image:none;}"));
}

// ---- Rows ----

QStandardItem* GroupListWidget::makeTopNode(const QString& text, const char* id, const char* sortKey)
{
    // Kind "3" marks a heading, for which the context menu does not open. The sort keys "0" and
    // "1" given by the caller fix the order of the two nodes.
    auto* node = new QStandardItem(text);
    node->setData(QString::fromLatin1(id), kRoleGroupId);
    node->setData(QStringLiteral("3"), kRoleNodeKind);
    node->setData(QString::fromLatin1(sortKey), kRoleSortKey);
    return node;
}

// Gives null until onGetGroupListResult has built the nodes, so a caller has to test the result
// before adding rows.
QStandardItem* GroupListWidget::topNode(const char* id) const
{
    if (!mGroupModel)
        return nullptr;
    QStandardItem* found = nullptr;
    for (int i = 0; i < mGroupModel->rowCount(); ++i) {
        QStandardItem* row = mGroupModel->item(i);
        if (row && row->data(kRoleGroupId).toString() == QLatin1String(id))
            found = row;  // the last when there are several
    }
    return found;
}

// Searches the first top row and nothing after it, so enterprise rows are not found here;
// FindTreeItem looks those up. This relies on the node of the user's own groups standing first,
// which its sort key "0" ensures.
QStandardItem* GroupListWidget::FindGroupItem(const QString& groupId) const
{
    if (!mGroupModel)
        return nullptr;
    for (int i = 0; i < mGroupModel->rowCount(); ++i)
        if (QStandardItem* row = mGroupModel->item(i))
            return FindItemByID(row, groupId);
    return nullptr;
}

// Compares the start item too, then walks down in display order, a row before its children. The
// first match wins when an id occurs more than once in the branch.
QStandardItem* GroupListWidget::FindItemByID(QStandardItem* item, const QString& id)
{
    if (!item)
        return nullptr;
    // Iterative, so a deep branch costs no stack.
    QVector<QStandardItem*> todo{item};
    while (!todo.isEmpty()) {
        QStandardItem* at = todo.takeLast();
        if (at->data(kRoleGroupId).toString() == id)
            return at;
        // Pushed from last to first, so takeLast gives the topmost child next and the order
        // matches what the tree shows.
        for (int i = at->rowCount() - 1; i >= 0; --i)
            if (QStandardItem* child = at->child(i))
                todo.append(child);
    }
    return nullptr;
}

// The counterpart of FindGroupItem for the enterprise node. Member rows keep their user id in the
// same role, so an id is compared with members as well as groups.
QStandardItem* GroupListWidget::FindTreeItem(const QString& groupId) const
{
    if (!mGroupModel)
        return nullptr;
    for (int i = 0; i < mGroupModel->rowCount(); ++i) {
        QStandardItem* row = mGroupModel->item(i);
        if (row && row->data(kRoleGroupId).toString() == QLatin1String(kMyTreeGroupNode))
            return FindItemByID(row, groupId);
    }
    return nullptr;
}

// A top node has no parent item and is therefore left alone. Removing a row deletes the item and
// its children, so the pointer must not be used afterwards.
void GroupListWidget::RemoveGroupItem(QStandardItem* item)
{
    if (item && item->parent())
        item->parent()->removeRow(item->row());
}

// Looks at direct children only. A user can be a member of several groups in the branch, and a
// deep search from a group could end at the row inside a subgroup.
QStandardItem* GroupListWidget::FindChildItemByID(QStandardItem* parent, const QString& id)
{
    for (int i = 0; parent && i < parent->rowCount(); ++i)
        if (QStandardItem* child = parent->child(i))
            if (child->data(kRoleGroupId).toString() == id)
                return child;
    return nullptr;
}

// Runs from the bottom up because removeRow shifts the rows below it; going down would skip the
// row after a removed one. Duplicates of the id go as well, and a null parent gives an empty loop.
void GroupListWidget::RemoveChildItemByID(QStandardItem* parent, const QString& id)
{
    for (int i = parent ? parent->rowCount() - 1 : -1; i >= 0; --i)
        if (parent->child(i) && parent->child(i)->data(kRoleGroupId).toString() == id)
            parent->removeRow(i);
}

// Kind "1" rows are members. Subgroups and the placeholder have kind "2" and stay, so the group's
// own branch survives a refresh of its members.
void GroupListWidget::RemoveMemberItems(QStandardItem* row)
{
    for (int i = row ? row->rowCount() - 1 : -1; i >= 0; --i)
        if (row->child(i) && row->child(i)->data(kRoleNodeKind).toString() == QLatin1String("1"))
            row->removeRow(i);
}

// Writes an ordinary group row from a summary, both for a new row and for an update. The id in s
// must not be empty, since later lookups find the row by it, and a changed name or role changes
// the sort key, so the caller has to sort afterwards.
void GroupListWidget::fillGroupItem(QStandardItem* item, const CGroupSummary& s)
{
    const QString shown = s.m_strGroupName.isEmpty() ? s.m_strGroupID : s.m_strGroupName;
    item->setText(shown);
    item->setData(GroupKind(s.m_nGroupType), kRoleGroupKind);
    const QString path = GroupPicturePath(s.m_strLogoPath, s.m_strGroupID, s.m_nGroupType);
    const bool isDefault = s.m_strLogoPath.isEmpty() || !QFileInfo::exists(s.m_strLogoPath);
    item->setData(GroupIcon(path, s.m_nGroupType, isDefault), Qt::DecorationRole);
    item->setData(path, kRolePicturePath);
    if (Preassigned(s.m_nGroupType))
        item->setData(QString::fromLatin1(kPublicSign), kRoleSign);
    item->setData(s.m_strMemberType, kRoleMemberType);
    item->setData(s.m_strGroupID, kRoleGroupId);
    item->setData(SortKey(shown, s.m_nAffiliation), kRoleSortKey);
    if (s.m_nAffiliation == Affiliation_Owner || s.m_nAffiliation == Affiliation_Admin)
        item->setData(Background("FGroup_Owner.png"), kRoleMark);
    int policy = CGroupMgr::GetInstance()->GetGroupMsgPolicy(s.m_strGroupID);
    // A policy of 0 is shown as 2, the same default that createAFGroup gives a new row and the
    // context menu checks.
    if (policy == 0)
        policy = 2;
    item->setData(policy, kRolePolicy);
    if (policy >= 3 && policy <= 6)
        item->setData(QString::fromLatin1(kPolicyIcon), kRoleBadge);
    item->setData(QStringLiteral("0"), kRoleNodeKind);
}

// Success is a null error string, not merely an empty one: an empty but non-null string counts as
// a failure here. On failure the present tree stays as it is; on success it is rebuilt from the
// groups the manager holds.
void GroupListWidget::onGetGroupListResult(const QString& error)
{
    if (!error.isNull()) {
        RCS_LOG(1, "KOVXU::GroupListWidget::onGetGroupListResult", "get group list failed!");
        return;
    }
    mGroupModel->clear();
    // clear() has deleted the rows that this index points to, so it has to be emptied in the same
    // step, before the next tree result reads it.
    mTreeIndex.clear();
    QStandardItem* mine = makeTopNode(TabTr("我的群"), kMyGroupNode, "0");
    mGroupModel->appendRow(mine);
    mGroupModel->appendRow(makeTopNode(TabTr("我的企业群"), kMyTreeGroupNode, "1"));
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    for (const QString& id : mgr->GetAllGroupIDs()) {
        const CGroupSummary s = mgr->GetGroupSummary(id);
        if (s.m_nGroupType == GroupType_ChatBar)
            continue;
        auto* item = new QStandardItem;
        // The row needs an id to be found again, so a summary without one takes the id it was
        // asked under.
        CGroupSummary copy = s;
        if (copy.m_strGroupID.isEmpty())
            copy.m_strGroupID = id;
        fillGroupItem(item, copy);
        mine->appendRow(item);
    }
    ui->treeView->expand(mine->index());
    onOrderSortFGroup();
    // Set when the user applied to join a group. It is kept until a list contains that group, then
    // the row is selected and the wish forgotten, so later refreshes leave the selection alone.
    if (!mSelectGroupId.isEmpty()) {
        if (QStandardItem* item = FindGroupItem(mSelectGroupId)) {
            ui->treeView->setCurrentIndex(item->index());
            mSelectGroupId.clear();
        }
    }
}

// QStandardItemModel sorts recursively, so this orders the top nodes as well as the rows below
// them.
void GroupListWidget::onOrderSortFGroup()
{
    if (mGroupModel)
        mGroupModel->sort(0, Qt::AscendingOrder);
}

// Fills in the stored name and leaves the work to the other overload, which falls back to the id
// when the name is empty.
void GroupListWidget::createAFGroup(const QString& groupId, bool askAddMembers)
{
    CGroupDetail detail;
    detail.m_strGroupID = groupId;
    detail.m_strGroupName = CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_strGroupName;
    createAFGroup(detail, askAddMembers);
}

// Adds a row for a group that is not listed yet, starting with the default picture and policy 2,
// whatever logo the detail names. With askAddMembers set it then runs a notice and, if that is
// accepted, opens the member picker.
void GroupListWidget::createAFGroup(const CGroupDetail& detail, bool askAddMembers)
{
    const QString groupId = detail.m_strGroupID;
    if (groupId.isEmpty() || FindGroupItem(groupId))
        return;  // a group already listed keeps its one row
    const CGroupSummary s = CGroupMgr::GetInstance()->GetGroupSummary(groupId);
    const QString shown = detail.m_strGroupName.isEmpty() ? groupId : detail.m_strGroupName;
    auto* item = new QStandardItem(shown);
    const QString path = Background("FGroup_DefaultHead_0.png");
    item->setData(GroupIcon(path, GroupType_Open, true), Qt::DecorationRole);
    item->setData(path, kRolePicturePath);
    item->setData(groupId, kRoleGroupId);
    item->setData(SortKey(shown, s.m_nAffiliation), kRoleSortKey);
    if (s.m_nAffiliation == Affiliation_Owner || s.m_nAffiliation == Affiliation_Admin)
        item->setData(Background("FGroup_Owner.png"), kRoleMark);
    item->setData(GroupKind(s.m_nGroupType), kRoleGroupKind);
    // An enterprise group listed among the user's own gets kind "2" here, so menu and double click
    // treat it like a row of the enterprise branch.
    item->setData(s.m_nGroupType == GroupType_PreassignedTree ? QStringLiteral("2") : QStringLiteral("0"),
                  kRoleNodeKind);
    item->setData(2, kRolePolicy);
    QStandardItem* mine = topNode(kMyGroupNode);
    // Before the first list there is no node to hold the row. No model owns the item yet, so it
    // has to be deleted by hand.
    if (!mine) {
        delete item;
        return;
    }
    mine->appendRow(item);
    onOrderSortFGroup();
    if (askAddMembers) {
        auto* notice = new CreateFGrpNoticeDlg(this);
        notice->setSuccess(true);
        notice->setNoticeText(TabTr("您已成功创建群") + GroupLinkText(groupId, shown) +
                              TabTr("。是否现在添加成员？"));
        // The id arrives from a link, where GroupLinkText had percent-encoded it, and is decoded
        // before it is used as a key.
        connect(notice, &CreateFGrpNoticeDlg::lookupGrpDetails, this,
                [this](const QString& id) { lookFGroupDetails(QUrl::fromPercentEncoding(id.toUtf8())); });
        // Exec blocks until the notice is answered. The answer is copied and the notice deleted
        // before the picker opens.
        const int accepted = GroupUiServices::Get().Exec(notice);
        delete notice;
        if (accepted == QDialog::Accepted)
            selectFriendAsFGroupMember(groupId, shown);
    }
}

void GroupListWidget::onIconTipRequested(const QModelIndex& index, bool show)
{
    // One card serves all rows, so it is filled anew for the row under the pointer each time it is
    // shown.
    FGrpTipsWidget* card = FGrpTipsWidget::instance();
    if (!show) {
        card->hide();
        return;
    }
    const QString id = index.data(kRoleGroupId).toString();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString title = name.isEmpty() ? id : QStringLiteral("%1(%2)").arg(IsolatePeerText(name), id);
    // The card goes to the left of the widget under the pointer, or to its right when that would
    // leave the screen. With a width of 200 and a left edge at 100, x is -100, below 5, and
    // becomes 300. If no widget is found, the card keeps its last place.
    if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
        const int w = card->width();
        int x = mapToGlobal(QPoint(under->x() - w, 0)).x();
        if (x < 5)
            x += 2 * w;
        card->move(x, QCursor::pos().y());
    }
    const CGroupDetail detail = CGroup(id).GetDetail();
    card->setHeadPic(index.data(kRolePicturePath).toString());
    card->setName(title);
    card->setGroupInfo(detail.m_strBulletin);
    card->setGroupLabel(QString(detail.m_strGroupLabel).replace(QLatin1Char(','), QLatin1Char(';')));
    card->show();
}

// When destroyed is emitted, the window part of the object is already gone and can no longer be
// asked for its group id, so the slot passes on the bare pointer.
void GroupListWidget::onRemoveIteratorKovChatGroupDlgMap(QObject* window)
{
    RMutexGuard guard(&mChatDlgMapMutex);
    ForgetKeptWindow(mKovChatGroupDlgMap, window);
}

void GroupListWidget::onRemoveIteratorFGroupDetailsDlg(QObject* window)
{
    ForgetKeptWindow(mFGroupDetailsDlgMap, window);
}

void GroupListWidget::onRemoveSelectMemDlgMap(QObject* window)
{
    ForgetKeptWindow(mSelectMemDlgMap, window);
}

void GroupListWidget::onRemoveAskEnterGroupDlgMap(QObject* window)
{
    ForgetKeptWindow(mAskEnterGroupDlgMap, window);
}

// ---- Chat windows ----

KovChatGroupDlg* GroupListWidget::isCatDlgContains(const QString& groupId)
{
    // The guard covers the lookup. Null means that no chat window is open for the group, and the
    // callers then make one.
    RMutexGuard guard(&mChatDlgMapMutex);
    return mKovChatGroupDlgMap.value(groupId, nullptr);
}

KovChatGroupDlg* GroupListWidget::createChatWindow(const QString& groupId)
{
    // Makes and wires the window but does not show it; that is up to the caller. Callers look in
    // the map first, because insert would replace the entry of a window that is still open.
    CGroup group(groupId);
    const CGroupDetail detail = group.GetDetail();
    auto* window = new KovChatGroupDlg(nullptr);
    {
        // The lock is held for the insertion alone, so the set-up calls below run without it.
        RMutexGuard guard(&mChatDlgMapMutex);
        mKovChatGroupDlgMap.insert(groupId, window);
    }
    // Takes the window out of the map when it is deleted. Without this, isCatDlgContains would go
    // on handing out a dead pointer.
    connect(window, &QObject::destroyed, this, &GroupListWidget::onRemoveIteratorKovChatGroupDlgMap);
    window->setChatIdAndType(groupId, 1);
    window->setChatID(groupId);
    if (detail.m_nAffiliation == Affiliation_Owner)
        window->showAddMemberButton(false);
    const QString picture = GroupPicturePath(detail.m_strLogoPath, groupId, detail.m_nGroupType);
    // Both pre-assigned types get the notice area, filled with the last stored notice if it has
    // text.
    if (Preassigned(detail.m_nGroupType)) {
        window->setIsPreassignGroup(true);
        GroupMsgRecord note;
        DBGpNotes::GetLastNote(QString(), groupId, note);
        window->setHasNotice(!note.msgContent.isEmpty());
        if (!note.msgContent.isEmpty())
            window->showGroupNotice(note.msgContent);
    } else {
        window->setPreassignMode(false);
    }
    window->setFGroupID(groupId);
    const QString name = group.GetGroupName();
    window->setChatInfo({groupId, name.isEmpty() ? groupId : name, picture, detail.m_strGroupDesc});
    window->updateMsgPolicyIcon(detail);
    // Every signal is wired once, when the window is made, so raising it again adds nothing.
    connect(window, &KovChatGroupDlg::signalGroupGetBlockedMsg, this,
            &GroupListWidget::signalGroupGetBlockedMsg);
    connect(window, &KovChatGroupDlg::signalLookFGrpDetails, this,
            [this](const QString& id, int page, bool edit) { showGroupDetails(id, page, edit, false); });
    connect(window, &KovChatGroupDlg::signalAddMemberFromDlg, this,
            &GroupListWidget::selectFriendAsFGroupMember);
    connect(window, &KovChatGroupDlg::signalAdmDeleteFGrpFromDlg, this,
            &GroupListWidget::onRequestDeleteFGroup);
    connect(window, &KovChatGroupDlg::signalMemberDrogOutFGrpFromDlg, this,
            &GroupListWidget::onRequestDragOutFGrp);
    connect(window, &KovChatGroupDlg::sig_openFriendProInfo, this, &GroupListWidget::sig_openFriendProInfo);
    connect(window, &KovChatGroupDlg::sig_chatWithGMebmber, this, &GroupListWidget::sig_chatWithGMebmber);
    connect(window, &KovChatGroupDlg::signalLookSelfDetails, this, &GroupListWidget::signalLookSelfDetails);
    connect(window, &KovChatGroupDlg::signalShareFriendGrpChatDlg, this,
            &GroupListWidget::signalShareToFriendGrpListWt);
    connect(window, &KovChatGroupDlg::signalShareBroadcastGrpChatDlg, this,
            &GroupListWidget::signalShareToBroadcastGrpListWt);
    // The window is the receiver, so Qt drops this connection together with it.
    connect(CGroupMgr::GetInstance(), &CGroupMgr::Response_GetGroupMember, window,
            &KovChatGroupDlg::slotRefreshfromDisplayName);
    RCS_LOG(2, "KOVXU::GroupListWidget", "inster the new group into mKovChatGroupDlgMap,groupID:%s",
            groupId.toUtf8().constData());
    return window;
}

// An open window is raised and the row's unread text emptied, while a new window is just made and
// shown.
void GroupListWidget::currentCatDlgShow(const QString& groupId)
{
    if (KovChatGroupDlg* open = isCatDlgContains(groupId)) {
        RaiseKeptWindow(open);
        if (QStandardItem* item = FindGroupItem(groupId))
            item->setData(QString(), kRoleUnread);
        return;
    }
    createChatWindow(groupId)->show();
}

// The window is made first, so currentCatDlgShow finds it in the map and takes the branch that
// raises it and clears the unread text. Chat bar groups are left out, as they are throughout this
// tab.
void GroupListWidget::onShowReceivedGroupMsg(const QString& groupId)
{
    if (CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nGroupType == GroupType_ChatBar)
        return;
    // An open window is raised rather than replaced by a second one.
    if (!isCatDlgContains(groupId))
        createChatWindow(groupId);
    currentCatDlgShow(groupId);
}

void GroupListWidget::onReceiveFGroupMsg(const CMessage& message)
{
    const int kind = message.GetKind();
    // Messages of other kinds are ignored before a window is made, so they cannot open one.
    if (kind != 3 && kind != 9 && kind != 10)
        return;
    const QString groupId = message.GetPeerGroupID();
    if (CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nGroupType == GroupType_ChatBar)
        return;
    KovChatGroupDlg* window = isCatDlgContains(groupId);
    if (!window)
        window = createChatWindow(groupId);
    // A visible window is not raised again, so a message does not pull it to the front from here.
    if (!window->isVisible())
        window->show();
    window->setChatID(groupId);
    window->appendMessage(message);
}

// Hands the window to the listeners of the signal without showing it here. The second signal
// reports the group's messages as read.
void GroupListWidget::openGroupChatDlg(const QString& groupId)
{
    KovChatGroupDlg* window = isCatDlgContains(groupId);
    if (!window)
        window = createChatWindow(groupId);
    emit signal_onDoubleClickedGroupiewItem(groupId, window);
    emit signal_GrpMsgReaded2RecectGrp(groupId);
}

// Decides between two menu entries for an enterprise group the user is not in: true offers
// applying to the group, false joining directly. It is true if the record is marked "0000", or if
// the user is already in some group below this one.
bool GroupListWidget::isApplyNeeded(const QString& groupId)
{
    if (groupId.isEmpty())
        return false;
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    const CTreeGroupItem record = mgr->GetTreeGroupItem(groupId);
    if (record.ifmsisdnset == QLatin1String("0000"))
        return true;
    const QString key = OrgKey(groupId);
    // Joined groups are narrowed to the same organisation. For "1001.1" a joined "1001.1.2" is
    // kept and a joined "2002.1" is not.
    QSet<QString> joined;
    for (const QString& id : mgr->GetAllGroupIDs()) {
        if (mgr->GetGroupSummary(id).m_nGroupType != GroupType_PreassignedTree)
            continue;
        const CTreeGroupItem tree = mgr->GetTreeGroupItem(id);
        if (!tree.groupid.isEmpty() && OrgKey(tree.groupid) == key)
            joined.insert(tree.groupid);
    }
    // The same organisation's part of the whole tree, gathered once so that the walk below does
    // not ask the manager again at each level.
    QList<CTreeGroupItem> org;
    for (const QString& id : mgr->GetAllTreeGroupIDs()) {
        const CTreeGroupItem tree = mgr->GetTreeGroupItem(id);
        if (OrgKey(tree.groupid) == key)
            org.append(tree);
    }
    // The descendants of the group, each visited once (a cycle in the portal's fathers ends).
    QSet<QString> seen{groupId};
    QStringList todo{groupId};
    while (!todo.isEmpty()) {
        const QString father = todo.takeLast();
        for (const CTreeGroupItem& g : org) {
            if (g.fatherid != father || seen.contains(g.groupid))
                continue;
            seen.insert(g.groupid);
            // The group itself is in seen from the start and is not tested, so only groups below
            // it count. If "1001.1.2" has the father "1001.1" and is joined, asking for "1001.1"
            // returns true here.
            if (joined.contains(g.groupid))
                return true;
            if (g.ifhasson == QLatin1String("1"))
                todo.append(g.groupid);
        }
    }
    return false;
}

void GroupListWidget::closeChatWindow(const QString& groupId)
{
    // Does nothing when no window is open. The map entry is not removed here; that happens when
    // the window reports its destruction.
    RMutexGuard guard(&mChatDlgMapMutex);
    if (KovChatGroupDlg* window = mKovChatGroupDlgMap.value(groupId, nullptr))
        window->close();
}

// ---- Unread counts and blinking ----

void GroupListWidget::setGroupUnreadCount(const QString& groupId)
{
    // The row holds the finished text, such as 未读消息(3), rather than a number. An empty string in
    // this role means nothing is unread.
    if (QStandardItem* item = FindGroupItem(groupId))
        item->setData(TabTr("未读消息") + QStringLiteral("(%1)").arg(CGroup::GetUnReadMsgNum(groupId)),
                      kRoleUnread);
}

// Empties the text instead of counting again, and just for a report that the messages were read.
void GroupListWidget::onRecentGrpMsgAlreadyReaded(const QString& groupId, bool readed)
{
    if (!readed)
        return;
    if (QStandardItem* item = FindGroupItem(groupId))
        item->setData(QString(), kRoleUnread);
}

// Only the first entry starts the timer chain. Starting it again for a second group would run two
// chains side by side and step the shared phase twice as often.
void GroupListWidget::appendOneFlicker(const QString& groupId)
{
    mFlickerList.append(groupId);
    if (mFlickerList.size() == 1)
        slotFlicker();
}

// Clears out repeated entries of the id as well, then sets the phase to 0 so the row does not stay
// in the middle of a blink.
void GroupListWidget::removeOneFlicker(const QString& groupId)
{
    if (!mFlickerList.contains(groupId))
        return;
    mFlickerList.removeAll(groupId);
    if (QStandardItem* item = FindGroupItem(groupId))
        item->setData(0, kRoleBlink);
}

int GroupListWidget::flickerPhase()
{
    return g_flickerPhase;
}

// One step of the blinking: move the shared phase on, write it into the listed groups' rows, and
// set a single-shot timer for the next step. The chain ends by itself when the list is empty or
// the tab is hidden.
void GroupListWidget::slotFlicker()
{
    if (mFlickerList.isEmpty() || !isVisible())
        return;
    const int delay = StepBlinkPhase(g_flickerPhase, g_flickerBack);
    for (const QString& id : mFlickerList)
        if (QStandardItem* item = FindGroupItem(id))
            item->setData(g_flickerPhase, kRoleBlink);
    QTimer::singleShot(delay, this, &GroupListWidget::slotFlicker);
}

void GroupListWidget::showEvent(QShowEvent* event)
{
    // slotFlicker sets no new timer while the tab is hidden, so the chain has to be started again
    // when it is shown.
    if (!mFlickerList.isEmpty())
        slotFlicker();
    QWidget::showEvent(event);
}

// Status 1 enables the whole menu; otherwise just the details entry stays usable. The policy
// submenu is disabled through its own entry in this menu.
void GroupListWidget::slot_NetworkStatus(int status)
{
    mNetStatus = status;
    for (QAction* a : mRightKeyMenu->actions())
        a->setEnabled(status == 1 || a == ui->actionLookGGDetails);
}

// ---- Menu and actions ----

void GroupListWidget::onTreeViewCustomContextMenuRequested(const QPoint& pos)
{
    const QModelIndex index = ui->treeView->indexAt(pos);
    // Stored even when the click hit no row, so that an older row is not acted on by mistake. The
    // menu slots therefore test isValid before they use it.
    mCurrentIndex = index;
    if (!index.isValid())
        return;
    const QString kind = index.data(kRoleNodeKind).toString();
    const QString id = index.data(kRoleGroupId).toString();
    if (kind == QLatin1String("3"))
        return;
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    if (kind == QLatin1String("0")) {
        // clear() deletes only actions owned by the menu itself. These belong to the form or to
        // the submenu, so they can be added again for the next row.
        mRightKeyMenu->clear();
        const CGroupSummary s = mgr->GetGroupSummary(id);
        const bool manages = s.m_nAffiliation == Affiliation_Owner || s.m_nAffiliation == Affiliation_Admin;
        // The entries by role and group kind: managers of a fixed group may also dissolve and
        // hand over, of a pre-assigned group only manage; members may leave a fixed group, and a
        // pre-assigned one when their member type lets them.
        mRightKeyMenu->addMenu(mGroupMsgMenu);
        mRightKeyMenu->addAction(ui->actionSendGGMsg);
        mRightKeyMenu->addAction(ui->actionLookGGDetails);
        const bool preassigned = Preassigned(s.m_nGroupType);
        if (manages) {
            mRightKeyMenu->addAction(ui->actionMemberManager);
            if (!preassigned) {
                mRightKeyMenu->addAction(ui->actionDeleteGroupGroup);
                mRightKeyMenu->addAction(ui->actionTransfer);
            }
        } else if (!preassigned || s.m_strMemberType == QLatin1String("1")) {
            mRightKeyMenu->addAction(ui->actionDropOutGG);
        }
        int policy = mgr->GetGroupMsgPolicy(id);
        // The same default as in fillGroupItem, so the checked entry agrees with the row.
        if (policy == 0)
            policy = 2;
        const QList<QAction*> checks{ui->action_open, ui->action_recvAndTi, ui->action_recvNoTi,
                                     ui->action_noTiBut, ui->action_NoRecv};
        // The list stands in policy order from 1, so policy 3 checks the third entry,
        // action_recvNoTi, and unchecks the other four.
        if (policy >= 1 && policy <= 5)
            for (int i = 0; i < checks.size(); ++i)
                checks[i]->setChecked(i + 1 == policy);
    } else if (kind == QLatin1String("2")) {
        mRightKeyMenu->clear();
        // A join entry is offered only to someone who is not in the group, and isApplyNeeded picks
        // which of the two it is.
        if (!mgr->IsGroupExist(id))
            mRightKeyMenu->addAction(isApplyNeeded(id) ? ui->actionJoinToGroup : ui->actionJoinLowerGroup);
        mRightKeyMenu->addAction(ui->actionLookInfo);
    } else if (kind == QLatin1String("1")) {
        mRightKeyMenu->clear();
        // For a member who is not a friend the menu stays empty.
        if (GroupUiServices::Get().IsFriend(id))
            mRightKeyMenu->addAction(ui->actionLookInfo);
    }
    // The menu was just refilled, so the last known network state has to be applied to its entries
    // once more.
    slot_NetworkStatus(mNetStatus);
    GroupChatWindowServices::instance()->PopupMenu(mRightKeyMenu, ui->treeView->viewport()->mapToGlobal(pos),
                                                   false);
}

// True means the user was told and the caller has to stop. The tip is passed untranslated, since
// it is translated here.
bool GroupListWidget::refuseOffline(const char* tip)
{
    if (!GroupUiServices::Get().IsOffline())
        return false;
    GroupUiServices::Get().ShowTip(this, TabTr("提示"), TabTr(tip), 2);
    return true;
}

void GroupListWidget::fetchMembers(const QString& groupId)
{
    CGroup group(groupId);
    int tries = 0;
    // A result of 2 is tried again at once. tries is counted after each failed call, so the
    // sequence ends after the first request and three repeats, four in total; any other result
    // ends it sooner.
    while (group.Request_GetMemberList(1, GetQueryGroupMemberPerPageSize()) == 2 && tries++ < 3) {
    }
}

void GroupListWidget::onGroupGroupRightKeyMenu(QAction* a)
{
    // An invalid index yields an empty id, which showGroupDetails ignores. The branches that open
    // other things check the index themselves.
    const QString id = mCurrentIndex.data(kRoleGroupId).toString();
    const char* sendTip = "您已经处于离线状态，暂时无法发送群消息，请上线后再次尝试！";
    if (a == ui->actionSendGGMsg) {
        if (!refuseOffline(sendTip))
            onDoubleClickedViewItem(mCurrentIndex);
    } else if (a == ui->actionMemberManager) {
        fetchMembers(id);
        showGroupDetails(id, 1, false, true);
    } else if (a == ui->actionLookGGDetails) {
        if (mCurrentIndex.isValid()) {
            fetchMembers(id);
            showGroupDetails(id, 0, false, true);
        }
    } else if (a == ui->actionDeleteGroupGroup) {
        // An empty id tells the two request methods to take the row from the tree instead of
        // looking one up.
        onRequestDeleteFGroup(QString());
    } else if (a == ui->actionDropOutGG) {
        onRequestDragOutFGrp(QString());
    } else if (a == ui->actionTransfer) {
        if (mCurrentIndex.isValid())
            transferGroup(id);
    } else if (a == ui->actionLookInfo) {
        if (!mCurrentIndex.isValid())
            return;
        const QString kind = mCurrentIndex.data(kRoleNodeKind).toString();
        if (kind == QLatin1String("2")) {
            // A group the user is in opens the full details. Otherwise the first page of members
            // is requested with the owner and relation from the record, and the window opens in
            // its applying form.
            if (CGroupMgr::GetInstance()->IsGroupExist(id)) {
                fetchMembers(id);
                showGroupDetails(id, 0, false, true);
            } else {
                const CTreeGroupItem tree = CGroupMgr::GetInstance()->GetTreeGroupItem(id);
                CGroupMgr::GetInstance()->Request_GetGroupTreeMemberByPage(
                    tree.ownerid, id, tree.grouprelationid, QStringLiteral("1"),
                    QString::number(GetQueryGroupMemberPerPageSize()));
                showTreeGroupDetails(id, 0, false, true);
            }
        } else if (kind == QLatin1String("1")) {
            emit sig_LookFriendInfo(id);
        }
    } else if (a == ui->actionJoinToGroup) {
        if (refuseOffline(sendTip) || mCurrentIndex.data(kRoleNodeKind).toString() != QLatin1String("2"))
            return;
        // Remembered so that the next group list containing this group selects its row.
        mSelectGroupId = id;
        if (ASkEnterFGeoupDlg* open = mAskEnterGroupDlgMap.value(id, nullptr)) {
            RaiseKeptWindow(open);
            return;
        }
        auto* ask = new ASkEnterFGeoupDlg(this);
        const QString name = mCurrentIndex.data(Qt::DisplayRole).toString();
        ask->setGroupText(TabTr("您将申请加入群:") + (name.isEmpty() ? id : name),
                          mCurrentIndex.data(kRoleUnread).toString());
        ask->setGroupID(id);
        ask->setGroupKind(1);
        ask->show();
        connect(ask, &QObject::destroyed, this, &GroupListWidget::onRemoveAskEnterGroupDlgMap);
        mAskEnterGroupDlgMap.insert(id, ask);
    } else if (a == ui->actionJoinLowerGroup) {
        if (refuseOffline(sendTip) || mCurrentIndex.data(kRoleNodeKind).toString() != QLatin1String("2"))
            return;
        GroupUiServices& services = GroupUiServices::Get();
        const QString nick = services.ShowName().isEmpty() ? services.UserId() : services.ShowName();
        // The mark role of an enterprise row holds the relation id that the join request needs.
        services.JoinGroupTree(services.UserId(), id, mCurrentIndex.data(kRoleMark).toString(), nick,
                               QString());
    }
}

// The entries stand for policies 1 to 5 by position. The row is updated only when the request
// reports success.
void GroupListWidget::onGroupGroupMsgMenu(QAction* a)
{
    if (refuseOffline("您已经处于离线状态，暂时无法设置，请上线后再次尝试！"))
        return;
    const QList<QAction*> checks{ui->action_open, ui->action_recvAndTi, ui->action_recvNoTi,
                                 ui->action_noTiBut, ui->action_NoRecv};
    // indexOf gives -1 for an action that is not in the list, which becomes 0 and is refused; the
    // second entry becomes policy 2.
    const int policy = checks.indexOf(a) + 1;
    if (policy <= 0)
        return;
    // Unchecks the other entries by hand, so exactly the chosen one stays marked.
    for (QAction* c : checks)
        c->setChecked(c == a);
    if (!mCurrentIndex.isValid())
        return;
    CGroupDetail detail;
    detail.m_strGroupID = mCurrentIndex.data(kRoleGroupId).toString();
    detail.m_nMsgPolicy = policy;
    // Only the policy role is written here. ChangeGrpMsgUI writes policy and badge together when
    // the manager reports the change.
    if (CGroupMember().Request_SetDetail(detail, CGroupMemberDetail()))
        mGroupModel->setData(mCurrentIndex, policy, kRolePolicy);
}

// Also serves the menu's send entry. What opens depends on the row: a chat for a group the user is
// in, the details for an enterprise group he is not in, and for a member row his own details, the
// friend's chat or a stranger's profile.
void GroupListWidget::onDoubleClickedViewItem(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString id = index.data(kRoleGroupId).toString();
    if (id == QLatin1String(kMyGroupNode) || id == QLatin1String(kMyTreeGroupNode))
        return;
    const QString kind = index.data(kRoleNodeKind).toString();
    if (kind == QLatin1String("0") || kind == QLatin1String("2")) {
        // The placeholder has kind "2" but is no group, so it must not reach the lookup or open a
        // window.
        if (id == QLatin1String(kPlaceholderId))
            return;
        if (CGroupMgr::GetInstance()->IsGroupExist(id)) {
            openGroupChatDlg(id);
            // The chat is now open, so the row no longer shows unread messages.
            mGroupModel->setData(index, QString(), kRoleUnread);
        } else {
            showTreeGroupDetails(id, 0, false, false);
        }
    } else if (kind == QLatin1String("1")) {
        GroupUiServices& services = GroupUiServices::Get();
        if (id == services.UserId()) {
            emit signalLookSelfDetails();
        } else if (services.IsFriend(id)) {
            emit signalOpenFriendDlg(id);
        } else if (QWidget* profile = services.CreateStrangerProfile(id)) {
            profile->show();
        }
    }
}

void GroupListWidget::onRequestDragOutFGrp(const QString& groupId)
{
    if (refuseOffline("您已经处于离线状态，暂时无法退出群组，请上线后再次尝试！"))
        return;
    QString id;
    // Without an id the row of the last context menu is meant; with one, as from a chat window,
    // the group has to be in the list or nothing is asked.
    if (groupId.isEmpty()) {
        if (!mCurrentIndex.isValid())
            return;
        id = mCurrentIndex.data(kRoleGroupId).toString();
    } else {
        QStandardItem* item = FindGroupItem(groupId);
        if (!item)
            return;
        id = item->data(kRoleGroupId).toString();
    }
    // The wording's run of blanks was meant to push its second sentence onto a line of its own in
    // a box of fixed width; the box wraps by words, so the blanks become that line break.
    QString question = TabTr("您真的要退出该群吗？                退出后，您将无法再查看此群的聊天消息。");
    question.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral("\n"));
    const int answer = GroupUiServices::Get().AskQuestion(this, TabTr("提示"), question, 1);
    // Only sends the request. The row and the chat window are dealt with when the answer reaches
    // onSucceedUserQuitFGroup.
    if (answer == 1)
        CGroup(id).Request_QuitGroup();
}

void GroupListWidget::onRequestDeleteFGroup(const QString& groupId)
{
    if (refuseOffline("您已经处于离线状态，暂时无法解散群组，请上线后再次尝试！"))
        return;
    QString id, name;
    if (groupId.isEmpty()) {
        // Without an id the tree's current row is meant. Its id and name are copied into strings,
        // which stay valid whatever happens to the row while the question is open.
        const QModelIndex current = ui->treeView->currentIndex();
        id = current.data(kRoleGroupId).toString();
        name = current.data(Qt::DisplayRole).toString();
    } else {
        QStandardItem* item = FindGroupItem(groupId);
        if (!item)
            return;
        id = item->data(kRoleGroupId).toString();
        name = item->text();
    }
    if (id.isEmpty())
        return;
    auto* tip = new TipDlg(this);
    tip->setLookType(LOOK_NORMAL);
    tip->setAgreeButtons(false);
    tip->setTipInfo(TabTr("提示"), QString(), DissolveQuestion(id, name.isEmpty() ? id : name), 1);
    // lookFGroupDetails has two overloads, so the cast has to name the one whose parameters fit
    // the signal.
    connect(tip, &TipDlg::lookupGrpDetails, this,
            static_cast<void (GroupListWidget::*)(LOOK_TYPE, const QString&)>(
                &GroupListWidget::lookFGroupDetails));
    const int accepted = GroupUiServices::Get().Exec(tip);
    delete tip;
    // The row goes when onDeleteAFGroupResult gets the answer, so a failed request leaves the list
    // as it is.
    if (accepted == QDialog::Accepted)
        CGroup(id).Request_DeleteGroup(QStringLiteral("Reason"));
}

void GroupListWidget::onInviteFriendsEnterFGrp(const QString& groupId)
{
    if (refuseOffline("您已经处于离线状态，暂时无法邀请好友，请上线后再次尝试！"))
        return;
    // An empty id stands for the row of the last context menu, and the name is then taken from the
    // row instead of the group logic.
    if (groupId.isEmpty()) {
        if (mCurrentIndex.isValid())
            selectFriendAsFGroupMember(mCurrentIndex.data(kRoleGroupId).toString(),
                                       mCurrentIndex.data(Qt::DisplayRole).toString());
        return;
    }
    selectFriendAsFGroupMember(groupId, CGroup(groupId).GetGroupName());
}

// Keeps one picker per group: a second call raises the open one with whatever has been chosen in
// it so far. The choice comes back through onSelectFriensAsFGroupMember.
void GroupListWidget::selectFriendAsFGroupMember(const QString& groupId, const QString& name)
{
    Q_UNUSED(name);
    if (ChoiceGroupMembers* open = mSelectMemDlgMap.value(groupId, nullptr)) {
        RaiseKeptWindow(open);
        return;
    }
    auto* picker = new ChoiceGroupMembers(nullptr);
    picker->setUsedType(1);
    // The group id is set before initData, so the picker knows its group when it loads.
    picker->setGroupID(groupId);
    picker->initData();
    picker->setTitle(TabTr("选择群成员"));
    picker->show();
    // Beside the main panel, which may stay on top of it.
    BDialog::placeBeside(picker, window());
    mSelectMemGroupId = groupId;
    mSelectMemDlgMap.insert(groupId, picker);
    connect(picker, &QObject::destroyed, this, &GroupListWidget::onRemoveSelectMemDlgMap);
    connect(picker, &ChoiceGroupMembers::signalSelectedFriendMap, this,
            &GroupListWidget::onSelectFriensAsFGroupMember);
}

void GroupListWidget::onInviteFriendsEnterTreeGrp(const QString& groupId)
{
    if (refuseOffline("您已经处于离线状态，暂时无法邀请好友，请上线后再次尝试！"))
        return;
    if (groupId.isEmpty()) {
        if (mCurrentIndex.isValid())
            selectFriendAsTreeGroupMember(mCurrentIndex.data(kRoleGroupId).toString(),
                                          mCurrentIndex.data(Qt::DisplayRole).toString());
        return;
    }
    selectFriendAsTreeGroupMember(groupId, CGroup(groupId).GetGroupName());
}

// The same procedure as selectFriendAsFGroupMember, with a map of its own, so a group may have one
// picker of each sort open at once.
void GroupListWidget::selectFriendAsTreeGroupMember(const QString& groupId, const QString& name)
{
    Q_UNUSED(name);
    if (ChoiceGroupTreeMembers* open = mSelectTreeMemDlgMap.value(groupId, nullptr)) {
        RaiseKeptWindow(open);
        return;
    }
    auto* picker = new ChoiceGroupTreeMembers(nullptr);
    picker->setUsedType(1);
    picker->setGroupID(groupId);
    picker->initData();
    picker->setTitle(TabTr("添加群成员"));
    picker->show();
    mSelectTreeMemGroupId = groupId;
    mSelectTreeMemDlgMap.insert(groupId, picker);
    connect(picker, &QObject::destroyed, this, &GroupListWidget::onRemoveSelectTreeMemDlgMap);
    // The tree picker inherits this signal from ChoiceGroupMembers, which lets both pickers end in
    // the same slot.
    connect(picker, &ChoiceGroupMembers::signalSelectedFriendMap, this,
            &GroupListWidget::onSelectFriensAsFGroupMember);
}

void GroupListWidget::onRemoveSelectTreeMemDlgMap(QObject* window)
{
    if (!window)
        return;
    for (auto it = mSelectTreeMemDlgMap.begin(); it != mSelectTreeMemDlgMap.end(); ++it)
        if (static_cast<QObject*>(it.value()) == window) {
            mSelectTreeMemDlgMap.erase(it);
            // The iterator is invalid after erase, so the loop has to be left here.
            return;
        }
}

// Runs the whole transfer in one call: load the members, let the user choose, confirm, send. Each
// step depends on the one before, and a refusal at either question sends nothing.
void GroupListWidget::transferGroup(const QString& groupId)
{
    fetchMembers(groupId);
    auto* dialog = new TransferGroupDlg(nullptr);
    dialog->setGroupID(groupId);
    dialog->initMemberList();
    // Members that arrive while the dialog is open are passed on to it; the connection ends when
    // the dialog is deleted.
    connect(CGroupMgr::GetInstance(), &CGroupMgr::Response_GetGroupMember, dialog,
            &TransferGroupDlg::GetMemberData);
    GroupUiServices& services = GroupUiServices::Get();
    // The confirmation is asked only after the choice was accepted, since && stops at the first
    // refusal.
    if (services.Exec(dialog) == QDialog::Accepted &&
        services.AskQuestion(this, TabTr("提示"), TabTr("此操作将转让群，确定继续？"), 1) == 1) {
        // Read before the dialog is deleted at the end. No choice, or the user himself, leads to
        // no request.
        const QString chosen = dialog->getSelectedID();
        if (!chosen.isEmpty() && chosen != services.UserId())
            CGroup(groupId).Request_TransferGroup(CGroupMember(groupId, chosen).GetDetail(),
                                                  QStringLiteral("New owner!"));
    }
    delete dialog;
}

void GroupListWidget::onSelectFriensAsFGroupMember(const QMap<QString, QStringList>& chosen,
                                                   const QString& groupId)
{
    // The keys of the map go out as the ids to invite; its values are not used. An empty choice
    // sends nothing.
    if (!chosen.isEmpty())
        CGroup(groupId).Request_InviteGroup(chosen.keys(), QString());
}

// ---- Details windows ----

void GroupListWidget::lookFGroupDetails(const QString& groupId, int page, bool edit)
{
    // A window asked for from a chat window is not placed beside the active one. sender() is null
    // when the method is called directly, and the placement then applies.
    showGroupDetails(groupId, page, edit, !qobject_cast<KovChatGroupDlg*>(sender()));
}

void GroupListWidget::lookFGroupDetails(LOOK_TYPE lookType, const QString& groupId)
{
    // Link ids come percent-encoded.
    showGroupDetails(QUrl::fromPercentEncoding(groupId.toUtf8()), 0, false,
                     !qobject_cast<KovChatGroupDlg*>(sender()), lookType);
}

void GroupListWidget::LookTreeGroupDetails(const QString& groupId, int page, bool edit)
{
    showTreeGroupDetails(groupId, page, edit, !qobject_cast<KovChatGroupDlg*>(sender()));
}

// A details window made for `groupId`: shown, placed beside `beside` (when given) and listed.
void GroupListWidget::showNewDetailsWindow(FGroupDetailsDlg* window, const QString& groupId, QWidget* beside)
{
    // The map entry is made here and removed by the destroyed connection the caller has set up, so
    // both callers must make that connection before they come here.
    window->show();
    if (beside)
        window->moveBesideRect(beside->frameGeometry());
    mFGroupDetailsDlgMap.insert(groupId, window);
}

// Turns a details window to `page` (0 to 4), or to the editable first page.
void GroupListWidget::openDetailsPage(FGroupDetailsDlg* window, int page, bool edit)
{
    // Other page numbers leave the window on the page it shows.
    if (page >= 0 && page <= 4)
        window->selectPage(page);
    // Editing wins over page: with page 3 and edit set, the window ends on page 0 with the edit
    // button pressed.
    if (edit) {
        window->selectPage(0);
        window->clickEditButton();
    }
}

// Opens the details of a group or raises the window already open for it. Type, policy and
// placement are set up for a new window only, while the page is turned in both cases. An empty id
// is ignored.
void GroupListWidget::showGroupDetails(const QString& groupId, int page, bool edit, bool placeBeside,
                                       LOOK_TYPE lookType)
{
    if (groupId.isEmpty())
        return;
    // Taken before the new window exists, because showing that window can make it the active one,
    // and it would then be placed beside itself.
    QWidget* active = QApplication::activeWindow();
    FGroupDetailsDlg* window = mFGroupDetailsDlgMap.value(groupId, nullptr);
    if (window) {
        RaiseKeptWindow(window);
    } else {
        window = new FGroupDetailsDlg(nullptr);
        connect(window, &QObject::destroyed, this, &GroupListWidget::onRemoveIteratorFGroupDetailsDlg);
        connect(window, &FGroupDetailsDlg::signalInviteFriendEnterFGrpFromFGrpDetailsDlg, this,
                &GroupListWidget::onInviteFriendsEnterFGrp);
        connect(window, &FGroupDetailsDlg::signalInviteFriendTreeGroup, this,
                &GroupListWidget::onInviteFriendsEnterTreeGrp);
        connect(window, &FGroupDetailsDlg::signal_onChangeFGroupPolicy, this,
                &GroupListWidget::onDataChangeFGroupPolicy);
        window->setFGroupID(groupId);
        window->initGroupType(groupId);
        window->initMessagePolicy(groupId);
        if (lookType == LOOK_NO_MANAGE)
            window->setPageButtonsVisible(2);
        showNewDetailsWindow(window, groupId, placeBeside ? active : nullptr);
    }
    openDetailsPage(window, page, edit);
}

// The variant for enterprise groups the user has not joined. It shares the map with
// showGroupDetails, so a group has one details window whichever way it was opened.
void GroupListWidget::showTreeGroupDetails(const QString& groupId, int page, bool edit, bool placeBeside)
{
    if (groupId.isEmpty())
        return;
    QWidget* active = QApplication::activeWindow();
    FGroupDetailsDlg* window = mFGroupDetailsDlgMap.value(groupId, nullptr);
    if (window) {
        RaiseKeptWindow(window);
    } else {
        window = new FGroupDetailsDlg(nullptr);
        connect(window, &FGroupDetailsDlg::signalAskEnterTreeGroup, this, &GroupListWidget::onEnterGroupTree);
        connect(window, &FGroupDetailsDlg::updateGroupListLogo, this, &GroupListWidget::updateFGroupListLogo);
        connect(window, &QObject::destroyed, this, &GroupListWidget::onRemoveIteratorFGroupDetailsDlg);
        // The mode is set before the group id, so the window is already in its applying form when
        // it gets the group.
        window->setApplyMode(1);
        window->setTreeGroupID(groupId);
        showNewDetailsWindow(window, groupId, placeBeside ? active : nullptr);
    }
    openDetailsPage(window, page, edit);
}

// ---- Texts ----

QString GroupListWidget::GroupLinkText(const QString& groupId, const QString& name)
{
    // The id is percent-encoded for the link and HTML-escaped for the text, so a quote or bracket
    // in it cannot end the attribute or the tag. An id "a b" gives GID:a%20b, and the single arg
    // call keeps that %20 from being read as a marker.
    return QStringLiteral("<a href=\"GID:%1\" style=\"text-decoration:none\">%2(%3)</a>")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(groupId)), IsolatePeerText(name).toHtmlEscaped(),
             groupId.toHtmlEscaped());
}

// With a listed name the brackets hold both: nick Li, listed name Lee and id 100 read Li(Lee,100),
// and without one Li(100). The joined text is escaped as a whole.
QString GroupListWidget::PersonLinkText(const QString& userId, const QString& nick, const QString& listed)
{
    const QString inner = listed.isEmpty() ? userId : IsolatePeerText(listed) + QLatin1Char(',') + userId;
    return QStringLiteral("<a href=\"FID:%1\" style=\"text-decoration:none\">%2(%3)</a>")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(userId)), IsolatePeerText(nick).toHtmlEscaped(),
             inner.toHtmlEscaped());
}

// The unlinked form of a person or group, used where the notices offer no details to open, for
// instance for people who are not friends.
QString GroupListWidget::BoldPerson(const QString& userId, const QString& nick)
{
    return QStringLiteral("<span style=\" font-weight:600;\">%1(%2)</span>")
        .arg(IsolatePeerText(nick).toHtmlEscaped(), userId.toHtmlEscaped());
}

QString GroupListWidget::DissolveQuestion(const QString& groupId, const QString& name)
{
    return TabTr("您确定要解散群") + GroupLinkText(groupId, name) +
           TabTr("？<br/>删除后此群将会解散，您将无法查看此群的聊天消息。");
}

// Runs a box, waits for its answer and returns the dialog result. linked decides whether links in
// the text open details, so a text with links that is shown without it has links that lead
// nowhere.
int GroupListWidget::showTip(const QString& text, int iconType, bool linked, LOOK_TYPE lookType,
                             bool agreeButtons, bool cancelHidden)
{
    auto* tip = new TipDlg(this);
    tip->setLookType(lookType);
    tip->setCancelButtonHidden(cancelHidden);
    tip->setAgreeButtons(agreeButtons);
    tip->setTipInfo(TabTr("提示"), QString(), text, iconType);
    if (linked) {
        connect(tip, &TipDlg::loopupFriendDetails, this, &GroupListWidget::lookupInvitorPricy);
        connect(tip, &TipDlg::lookupGrpDetails, this,
                static_cast<void (GroupListWidget::*)(LOOK_TYPE, const QString&)>(
                    &GroupListWidget::lookFGroupDetails));
    }
    const int result = GroupUiServices::Get().Exec(tip);
    delete tip;
    return result;
}

// ---- Results and notices ----

void GroupListWidget::dropGroup(const QString& groupId)
{
    // The enterprise branch is adjusted only if the group had a row in the user's own list, so a
    // second notice about the same group changes nothing.
    if (QStandardItem* item = FindGroupItem(groupId)) {
        RemoveGroupItem(item);
        treeFollowUp(groupId);
    }
}

// After leaving, the enterprise row itself stays, as it belongs to the organisation's tree. Only
// the user's own member row below it goes, and the stored record is marked as not joined.
void GroupListWidget::treeFollowUp(const QString& groupId)
{
    QStandardItem* tree = FindTreeItem(groupId);
    if (!tree)
        return;
    const QString me = GroupUiServices::Get().UserId();
    for (int i = tree->rowCount() - 1; i >= 0; --i) {
        QStandardItem* child = tree->child(i);
        if (child && child->data(kRoleNodeKind).toString() == QLatin1String("1") &&
            child->data(kRoleGroupId).toString() == me)
            tree->removeRow(i);
    }
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    CTreeGroupItem record = mgr->GetTreeGroupItem(groupId);
    // The size test comes first because both leading characters are read. A userarea of "1011"
    // becomes "0011"; one that already begins with "00" is not written back.
    if (!record.groupid.isEmpty() && record.userarea.size() > 1 &&
        (record.userarea[0] == QLatin1Char('1') || record.userarea[1] == QLatin1Char('1'))) {
        record.userarea.replace(0, 2, QStringLiteral("00"));
        mgr->InsertTreeGroup(record);
    }
}

// The answer to the user's own request to dissolve a group. The tip appears only if the group
// still had a row, so a repeated answer stays silent.
void GroupListWidget::onDeleteAFGroupResult(const QString& error, const CGroupSummary& group)
{
    if (group.m_nGroupType == GroupType_ChatBar || !error.isNull())
        return;
    const QString name = group.m_strGroupName.isEmpty() ? group.m_strGroupID : group.m_strGroupName;
    QStandardItem* item = FindGroupItem(group.m_strGroupID);
    if (!item)
        return;
    RemoveGroupItem(item);
    closeChatWindow(group.m_strGroupID);
    GroupUiServices::Get().ShowTip(
        this, TabTr("提示"), TabTr("群") + BoldPerson(group.m_strGroupID, name) + TabTr("已经成功删除！"), 0);
}

// The notice that a group has been dissolved. The chat window closes whether or not a row is
// found, and the group leaves both the user's list and the enterprise branch.
void GroupListWidget::onFGroupDeletedResult(const CGroupSummary& group, const QString&, const QString&)
{
    if (group.m_nGroupType == GroupType_ChatBar)
        return;
    closeChatWindow(group.m_strGroupID);
    if (QStandardItem* item = FindGroupItem(group.m_strGroupID))
        RemoveGroupItem(item);
    if (QStandardItem* tree = FindTreeItem(group.m_strGroupID))
        removeTreeItem(tree);
}

void GroupListWidget::onFGroupAdmReceiveAcceptEnterFGroup(const CGroupDetail& detail,
                                                          const CGroupMemberDetail& member,
                                                          const QString& how)
{
    // Up to three parts below apply one after another, depending on how the member joined, on the
    // user's role and on whether the member is the user himself.
    if (detail.m_nGroupType == GroupType_ChatBar)
        return;
    GroupUiServices& services = GroupUiServices::Get();
    // The name the notice gives, else the one the group was found under, else its id.
    QString name = detail.m_strGroupName;
    if (name.isEmpty())
        CGroup::GetSearchInfo(detail.m_strGroupID, &name);
    if (name.isEmpty())
        name = detail.m_strGroupID;
    const QString nick = member.m_strNick.isEmpty() ? member.m_strUserID : member.m_strNick;
    const QString g = GroupLinkText(detail.m_strGroupID, name);
    if (how == QLatin1String("invite")) {
        fetchMembers(detail.m_strGroupID);
        // A friend without a nick of his own in the group shows as the friend list shows him.
        const bool isFriend = services.IsFriend(member.m_strUserID);
        QString shown = nick;
        // nick equals the id exactly when the group holds no nick for him, or one that is the same
        // as the id. The name of the friend list then replaces it in the notice.
        if (isFriend && nick == member.m_strUserID) {
            const CFriendSummary listed = services.FriendSummary(member.m_strUserID);
            if (!listed.m_strUserID.isEmpty())
                shown = listed.GetShowName();
        }
        const QString who = isFriend ? TabTr("您的好友") + PersonLinkText(member.m_strUserID, shown)
                                     : BoldPerson(member.m_strUserID, nick);
        showTip(who + TabTr("已同意加入群") + g, 0, true);
    }
    // The owner of an open group hears of members who came in by other ways than an invitation;
    // invited ones were reported just above.
    if (detail.m_nAffiliation == Affiliation_Owner && detail.m_nGroupType == GroupType_Open &&
        how != QLatin1String("invite"))
        showTip(PersonLinkText(member.m_strUserID, nick) + TabTr("已加入您建立的群 ") + g, 0, false);
    // The user himself has joined, so the row is made now instead of waiting for the next list.
    // createAFGroup leaves an existing row alone.
    if (member.m_strUserID == services.UserId()) {
        createAFGroup(detail, false);
        if (how == QLatin1String("apply"))
            showTip(TabTr("您申请加入的群") + g + TabTr("接受了您的入群申请，您可以直接进入群聊"), 0, true);
        else if (member.m_nAffiliation != Affiliation_Owner)
            showTip(TabTr("您已加入群") + g, 0, true);
        fetchMembers(detail.m_strGroupID);
    }
}

void GroupListWidget::onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& detail,
                                                          const CGroupMemberDetail& member, const QString&)
{
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    // The list is asked for before the question, because showTip blocks until the user has
    // answered.
    mgr->Request_GetGroupList(0);
    GroupUiServices& services = GroupUiServices::Get();
    const QString nick = member.m_strNick.isEmpty() ? member.m_strUserID : member.m_strNick;
    const QString g = GroupLinkText(detail.m_strGroupID, detail.m_strGroupName);
    QString text;
    if (services.IsFriend(member.m_strUserID)) {
        // A friend listed under another nickname reads "nick(friend nickname,id)".
        const QString listed = services.FriendSummary(member.m_strUserID).m_strNickName;
        // The second name is added only when it tells something new: a missing friend nickname or
        // one equal to the group nick leaves the short form.
        const QString person = listed.isEmpty() || listed == member.m_strNick
                                   ? PersonLinkText(member.m_strUserID, nick)
                                   : PersonLinkText(member.m_strUserID, nick, listed);
        text = TabTr("您的好友") + person + TabTr("邀请您加入群") + g;
    } else {
        text = BoldPerson(member.m_strUserID, nick) + TabTr("邀请您加入群") + g;
    }
    // Only 1 accepts. Any other result, such as that of a cancelled box, sends the refusal.
    if (showTip(text, 0, true, LOOK_NO_MANAGE, true, false) == 1)
        mgr->Request_AcceptInviteGroup(detail.m_strGroupID, member);
    else
        mgr->Request_RejectInviteGroup(detail.m_strGroupID, member.m_strUserID, QString());
}

void GroupListWidget::onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& detail,
                                                          const CGroupMemberDetail& member, const QString&)
{
    const QString name = detail.m_strGroupName.isEmpty() ? detail.m_strGroupID : detail.m_strGroupName;
    const QString nick = member.m_strNick.isEmpty() ? member.m_strUserID : member.m_strNick;
    // Friends are linked so their details can be opened from the box; others are only shown in
    // bold.
    const QString who = GroupUiServices::Get().IsFriend(member.m_strUserID)
                            ? PersonLinkText(member.m_strUserID, nick)
                            : BoldPerson(member.m_strUserID, nick);
    showTip(who + TabTr("拒绝加入群") + GroupLinkText(detail.m_strGroupID, name), 2, true, LOOK_NO_MANAGE);
}

void GroupListWidget::onSucceedUserQuitFGroup(const CGroupSummary& summary, const QString& error,
                                              const QString& groupId)
{
    if (summary.m_nGroupType == GroupType_ChatBar) {
        RCS_LOG(2, "KOVXU::GroupListWidget::onSucceedUserQuitFGroup", "Group Type: %d", summary.m_nGroupType);
        return;
    }
    // A pre-assigned group keeps its row and its window: the user is told only.
    if (summary.m_nGroupType != GroupType_Preassigned) {
        if (error.isEmpty())
            dropGroup(groupId);
        // The other types, enterprise groups among them, lose the open chat window here; dropGroup
        // also brings the enterprise branch up to date.
        closeChatWindow(groupId);
    }
    GroupUiServices::Get().ShowTip(this, TabTr("提示"),
                                   TabTr("您已成功退出群 ") + BoldPerson(groupId, summary.m_strGroupName), 0);
}

void GroupListWidget::onMyDragedOutFromGroup(const QString& groupId, const QString&, const QString&)
{
    // The user was removed by someone else. dropGroup does nothing without a row, and the chat
    // window is closed in either case.
    dropGroup(groupId);
    closeChatWindow(groupId);
}

void GroupListWidget::onSessionQuitGrp2GrpList(const QString& groupId)
{
    // Drops the row alone; a chat window is not closed from here.
    dropGroup(groupId);
}

// Changes the name in an open chat window. Without one there is nothing to do, since rows of the
// tab show no nick from this notice.
void GroupListWidget::onSucceedMemberReceiveMemberChangeNick(const CGroupDetail& detail,
                                                             const CGroupMemberDetail& member)
{
    RMutexGuard guard(&mChatDlgMapMutex);
    if (KovChatGroupDlg* window = mKovChatGroupDlgMap.value(detail.m_strGroupID, nullptr))
        window->updateMemberName(member.m_strUserID, member.m_strNick);
}

void GroupListWidget::onOtherFGrpMemberReceiveXXXExitFGroup(const CGroupDetail& detail,
                                                            const CGroupMemberDetail& member)
{
    if (detail.m_nGroupType == GroupType_ChatBar)
        return;
    {
        // The lock ends with this block. showTip below waits for the user, and holding the lock
        // that long would keep other threads from the window map.
        RMutexGuard guard(&mChatDlgMapMutex);
        if (KovChatGroupDlg* window = mKovChatGroupDlgMap.value(detail.m_strGroupID, nullptr))
            window->removeMember(member.m_strUserID);
    }
    // The owner and the administrators are told who left.
    int affiliation = detail.m_nAffiliation;
    // The notice may come without the user's managing role, so the stored summary is asked before
    // he is taken for an ordinary member.
    if (affiliation != Affiliation_Owner && affiliation != Affiliation_Admin)
        affiliation = CGroupMgr::GetInstance()->GetGroupSummary(detail.m_strGroupID).m_nAffiliation;
    if (affiliation != Affiliation_Owner && affiliation != Affiliation_Admin)
        return;
    showTip(PersonLinkText(member.m_strUserID, member.m_strNick) + TabTr("退出群") +
                GroupLinkText(detail.m_strGroupID, detail.m_strGroupName),
            1, true, LOOK_NO_MANAGE);
}

void GroupListWidget::onTransferNotice(const CGroupDetail& detail, const CGroupMemberDetail& owner)
{
    if (detail.m_nGroupType == GroupType_ChatBar || detail.m_strGroupID.isEmpty() ||
        owner.m_strUserID.isEmpty())
        return;
    // Names come from the stored data rather than the notice, and each falls back to its id when
    // nothing is stored.
    const QString stored = CGroup(detail.m_strGroupID).GetDetail().m_strGroupName;
    const QString name = stored.isEmpty() ? detail.m_strGroupID : stored;
    QString nick = CGroupMember(detail.m_strGroupID, owner.m_strUserID).GetDetail().m_strNick;
    if (nick.isEmpty())
        nick = owner.m_strUserID;
    const QString person = PersonLinkText(owner.m_strUserID, nick);
    showTip(GroupLinkText(detail.m_strGroupID, name) + TabTr("群转让给") + person + QStringLiteral(",") +
                person + TabTr("成为群主。"),
            1, true);
}

void GroupListWidget::onUploadGroupLogoFailed(const CGroupDetail& detail)
{
    // The test keeps a failure for a group that is not in the user's list from showing a message.
    if (FindGroupItem(detail.m_strGroupID))
        GroupUiServices::Get().ShowMessage(this, TabTr("提示"), QString::fromUtf8("群头像上传失败！"), 2);
}

void GroupListWidget::onUploadGroupMediaMessageFailed(const GroupMessageAdapter& message)
{
    if (FindGroupItem(message.m_strGroupID))
        GroupUiServices::Get().ShowMessage(this, TabTr("提示"), QString::fromUtf8("发送消息失败，服务器异常"),
                                           2);
}

void GroupListWidget::onReceiveFGroupUpdateInfo(const CGroupDetail& detail)
{
    QStandardItem* item = FindGroupItem(detail.m_strGroupID);
    if (item && detail.m_nGroupType != GroupType_ChatBar) {
        // Starts from the stored summary and lays the notice's name and logo over it only where
        // they are filled, so an update that carries just one of them does not blank the other.
        CGroupSummary s = CGroupMgr::GetInstance()->GetGroupSummary(detail.m_strGroupID);
        if (s.m_strGroupID.isEmpty())
            s.m_strGroupID = detail.m_strGroupID;
        if (!detail.m_strGroupName.isEmpty())
            s.m_strGroupName = detail.m_strGroupName;
        if (!detail.m_strLogoPath.isEmpty())
            s.m_strLogoPath = detail.m_strLogoPath;
        fillGroupItem(item, s);
        // A new name or role changes the sort key, so the row may belong somewhere else now.
        onOrderSortFGroup();
    }
    // An open details window shows the new details too, whether or not the group has a row.
    if (FGroupDetailsDlg* details = mFGroupDetailsDlgMap.value(detail.m_strGroupID, nullptr))
        details->showGroupDetail(detail);
}

void GroupListWidget::onSucceedReceiveAlterFGroupInfo(const QString& error, const CGroupDetail& detail)
{
    // As with the group list, only a null error string is success. A change the user made himself
    // then takes the same path as one reported from outside.
    if (error.isNull())
        onReceiveFGroupUpdateInfo(detail);
}

void GroupListWidget::ChangeGrpMsgUI(const CGroupDetail& detail)
{
    QStandardItem* item = FindGroupItem(detail.m_strGroupID);
    if (!item)
        return;
    // Brings the row in line with a reported policy: 0 becomes 2, and the badge is set for 3 to 6
    // and emptied otherwise. Going from 3 to 1 thus removes the icon.
    int policy = static_cast<int>(detail.m_nMsgPolicy);
    if (policy == 0)
        policy = 2;
    item->setData(policy, kRolePolicy);
    item->setData(policy >= 3 && policy <= 6 ? QString::fromLatin1(kPolicyIcon) : QString(), kRoleBadge);
}

void GroupListWidget::onDataChangeFGroupPolicy(const QString& groupId, GROUP_MESSAGE_POLICY policy)
{
    // The policy arrives as an enumeration value and is turned into the number that the row and
    // the menu work with.
    if (QStandardItem* item = FindGroupItem(groupId))
        item->setData(GroupMsgPolicyToInt(policy), kRolePolicy);
}

void GroupListWidget::updateFGroupListLogo(const CGroupDetail& detail)
{
    QStandardItem* item = FindGroupItem(detail.m_strGroupID);
    if (!item)
        return;
    // Only the picture, as the details window shows it: without the public-group sign.
    const QString logo = detail.m_strLogoPath;
    const bool isDefault = logo.isEmpty() || !QFileInfo::exists(logo);
    // The kind stored in the row takes precedence over the type in detail; only a row of kind "0"
    // goes by the detail's own type.
    const int type = item->data(kRoleGroupKind).toString() == QLatin1String("1")   ? GroupType_Preassigned
                     : item->data(kRoleGroupKind).toString() == QLatin1String("2") ? GroupType_PreassignedTree
                                                                                   : detail.m_nGroupType;
    // The last argument turns the sign off, and the icon below must get the same choice, or path
    // and picture would disagree.
    const QString path = GroupPicturePath(logo, detail.m_strGroupID, type, false);
    item->setData(GroupIcon(path, type, isDefault, false), Qt::DecorationRole);
    item->setData(path, kRolePicturePath);
}

void GroupListWidget::lookupInvitorPricy(const QString& systemId, const QString& userId)
{
    // The user id comes from a link and is decoded before it leaves the tab.
    emit sig_openFriendProInfo(systemId, QUrl::fromPercentEncoding(userId.toUtf8()));
}

// ---- The enterprise branch ----

void GroupListWidget::onGetAllGroupTreeListResult(const struGetAllGroupTreeRes& result)
{
    // Unlike the group list, success is the text "0" here. Any other code leaves the branch as it
    // was.
    if (result.retcode != QLatin1String("0") || !mGroupModel)
        return;
    BuildTreeBranch(topNode(kMyTreeGroupNode), result.groups, &mTreeIndex);
    // Has to follow the build, since it looks for the rows that the build may just have made anew.
    restoreTreeMembers();
}

void GroupListWidget::onGetJoinGroupListResult(const struJoinGroupTreeRes& result)
{
    if (result.retcode.isEmpty())
        return;
    static const QMap<qint64, const char*> texts{{209020004, "用户加入群失败 ！"},
                                                 {209020006, "用户加入的群没有管理员，加入失败 ！"},
                                                 {209018008, "鉴权失败 ！"},
                                                 {209018009, "你已经在该群中 ！"}};
    // A code that is no number converts to 0. That has no entry in the table, and neither has an
    // unlisted code, so both end without a tip.
    const auto it = texts.constFind(result.retcode.toLongLong());
    if (it != texts.constEnd())
        GroupUiServices::Get().ShowTip(this, TabTr("提示"), TabTr(it.value()), 2);
}

void GroupListWidget::onEnterGroupTree(const QString& groupId)
{
    // A further request that arrives while one is still running here, for instance while a message
    // box is up, is dropped.
    if (!mTreeEnterAllowed)
        return;
    mTreeEnterAllowed = false;
    // The destructor opens the gate again on each way out, so the early returns below need no line
    // of their own for it.
    struct Reopen
    {
        bool& gate;
        ~Reopen() { gate = true; }
    } reopen{mTreeEnterAllowed};
    if (groupId.isEmpty())
        return;
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    GroupUiServices& services = GroupUiServices::Get();
    if (mgr->IsGroupExist(groupId)) {
        services.ShowMessage(this, TabTr("提示"), TabTr("您已经在该群组中！"), 1);
        return;
    }
    const CTreeGroupItem record = mgr->GetTreeGroupItem(groupId);
    const QString name = record.groupname.isEmpty() ? groupId : record.groupname;
    // The same mark that isApplyNeeded tests: such a group is entered by application through a
    // dialog. The others are joined directly with the relation id from the record.
    if (record.ifmsisdnset == QLatin1String("0000")) {
        if (ASkEnterFGeoupDlg* open = mAskEnterGroupDlgMap.value(groupId, nullptr)) {
            RaiseKeptWindow(open);
            return;
        }
        auto* ask = new ASkEnterFGeoupDlg(this);
        ask->setGroupText(TabTr("您将申请加入群") + QStringLiteral("\"%1\"").arg(groupId), name);
        ask->setGroupID(groupId);
        ask->setGroupKind(1);
        ask->show();
        connect(ask, &QObject::destroyed, this, &GroupListWidget::onRemoveEnterGroupDlgMap);
        mAskEnterGroupDlgMap.insert(groupId, ask);
        return;
    }
    const QString nick = services.ShowName().isEmpty() ? services.UserId() : services.ShowName();
    services.JoinGroupTree(services.UserId(), groupId, record.grouprelationid, nick, QString());
}

// Code 0 has a text of its own here, and a failed conversion also gives 0. The number flag is what
// keeps an unreadable code from being shown as a sent notice.
void GroupListWidget::onSendNoticeResult(const struSendGroupTreeNoticeRes& result)
{
    if (result.retcode.isEmpty())
        return;
    static const QMap<qint64, const char*> texts{{0, "群公告已发送！"},
                                                 {209021004, "用户无权限发布公告！"},
                                                 {209021005, "鉴权失败！"},
                                                 {209021006, "无收费号码不能发送离线短信！"},
                                                 {209021007, "未指定要发送的群！"},
                                                 {209021008, "发送群公告失败！"}};
    // A code that is no number is no success either: it shows nothing.
    bool number = false;
    const qint64 code = result.retcode.trimmed().toLongLong(&number);
    if (!number)
        return;
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        GroupUiServices::Get().ShowTip(this, TabTr("提示"), TabTr(it.value()), code == 0 ? 0 : 2);
}

void GroupListWidget::onReceiveTreeGroupInfoLogo(const CTreeGroupItem& group)
{
    // Only an open details window takes the logo; the row in the tree keeps its general picture.
    if (FGroupDetailsDlg* details = mFGroupDetailsDlgMap.value(group.groupid, nullptr))
        details->setTreeGroupLogo(group.localLogoPath, group.groupid);
}

// Asks for the members of an enterprise group once the user opens it. wantedHasSon says which
// gesture fits which row: a button click asks with "0" for groups without subgroups, an expansion
// with "1" for groups that have them.
void GroupListWidget::requestTreeMembers(const QModelIndex& index, const char* wantedHasSon)
{
    if (!index.isValid() || index.data(kTreeMemberState).toString() == QLatin1String("0") ||
        index.data(kRoleNodeKind).toString() != QLatin1String("2"))
        return;
    const QString id = index.data(kRoleGroupId).toString();
    if (id == QLatin1String(kPlaceholderId))
        return;
    // These roles are read under their enterprise meaning, as SetTreeRoles wrote them: subgroup
    // mark, owner id and relation id.
    const QString hasSon = index.data(kRolePolicy).toString();
    const QString owner = index.data(kRoleUnread).toString();
    const QString relation = index.data(kRoleMark).toString();
    QStandardItem* row = FindTreeItem(id);
    // The placeholder has done its work once the row is opened, so it goes before the gesture is
    // compared.
    RemoveChildItemByID(row, QString::fromLatin1(kPlaceholderId));
    if (hasSon != QLatin1String(wantedHasSon) || !row)
        return;
    // Set before the request goes out, so an answer that comes back at once can set it to "1"
    // without being overwritten.
    row->setData(QStringLiteral("0"), kTreeMemberState);
    // Remembers the group beyond a rebuild of the branch, so restoreTreeMembers can put its
    // members back.
    mTreeMembersAsked.insert(id);
    // For a group the user is in, the answer arrives in onSucceedGetTreeGroupMemberList; for
    // another one in onGetGroupTreePartMemberListResult. Both reopen the row for asking.
    if (CGroupMgr::GetInstance()->IsGroupExist(id)) {
        mTreeItemClicked = true;
        fetchMembers(id);
    } else {
        GroupUiServices::Get().RequestTreeMembers(owner, id, relation, QStringLiteral("1"),
                                                  QString::number(GetQueryGroupMemberPerPageSize()));
    }
}

void GroupListWidget::onClickedChildViewItem(const QModelIndex& index)
{
    requestTreeMembers(index, "0");
}

void GroupListWidget::onClickedFatherViewItem(const QModelIndex& index)
{
    // Asks only while the row really stands open.
    if (ui->treeView->isExpanded(index))
        requestTreeMembers(index, "1");
}

namespace {

// A member row of a tree group: kind "1", the member picture, the user id.
void SetMemberRoles(QStandardItem* row, const QString& userId)
{
    row->setData(QStringLiteral("1"), kRoleNodeKind);
    row->setData(QIcon(CachedPicture(QString::fromLatin1(kTreeMemberPicture))), Qt::DecorationRole);
    row->setData(userId, kRoleGroupId);
}

// Gives the role as text for the picture path role of a member row, where the enterprise member
// list stores its own affiliation value. An unlisted value gives a null string.
QString AffiliationText(int affiliation)
{
    switch (affiliation) {
        case Affiliation_Owner:
            return QStringLiteral("owner");
        case Affiliation_Member:
            return QStringLiteral("member");
        case Affiliation_Admin:
            return QStringLiteral("admin");
        default:
            return QString();
    }
}

}  // namespace

// Merges one page of members into the group's row. Known members are updated where they stand and
// new ones added, and nobody is removed, because one page does not say who has left.
void GroupListWidget::onGetGroupTreePartMemberListResult(const MemberTreeListMap& members,
                                                         const QString& groupId)
{
    QStandardItem* row = FindTreeItem(groupId);
    if (!row)
        return;
    RemoveChildItemByID(row, QString::fromLatin1(kPlaceholderId));
    row->setData(QStringLiteral("1"), kTreeMemberState);
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const CTreeGroupMemberItem& m = it.value();
        const QString shown = m.nick.isEmpty() ? m.gpmemid : m.nick;
        QStandardItem* member = FindChildItemByID(row, m.gpmemid);
        const bool made = !member;
        if (made)
            member = new QStandardItem;
        member->setText(shown);
        SetMemberRoles(member, m.gpmemid);
        member->setData(m.desc, kRoleUnread);
        // On member rows the picture path role holds the affiliation and the unread role the
        // description.
        member->setData(m.affiliation, kRolePicturePath);
        member->setData(QStringLiteral("1"), kTreeMemberState);
        member->setData(shown, kRoleSortKey);
        // Inserted only after the roles are set, so the row appears complete. New members go to
        // the top, above the subgroups.
        if (made)
            row->insertRow(0, member);
    }
}

// Gives each stored member as display name, user id and role text, in that order; the callers use
// the positions 0, 1 and 2.
QList<QStringList> GroupListWidget::sortedTreeMembers(const QString& groupId)
{
    GroupUiServices& services = GroupUiServices::Get();
    QList<QStringList> members;
    const QMap<QString, CGroupMemberSummary> stored = services.GroupMembers(groupId);
    for (const CGroupMemberSummary& m : stored)
        members.append({services.MemberDisplayName(groupId, m.m_strUserID), m.m_strUserID,
                        AffiliationText(m.m_nAffiliation)});
    // Highest text first: each is put on top in turn, so the rows end up in ascending order.
    std::stable_sort(members.begin(), members.end(),
                     [](const QStringList& a, const QStringList& b) { return b[0] < a[0]; });
    return members;
}

void GroupListWidget::onGetAllMemberOK(const QString& groupId)
{
    const QList<QStringList> members = sortedTreeMembers(groupId);
    QStandardItem* row = FindTreeItem(groupId);
    if (!row)
        return;
    // The complete list is known here, so the member rows are built anew and people who have left
    // disappear. Subgroups are kept.
    RemoveMemberItems(row);
    for (const QStringList& m : members) {
        // Also takes away another child that still carries this id, so the member ends up with a
        // single row.
        RemoveChildItemByID(row, m[1]);
        auto* member = new QStandardItem(m[0]);
        SetMemberRoles(member, m[1]);
        member->setData(QString(), kRoleUnread);
        member->setData(QString(), kRoleSortKey);
        if (!m[2].isEmpty())
            member->setData(m[2], kRolePicturePath);
        row->insertRow(0, member);
    }
    if (!groupId.isEmpty())
        ui->treeView->setCurrentIndex(row->index());
    // Giving the open window its id again makes it take up the group anew, now that the members
    // are complete.
    if (FGroupDetailsDlg* details = mFGroupDetailsDlgMap.value(groupId, nullptr))
        details->setTreeGroupID(groupId);
}

// Updates the rows from the stored members without clearing them first. Existing rows keep their
// place, and new ones go on top.
void GroupListWidget::fillTreeMembers(QStandardItem* row, const QString& groupId)
{
    for (const QStringList& m : sortedTreeMembers(groupId)) {
        QStandardItem* member = FindChildItemByID(row, m[1]);
        const bool made = !member;
        if (made)
            member = new QStandardItem;
        member->setText(m[0]);
        SetMemberRoles(member, m[1]);
        member->setData(QString(), kRoleUnread);
        member->setData(QString(), kRoleSortKey);
        // An invalid QVariant empties the role, so a member who no longer has a known role does
        // not keep the old text.
        member->setData(m[2].isEmpty() ? QVariant() : QVariant(m[2]), kRolePicturePath);
        if (made)
            row->insertRow(0, member);
    }
}

// A new group list clears the whole model, and the next tree result brings the groups back without
// members. This refills the groups opened before from stored data, without a new request.
void GroupListWidget::restoreTreeMembers()
{
    for (const QString& groupId : qAsConst(mTreeMembersAsked)) {
        QStandardItem* row = FindTreeItem(groupId);
        if (!row)
            continue;
        // A row kept from an earlier branch keeps the member rows it has.
        bool shown = false;
        for (int i = 0; i < row->rowCount() && !shown; ++i)
            shown = row->child(i) && row->child(i)->data(kRoleNodeKind).toString() == QLatin1String("1");
        // Without stored members the placeholder has to stay, or the row could no longer be
        // expanded to ask for them.
        if (shown || sortedTreeMembers(groupId).isEmpty())
            continue;
        RemoveChildItemByID(row, QString::fromLatin1(kPlaceholderId));
        fillTreeMembers(row, groupId);
    }
}

void GroupListWidget::onSucceedGetTreeGroupMemberList(const QString& groupId, int errorCode, const QString&)
{
    QStandardItem* row = FindTreeItem(groupId);
    if (!row)
        return;
    // Reset on failure too, so that the user can open the row again to repeat the request.
    row->setData(QStringLiteral("1"), kTreeMemberState);
    if (errorCode == 0)
        fillTreeMembers(row, groupId);
    // The selection moves only if the user had opened a row. Members fetched for other reasons,
    // such as a details window, leave it where it is.
    if (mTreeItemClicked) {
        mTreeItemClicked = false;
        if (!groupId.isEmpty())
            ui->treeView->setCurrentIndex(row->index());
    }
}

void GroupListWidget::onReceiveTreeGroupNotice(const CMessage& message)
{
    // Only an open details window shows the notice: its list is loaded first, then the page is
    // drawn from it.
    if (FGroupDetailsDlg* details = mFGroupDetailsDlgMap.value(message.GetPeerGroupID(), nullptr)) {
        details->loadGroupNotices(message.GetPeerGroupID());
        details->refreshNoticePage();
    }
}

}  // namespace KOVXU
