#include "client/UI/Group/SessionListWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/KeptWindows.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Group/ListBlink.h"
#include "client/UI/Group/SessionListWidgetForm.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"

#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QMenu>

namespace KOVXU {

namespace {

const char kBarPolicyBadge[] = "../Resources/Skins_1/Icon/Message_status_2.png";

// The blink phase and its direction, shared by the process (there is one chat-bar list).
int g_barPhase = 0;
bool g_barForward = true;

QString ListTr(const char* text)
{
    return QCoreApplication::translate("SessionListWidget", text);
}

QString BarPicture()
{
    return GetClientPath(kPathSkinBackground) + QStringLiteral("FGroup_DefaultHead_0.png");
}

QString BarOwnerMark()
{
    return GetClientPath(kPathSkinBackground) + QStringLiteral("FGroup_Owner.png");
}

// "0" for an owned chat bar, "1" for any other, then the lower-case pinyin of the name.
QString BarSortKey(const QString& name, bool owned)
{
    const QString pinyin = QString::fromLatin1(ToPinyin(GbkText::ToByteArray(name), false)).toLower();
    return (owned ? QStringLiteral("0") : QStringLiteral("1")) + pinyin;
}

// The stored receive policy as the list uses it: 1 to 6, with "none stored" taken as 2.
int BarPolicy(const QString& groupId)
{
    int policy = CGroupMgr::GetInstance()->GetGroupMsgPolicy(groupId);
    if (policy < 1 || policy > 6)
        policy = policy == 0 ? 2 : 0;
    return policy;
}

bool BarBadged(int policy)
{
    return policy >= 3 && policy <= 6;
}

}  // namespace

SessionListWidget::SessionListWidget(QWidget* parent) : QWidget(parent), ui(new Ui::SessionListWidget)
{
    ui->setupUi(this);
    intializeUI();
    qRegisterMetaType<CGroupDetail>("CGroupDetail");
    qRegisterMetaType<CGroupSummary>("CGroupSummary");
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    connect(mgr, &CGroupMgr::Response_GetGroupList, this, &SessionListWidget::onGetTmpGroupListResult);
    connect(mgr, &CGroupMgr::Signal_New_Member, this, &SessionListWidget::onNewMemberEnter);
    connect(mgr, &CGroupMgr::Response_DeleteGroup, this, &SessionListWidget::onDeleteATmpFGroupResult);
    connect(mgr, &CGroupMgr::Signal_Deled_Group, this, &SessionListWidget::onTmpFGroupDeletedResult);
    connect(mgr, &CGroupMgr::Signal_MemberKicked, this, &SessionListWidget::onMemberKickedFromTmpGroup);
    connect(mgr, &CGroupMgr::Response_QuitGroup, this, &SessionListWidget::onQuitTmpFGroupResult);
    connect(mgr, &CGroupMgr::Signal_Member_Quit, this,
            &SessionListWidget::onOtherFGrpMemberReceiveXXXExitTmpFGroup);
    connect(mgr, &CGroupMgr::Response_SubmitGroupConfig, this, &SessionListWidget::onSetTmpFGroupName);
    connect(mgr, &CGroupMgr::Signal_GroupConfigUpdate, this, &SessionListWidget::onRcvTmpFGroupName);
    connect(mgr, &CGroupMgr::Signal_SessionMsgPolicyChange, this, &SessionListWidget::ChangeSessionMsgUI);
}

SessionListWidget::~SessionListWidget()
{
    delete ui;
}

SessionTreeView* SessionListWidget::treeView() const
{
    return ui->sessionTreeView;
}

QAction* SessionListWidget::createAction() const
{
    return ui->actionCreateTmpSession;
}

void SessionListWidget::intializeUI()
{
    mModel = new QStandardItemModel(this);
    ui->sessionTreeView->setModel(mModel);
    mModel->setSortRole(38);
    connect(ui->sessionTreeView, &QWidget::customContextMenuRequested, this,
            &SessionListWidget::onSessionTreeViewCustomContextMenuRequested);
    connect(ui->sessionTreeView, &QAbstractItemView::doubleClicked, this,
            &SessionListWidget::onDoubleClickedViewItem);
    mRightKeyMenu = new QMenu(this);
    for (QAction* a : {ui->actionSendRide8Msg, ui->actionSetTmpGroupName, ui->actionTmpGrpInviteFriend,
                       ui->actionDeleteTmpSession, ui->actionQuitTmpSeesion})
        mRightKeyMenu->addAction(a);
    connect(mRightKeyMenu, &QMenu::triggered, this, &SessionListWidget::onRightKeyMenuTriggered);
    mMsgMenu = new QMenu(ListTr("聊吧消息设置"), this);
    for (QAction* a : policyActions())
        mMsgMenu->addAction(a);
    connect(mMsgMenu, &QMenu::triggered, this, &SessionListWidget::onTmpGroupMsgMenu);
    mRightKeyMenu->insertMenu(ui->actionSetTmpGroupName, mMsgMenu);
    mContextIndex = QPersistentModelIndex();
    mBlinkTimer = new QTimer(this);
    mBlinkTimer->setSingleShot(true);
    connect(mBlinkTimer, &QTimer::timeout, this, &SessionListWidget::slotFlicker);
}

QList<QAction*> SessionListWidget::policyActions() const
{
    return {ui->action_openTmp, ui->action_recvAndTiTmp, ui->action_recvNoTiTmp, ui->action_noTiButTmp,
            ui->action_NoRecvTmp};
}

QString SessionListWidget::Bold(const QString& text)
{
    return QStringLiteral("<span style=\" font-weight:600;\">%1</span>").arg(text.toHtmlEscaped());
}

// ---- Rows ----

void SessionListWidget::appendRow(const QString& groupId)
{
    const CGroupSummary s = CGroupMgr::GetInstance()->GetGroupSummary(groupId);
    const QString name = s.m_strGroupName.isEmpty() ? groupId : s.m_strGroupName;
    auto* item = new QStandardItem(name);
    item->setData(name, Qt::DisplayRole);
    item->setData(name, 33);
    item->setData(QIcon(BarPicture()), Qt::DecorationRole);
    item->setData(groupId, 34);
    const bool owned = s.m_nAffiliation == Affiliation_Owner;
    if (owned) {
        item->setData(true, 36);
        item->setData(BarOwnerMark(), 49);
    }
    item->setData(BarSortKey(name, owned), 38);
    const int policy = BarPolicy(groupId);
    item->setData(policy, 37);
    if (BarBadged(policy))
        item->setData(QString::fromLatin1(kBarPolicyBadge), 39);
    item->setEditable(false);
    mModel->appendRow(item);
}

QStandardItem* SessionListWidget::onFindItem(const QString& groupId) const
{
    if (!mModel)
        return nullptr;
    for (int i = 0; i < mModel->rowCount(); ++i) {
        QStandardItem* row = mModel->item(i);
        if (row && row->data(34).toString() == groupId)
            return row;
    }
    return nullptr;
}

QStringList SessionListWidget::rowIds() const
{
    QStringList ids;
    for (int i = 0; i < mModel->rowCount(); ++i)
        ids << mModel->item(i)->data(34).toString();
    return ids;
}

void SessionListWidget::onGetTmpGroupListResult(const QString& error)
{
    if (!error.isNull()) {
        RCS_LOG(1, "KOVXU::SessionListWidget", "%s", "get temp group list failed!");
        return;
    }
    mModel->clear();
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    for (const QString& id : mgr->GetAllGroupIDs())
        if (mgr->GetGroupSummary(id).m_nGroupType == GroupType_ChatBar)
            appendRow(id);
    mModel->sort(0);
    // The rows were made anew: those still blinking carry the phase again at the next step.
}

void SessionListWidget::renameRow(QStandardItem* item, const CGroupDetail& detail)
{
    item->setData(detail.m_strGroupName, Qt::DisplayRole);
    item->setData(detail.m_strGroupName, 33);
    item->setData(BarSortKey(detail.m_strGroupName, detail.m_nAffiliation == Affiliation_Owner), 38);
}

void SessionListWidget::dropChatBar(const QString& groupId)
{
    if (QStandardItem* item = onFindItem(groupId))
        mModel->removeRow(item->row());
    if (KovChatGroupDlg* window = mTmpChatDlgMap.value(groupId))
        window->close();
}

// ---- Context menu ----

void SessionListWidget::onSessionTreeViewCustomContextMenuRequested(const QPoint& pos)
{
    const QModelIndex index = ui->sessionTreeView->indexAt(pos);
    mContextIndex = index;
    if (!index.isValid())
        return;
    if (index.data(36).toBool()) {
        for (QAction* a :
             {ui->actionSetTmpGroupName, ui->actionTmpGrpInviteFriend, ui->actionDeleteTmpSession})
            mRightKeyMenu->addAction(a);
        mRightKeyMenu->removeAction(ui->actionQuitTmpSeesion);
    } else {
        mRightKeyMenu->addAction(ui->actionQuitTmpSeesion);
        for (QAction* a :
             {ui->actionSetTmpGroupName, ui->actionTmpGrpInviteFriend, ui->actionDeleteTmpSession})
            mRightKeyMenu->removeAction(a);
    }
    const int policy = BarPolicy(index.data(34).toString());
    if (policy >= 1 && policy <= 5) {
        const QList<QAction*> checks = policyActions();
        for (int i = 0; i < checks.size(); ++i)
            checks[i]->setChecked(i + 1 == policy);
    }
    slot_NetworkStatus(mNetStatus);
    mRightKeyMenu->popup(ui->sessionTreeView->viewport()->mapToGlobal(pos));
}

bool SessionListWidget::refuseOffline(const char* tip)
{
    if (!GroupUiServices::Get().IsOffline())
        return false;
    GroupUiServices::Get().ShowTip(this, ListTr("提示"), ListTr(tip), 2);
    return true;
}

void SessionListWidget::onRightKeyMenuTriggered(QAction* action)
{
    if (action == ui->actionSendRide8Msg) {
        if (!refuseOffline("您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！"))
            onDoubleClickedViewItem(mContextIndex);
    } else if (action == ui->actionSetTmpGroupName) {
        requestSetTmpFGroupName();
    } else if (action == ui->actionTmpGrpInviteFriend) {
        selectFriendAsTmpGroupMember(mContextIndex.data(34).toString());
    } else if (action == ui->actionDeleteTmpSession) {
        requestDeleteTmpFGroup();
    } else if (action == ui->actionQuitTmpSeesion) {
        requestQuitTmpFGroup();
    }
}

void SessionListWidget::onTmpGroupMsgMenu(QAction* action)
{
    if (refuseOffline("您已经处于离线状态，暂时无法设置，请上线后再次尝试！"))
        return;
    const QList<QAction*> checks = policyActions();
    const int code = checks.indexOf(action) + 1;
    if (code < 1)
        return;
    for (QAction* a : checks)
        a->setChecked(a == action);
    CGroupDetail detail;
    detail.m_strGroupID = mContextIndex.data(34).toString();
    detail.m_nMsgPolicy = IntToGroupMsgPolicy(code);
    if (CGroupMember().Request_SetDetail(detail, CGroupMemberDetail()) && mContextIndex.isValid())
        mModel->itemFromIndex(mContextIndex)->setData(code, 37);
}

void SessionListWidget::requestSetTmpFGroupName()
{
    if (refuseOffline("您已经处于离线状态，暂时无法修改聊吧名称，请上线后再次尝试！"))
        return;
    const QPersistentModelIndex row = mContextIndex;
    if (!row.isValid())
        return;
    auto* input = new XInPutDlg(nullptr);
    input->setInputType(row.data(33).toString(), XInPutDlg::kRenameChatBar, QString());
    // The row is read again after the dialog: the list may have changed meanwhile.
    if (GroupUiServices::Get().Exec(input) == QDialog::Accepted && row.isValid()) {
        const QString name = input->inputText();
        const QString groupId = row.data(34).toString();
        CGroupDetail detail;
        detail.m_strGroupID = groupId;
        detail.m_strGroupName = name;
        detail.m_nGroupType = GroupType_ChatBar;
        detail.m_nGroupSort = 0;
        CGroup(groupId).Request_SetConfig(detail, QString());
    }
    delete input;
}

void SessionListWidget::requestDeleteTmpFGroup()
{
    if (refuseOffline("您已经处于离线状态，暂时无法解散聊吧，请上线后再次尝试！"))
        return;
    // The right-clicked row, held as the list changes: never another chat bar that took its place.
    const QPersistentModelIndex row = mContextIndex;
    if (!row.isValid())
        return;
    const QString groupId = row.data(34).toString();
    if (GroupUiServices::Get().AskQuestion(this, ListTr("提示"),
                                           ListTr("确定删除聊吧？删除后此聊吧将会解散。"), 1) != 1)
        return;
    CGroup(groupId).Request_DeleteGroup(QStringLiteral("Reason"));
}

void SessionListWidget::requestQuitTmpFGroup()
{
    if (refuseOffline("您已经处于离线状态，暂时无法退出群组，请上线后再次尝试！"))
        return;
    const QPersistentModelIndex row = mContextIndex;
    if (!row.isValid())
        return;
    const QString groupId = row.data(34).toString();
    if (GroupUiServices::Get().AskQuestion(this, ListTr("提示"),
                                           ListTr("确定退出聊吧？退出后，将不再收到此聊吧的信息。"), 1) != 1)
        return;
    CGroup(groupId).Request_QuitGroup();
}

void SessionListWidget::slot_NetworkStatus(int status)
{
    mNetStatus = status;
    for (QAction* a : mRightKeyMenu->actions())
        a->setEnabled(status == 1);
}

// ---- Answers and notices of the group manager ----

void SessionListWidget::onDeleteATmpFGroupResult(const QString& error, const CGroupSummary& summary)
{
    if (summary.m_nGroupType != GroupType_ChatBar)
        return;
    GroupUiServices& services = GroupUiServices::Get();
    if (!error.isNull()) {
        services.ShowMessage(this, ListTr("提示"),
                             ListTr("解散聊吧") + Bold(summary.m_strGroupName) + ListTr("失败！"), 2);
        return;
    }
    services.ShowMessage(this, ListTr("提示"), ListTr("您已成功解散聊吧:") + Bold(summary.m_strGroupName), 0);
    if (onFindItem(summary.m_strGroupID))
        dropChatBar(summary.m_strGroupID);
}

void SessionListWidget::onTmpFGroupDeletedResult(const CGroupSummary& summary, const QString&, const QString&)
{
    if (summary.m_nGroupType == GroupType_ChatBar && onFindItem(summary.m_strGroupID))
        dropChatBar(summary.m_strGroupID);
}

void SessionListWidget::onQuitTmpFGroupResult(const CGroupSummary& summary, const QString&,
                                              const QString& groupId)
{
    if (summary.m_nGroupType != GroupType_ChatBar)
        return;
    if (onFindItem(groupId))
        dropChatBar(groupId);
    GroupUiServices::Get().ShowTip(this, ListTr("提示"),
                                   ListTr("您已成功退出聊吧:") + Bold(summary.m_strGroupName), 0);
}

void SessionListWidget::onMemberKickedFromTmpGroup(const QString& groupId, const QString& actorId,
                                                   const QString&)
{
    if (!onFindItem(groupId))
        return;
    dropChatBar(groupId);
    const CGroup group(groupId);
    const CGroupMember actor(groupId, actorId);
    const QString text = Bold(group.GetGroupName()) + ListTr(" 吧主 ") +
                         Bold(QStringLiteral("%1(%2)").arg(IsolatePeerText(actor.GetMemberNick()), actorId)) +
                         ListTr("已将您移出该聊吧");
    GroupUiServices::Get().ShowMessage(this, ListTr("提示"), text, 1);
}

void SessionListWidget::onOtherFGrpMemberReceiveXXXExitTmpFGroup(const CGroupDetail& detail,
                                                                 const CGroupMemberDetail& member)
{
    if (detail.m_nGroupType != GroupType_ChatBar)
        return;
    if (KovChatGroupDlg* window = mTmpChatDlgMap.value(detail.m_strGroupID))
        window->removeMember(member.m_strUserID);
    if (detail.m_nAffiliation == Affiliation_Owner || detail.m_nAffiliation == Affiliation_Admin)
        GroupUiServices::Get().ShowTip(
            this, ListTr("提示"),
            Bold(QStringLiteral("%1(%2)").arg(IsolatePeerText(member.m_strNick), member.m_strUserID)) +
                ListTr("退出聊吧") + Bold(detail.m_strGroupName),
            0);
}

void SessionListWidget::onNewMemberEnter(const CGroupDetail& detail, const CGroupMemberDetail& member,
                                         const QString&)
{
    if (detail.m_nGroupType != GroupType_ChatBar || member.m_strUserID != GroupUiServices::Get().UserId())
        return;
    CGroup group(detail.m_strGroupID);
    int tries = 0;
    while (group.Request_GetMemberList(1, GetQueryGroupMemberPerPageSize()) == 2 && tries++ < 3) {
    }
}

void SessionListWidget::onSetTmpFGroupName(const QString& error, const CGroupDetail& detail)
{
    if (!error.isNull())
        return;
    if (QStandardItem* item = onFindItem(detail.m_strGroupID)) {
        renameRow(item, detail);
        mModel->sort(0);
    }
}

void SessionListWidget::onRcvTmpFGroupName(const CGroupDetail& detail)
{
    if (QStandardItem* item = onFindItem(detail.m_strGroupID))
        renameRow(item, detail);
}

void SessionListWidget::ChangeSessionMsgUI(const CGroupDetail& detail)
{
    QStandardItem* item = onFindItem(detail.m_strGroupID);
    if (!item)
        return;
    const int policy = GroupMsgPolicyToInt(detail.m_nMsgPolicy);
    item->setData(policy, 37);
    if (BarBadged(policy))
        item->setData(QString::fromLatin1(kBarPolicyBadge), 39);
}

// ---- Adding members ----

void SessionListWidget::selectFriendAsTmpGroupMember(const QString& groupId)
{
    if (refuseOffline("您已经处于离线状态，暂时无法邀请好友，请上线后再次尝试！"))
        return;
    if (ChoiceGroupMembers* open = mSelectMemDlgMap.value(groupId)) {
        RaiseKeptWindow(open);
        return;
    }
    auto* picker = new ChoiceGroupMembers(nullptr);
    picker->setUsedType(1);
    picker->setGroupID(groupId);
    picker->initData();
    picker->setTitle(ListTr("选择聊吧成员"));
    picker->show();
    // Beside the main panel, which may stay on top of it.
    BDialog::placeBeside(picker, window());
    mSelectMemDlgMap.insert(groupId, picker);
    connect(picker, &QObject::destroyed, this, &SessionListWidget::onRemoveSelectMemDlgMap);
    connect(picker, &ChoiceGroupMembers::signalSelectedFriendMap, this,
            &SessionListWidget::onSelectFriensAsTmpFGroupMember);
}

void SessionListWidget::onSelectFriensAsTmpFGroupMember(const QMap<QString, QStringList>& chosen,
                                                        const QString& groupId)
{
    if (chosen.isEmpty())
        return;
    if (CGroup(groupId).Request_InviteGroup(chosen.keys(), QString()) == 8)
        GroupUiServices::Get().ShowMessage(
            this, ListTr("提示"), ListTr("聊吧成员已超过%1个，请重新选择。").arg(GetMaxTempGroupMemberSize()),
            1);
}

void SessionListWidget::onRemoveSelectMemDlgMap(QObject* picker)
{
    ForgetKeptWindow(mSelectMemDlgMap, picker, true);
}

// ---- Chat windows ----

KovChatGroupDlg* SessionListWidget::createChatWindow(const QString& groupId, Opened how)
{
    const CGroupSummary summary = CGroupMgr::GetInstance()->GetGroupSummary(groupId);
    auto* window = new KovChatGroupDlg(nullptr);
    mTmpChatDlgMap.insert(groupId, window);
    window->setChatIdAndType(groupId, 0);
    if (summary.m_nAffiliation == Affiliation_Owner)
        window->showAddMemberButton(true);
    window->setFGroupID(groupId);
    window->setChatID(groupId);
    window->setPreassignMode(false);
    window->setHeadIcon(BarPicture());
    QString name = summary.m_strGroupName;
    if (how == Opened::ByList)
        if (QStandardItem* item = onFindItem(groupId))
            name = item->data(33).toString();
    window->setDisplayName(name.isEmpty() ? groupId : name);
    if (how == Opened::ByList)
        window->updateMsgPolicyIcon(CGroup(groupId).GetDetail());
    connect(window, &QObject::destroyed, this, &SessionListWidget::onRemoveIteratorKovChatGroupDlgMap);
    connect(window, &KovChatGroupDlg::signalAddMember2TmpGroup, this,
            &SessionListWidget::selectFriendAsTmpGroupMember);
    connect(window, &KovChatGroupDlg::sig_openFriendProInfo, this, &SessionListWidget::sig_openFriendProInfo);
    connect(window, &KovChatGroupDlg::signalShareFriendGrpChatDlg, this,
            &SessionListWidget::signalShareToFriendGrpListWt);
    connect(window, &KovChatGroupDlg::signalShareBroadcastGrpChatDlg, this,
            &SessionListWidget::signalShareToBroadcastGrpListWt);
    if (how == Opened::ByList || how == Opened::ByRaise)
        relayMemberActions(window);
    // Every window asks for what was held for its chat bar once its page is loaded: a window
    // opened from the list would otherwise leave those messages held for good.
    connect(window, &KovChatGroupDlg::signalGroupGetBlockedMsg, this,
            &SessionListWidget::signalGroupGetBlockedMsg);
    connect(CGroupMgr::GetInstance(), &CGroupMgr::Response_GetGroupMember, window,
            &KovChatGroupDlg::slotRefreshfromDisplayName);
    return window;
}

void SessionListWidget::relayMemberActions(KovChatGroupDlg* window)
{
    if (mRelayed.contains(window))
        return;
    mRelayed.append(window);
    connect(window, &KovChatGroupDlg::sig_chatWithGMebmber, this, &SessionListWidget::sig_chatWithGMebmber);
    connect(window, &KovChatGroupDlg::signalLookSelfDetails, this, &SessionListWidget::signalLookSelfDetails);
}

KovChatGroupDlg* SessionListWidget::isCatDlgContains(const QString& groupId) const
{
    return mTmpChatDlgMap.value(groupId, nullptr);
}

void SessionListWidget::onDoubleClickedViewItem(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString groupId = index.data(34).toString();
    if (KovChatGroupDlg* open = mTmpChatDlgMap.value(groupId)) {
        emit onDoubleClickedSessionViewItem(groupId, open);
        return;
    }
    const QPersistentModelIndex row = index;
    KovChatGroupDlg* window = createChatWindow(groupId, Opened::ByList);
    emit onDoubleClickedSessionViewItem(groupId, window);
    if (row.isValid())
        mModel->itemFromIndex(row)->setData(QString(), 35);
    emit signalSessionMsgReaded2RecentSession(groupId);
}

void SessionListWidget::currentCatDlgShow(const QString& groupId)
{
    if (mTmpChatDlgMap.contains(groupId)) {
        KovChatGroupDlg* window = mTmpChatDlgMap.value(groupId);
        if (!window)
            return;
        relayMemberActions(window);
        if (window->isMinimized()) {
            const CGroupSummary summary = CGroupMgr::GetInstance()->GetGroupSummary(groupId);
            window->setFGroupID(groupId);
            window->setHeadIcon(BarPicture());
            window->setDisplayName(summary.m_strGroupName.isEmpty() ? groupId : summary.m_strGroupName);
            window->showNormal();
        }
        if (!window->isVisible()) {
            window->show();
            window->activateWindow();
        }
        if (QStandardItem* item = onFindItem(groupId))
            item->setData(QString(), 35);
        return;
    }
    createChatWindow(groupId, Opened::ByRaise)->show();
}

void SessionListWidget::onShowReceivedSessionMsg(const QString& groupId)
{
    if (CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nGroupType != GroupType_ChatBar)
        return;
    if (!mTmpChatDlgMap.contains(groupId)) {
        createChatWindow(groupId, Opened::ByNotice);
        RCS_LOG(2, "KOVXU::SessionListWidget", "inster the new temp group into mTmpChatDlgMap, groupID:%s",
                groupId.toUtf8().constData());
    }
    currentCatDlgShow(groupId);
}

void SessionListWidget::onReceiveFGroupMsg(const CMessage& message)
{
    const int kind = message.GetKind();
    if (kind != 3 && kind != 9 && kind != 10)
        return;
    const QString groupId = message.GetPeerGroupID();
    if (CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nGroupType != GroupType_ChatBar)
        return;
    if (mTmpChatDlgMap.contains(groupId)) {
        if (KovChatGroupDlg* window = mTmpChatDlgMap.value(groupId))
            window->appendMessage(message);
    } else {
        KovChatGroupDlg* window = createChatWindow(groupId, Opened::ByMessage);
        window->appendMessage(message);
        RCS_LOG(2, "KOVXU::SessionListWidget", "inster the new temp group into mTmpChatDlgMap, groupID:%s",
                groupId.toUtf8().constData());
    }
    // The message text is the user's: only its kind and ids reach the log.
    RCS_LOG(3, "KOVXU::SessionListWidget", "held message of kind %d for %s", kind,
            groupId.toUtf8().constData());
}

void SessionListWidget::onRemoveIteratorKovChatGroupDlgMap(QObject* window)
{
    ForgetKeptWindow(mTmpChatDlgMap, window, false);
    mRelayed.removeAll(window);
}

void SessionListWidget::createATmpFGroup(const QString& groupId)
{
    appendRow(groupId);
    mModel->sort(0);
    if (QStandardItem* item = onFindItem(groupId))
        onDoubleClickedViewItem(item->index());
}

// ---- Unread mark and blinking ----

void SessionListWidget::setTmpGroupUnreadCount(const QString& groupId)
{
    if (QStandardItem* item = onFindItem(groupId))
        item->setData(ListTr("未读消息") + QStringLiteral("(%1)").arg(CGroup::GetUnReadMsgNum(groupId)), 35);
}

void SessionListWidget::onRecentTmpGrpMsgAlreadyReaded(const QString& groupId, bool isGroup)
{
    if (isGroup)
        return;
    if (QStandardItem* item = onFindItem(groupId))
        item->setData(QString(), 35);
}

void SessionListWidget::appendOneFlicker(const QString& groupId)
{
    mFlickerList.append(groupId);
    if (mFlickerList.size() == 1 && !mBlinkTimer->isActive())
        slotFlicker();
}

void SessionListWidget::removeOneFlicker(const QString& groupId)
{
    if (!mFlickerList.contains(groupId))
        return;
    mFlickerList.removeAll(groupId);
    if (QStandardItem* item = onFindItem(groupId))
        item->setData(0, 50);
}

int SessionListWidget::flickerPhase()
{
    return g_barPhase;
}

void SessionListWidget::slotFlicker()
{
    if (mFlickerList.isEmpty() || !isVisible())
        return;
    const int delay = StepBlinkPhase(g_barPhase, g_barForward);
    const QStringList ids = mFlickerList;
    for (const QString& id : ids)
        if (QStandardItem* item = onFindItem(id))
            item->setData(g_barPhase, 50);
    mBlinkTimer->start(delay);
}

void SessionListWidget::showEvent(QShowEvent* event)
{
    // A cycle that ended while the list was hidden starts again.
    if (!mFlickerList.isEmpty() && !mBlinkTimer->isActive())
        slotFlicker();
    QWidget::showEvent(event);
}

}  // namespace KOVXU
