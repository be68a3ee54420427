/*
 * Holds the group list and the chat bar list as the two pages of one stacked widget and runs the
 * flows around them: creating groups and chat bars, join requests, looking up a group by id and
 * showing refusals. Requests go out through CGroupMgr and their answers come back as its signals,
 * so a flow is split between a request method and a later slot that share state. Creation carries
 * the chosen members in m_pendingMembers, and a look-up carries m_lookedUpGroupId and m_groupInfo.
 * Windows that stay open are kept in maps by applicant or group id and taken out again when they
 * are destroyed. Limits are checked before a creation dialog opens, and error codes become texts
 * in a single table.
 */
#include "client/UI/Group/GroupSessionWidget.h"

#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/FindFriendWindows.h"
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/KeptWindows.h"
#include "client/UI/Group/SplitTempGroupName.h"
#include "client/UI/Group/ui_GroupListWidget.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QMenu>

namespace KOVXU {

namespace {

// The tab that instance() hands out: set by the constructor and reset by the destructor, so it is
// null before the first tab exists and after the current one is gone.
GroupSessionWidget* g_instance = nullptr;

// Looks texts up under the fixed context "GroupSessionWidget", which lets code outside a widget's
// tr() use the same translations. The Chinese source text is the lookup key, so editing a literal
// also detaches its translation.
QString FrameTr(const char* text)
{
    return QCoreApplication::translate("GroupSessionWidget", text);
}

// Refusal codes that ErrorText compares against. The same code can lead to different texts:
// 206100101 reads as a dissolved group after an application, but as an internal error after an
// invitation.
const uint kCodeDissolved = 206100101;
const uint kCodeInternal107 = 206100107;
const uint kCodeFull = 206100108;
const uint kCodeInternal109 = 206100109;
const uint kCodeDissolvedToo = 206100110;
const uint kCodeNoQuit = 206100111;
const uint kCodeNoRight = 206100120;
const uint kCodeTooMany = 206100127;

}  // namespace

GroupSessionWidget::GroupSessionWidget(QWidget* parent) : QWidget(parent)
{
    // Must come first: it creates the buttons, the stacked pages and the two lists that
    // initCreateMenu and the connections below use.
    setupUi(this);
    initCreateMenu();
    g_instance = this;
    connect(gsTopButtonGroup, &Q3ButtonGroup::clicked, this,
            &GroupSessionWidget::on_gsTopButtonGroup_clicked);
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    connect(mgr, &CGroupMgr::Response_CreateGroup, this, &GroupSessionWidget::onSucceedCreateFGroupReturn);
    // A queued signal stores copies of its arguments through Qt's meta-type system, so these types
    // have to be registered before such a delivery can carry them.
    qRegisterMetaType<CGroupDetail>("CGroupDetail");
    qRegisterMetaType<CGroupMemberDetail>("CGroupMemberDetail");
    qRegisterMetaType<SearchListVec>("SearchListVec");
    // The tab is connected to itself because strangerInfoCallBack may not touch windows directly.
    // With the default connection type an emission from another thread is queued to the tab's
    // thread, and one from the same thread runs the slot at once.
    connect(this, &GroupSessionWidget::sig_UpdateReceiveDlgHeadPic, this,
            &GroupSessionWidget::onChangeReceiveDlg);
    connect(mgr, &CGroupMgr::Response_SearchGroupInfo, this, &GroupSessionWidget::onGetGroupDetailByGroupId);
    connect(mgr, &CGroupMgr::SignalError_Applyed, this,
            &GroupSessionWidget::onFGroupApplyerReceiveErrorRequest);
    connect(mgr, &CGroupMgr::SignalError_Invited, this,
            &GroupSessionWidget::onFGroupInviteReceiveErrorRequest);
    connect(mgr, &CGroupMgr::SignalError_Invited_Accept, this,
            &GroupSessionWidget::onFGroupAcceptInviteReceiveErrorRequest);
    connect(mgr, &CGroupMgr::SignalError_Quit_Group, this,
            &GroupSessionWidget::onQuitGroupReceiveErrorRequest);
    connect(mgr, &CGroupMgr::SignalError_Change_Nick, this,
            &GroupSessionWidget::onChangeMemberNickReceiveErrorRequest);
    // The share signals of both lists are passed on through the same pair of signals, so a
    // receiver handles shares from groups and chat bars alike.
    connect(grpGrpWidget, &GroupListWidget::signalShareToFriendGrpListWt, this,
            &GroupSessionWidget::signalShareToFriendGrpListWt_2);
    connect(grpGrpWidget, &GroupListWidget::signalShareToBroadcastGrpListWt, this,
            &GroupSessionWidget::signalShareToBroadcastGrpListWt_2);
    connect(tmpSessionWidget, &SessionListWidget::signalShareToFriendGrpListWt, this,
            &GroupSessionWidget::signalShareToFriendGrpListWt_2);
    connect(tmpSessionWidget, &SessionListWidget::signalShareToBroadcastGrpListWt, this,
            &GroupSessionWidget::signalShareToBroadcastGrpListWt_2);
}

GroupSessionWidget::~GroupSessionWidget()
{
    // The applicants' stranger objects outlive the tab: they must not call back into it.
    if (eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager())
        for (const QString& id : qAsConst(m_strangers))
            if (eLum::Person* person = strangers->GetPerson(id))
                person->UnRegisterCallBackFun(this, &GroupSessionWidget::strangerInfoCallBack);
    // A tab created later has already put itself here; destroying the older one must not reset
    // that pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

GroupSessionWidget* GroupSessionWidget::instance()
{
    return g_instance;
}

void GroupSessionWidget::SplitTempGroupName(std::string& bytes, std::size_t maxBytes)
{
    // The namespace has to be spelled out: inside the class the bare name finds this method, which
    // would then call itself without end.
    KOVXU::SplitTempGroupName(bytes, maxBytes);
}

// Fills the menu with actions that belong to the two lists. The menu does not own them, and
// onButtonMenuTriggered recognises the choice by comparing pointers with the same two actions.
void GroupSessionWidget::initCreateMenu()
{
    m_slideIdle = true;
    m_pendingMembers.clear();
    m_createMenu = new QMenu(this);
    QAction* group = grpGrpWidget->form()->actionCreateGroupGroup;
    QAction* chatBar = tmpSessionWidget->createAction();
    group->setIcon(QIcon(QStringLiteral("../Resources/Skins_1/Icon/Main_SearchFGroup.png")));
    chatBar->setIcon(QIcon(QStringLiteral("../Resources/Skins_1/Icon/Dlg_Grp_CreateRide8_2.png")));
    m_createMenu->addAction(group);
    m_createMenu->addAction(chatBar);
    connect(m_createMenu, &QMenu::triggered, this, &GroupSessionWidget::onButtonMenuTriggered);
}

// ---- Pages ----

void GroupSessionWidget::on_gsTopButtonGroup_clicked(int buttonID)
{
    // Buttons 0 and 1 carry the index of their page in the stacked widget, so the order of the
    // pages and these ids must stay in step. Buttons 2 and 3 open the find dialog and the creation
    // menu and leave the page as it is.
    if (buttonID == 0 || buttonID == 1) {
        if (stackedWidget->currentIndex() == buttonID)
            return;
        stackedWidget->setCurrentIndex(buttonID);
        // While a slide is still running the page is switched without a new one; see
        // startSlideAnimation for the reason.
        if (m_slideIdle)
            startSlideAnimation(stackedWidget->currentWidget());
    } else if (buttonID == 2) {
        FindFriendDlg* find = FindFriendDlg::GetInstance();
        find->setSearchType(1);
        RaiseKeptWindow(find);
    } else if (buttonID == 3) {
        // Puts the menu under the top bar, its left edge on that of a button standing at the right
        // end. With a bar of 300 by 40 and a button 60 wide the point is (240, 40), which is then
        // read in this widget's coordinates.
        const QPoint at(groupSesTopWidget->width() - pButtonCreate->width(), groupSesTopWidget->height());
        m_createMenu->popup(mapToGlobal(at));
    }
}

void GroupSessionWidget::startSlideAnimation(QWidget* page)
{
    // The page's present geometry is the end of the slide, and the start lies one page width to
    // the right: a page 300 wide at x 0 starts at x 300. A slide begun while the same page was
    // moving would take a place in between as its end, which m_slideIdle prevents.
    const QRect end = page->geometry();
    auto* slide = new QPropertyAnimation(page, "geometry", this);
    slide->setStartValue(end.translated(end.width(), 0));
    slide->setEndValue(end);
    slide->setEasingCurve(QEasingCurve::OutQuart);
    slide->setDuration(200);
    m_slideIdle = false;
    connect(slide, &QPropertyAnimation::finished, this, &GroupSessionWidget::onShowAnimationFinished);
    // The animation deletes itself when it stops, so no pointer to it is kept; the finished signal
    // sets m_slideIdle again.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void GroupSessionWidget::onShowAnimationFinished()
{
    m_slideIdle = true;
}

// ---- Creating ----

int GroupSessionWidget::ownedCount(std::initializer_list<int> types) const
{
    // Adds up the groups the user owns over the given types. For the group limit closed and open
    // groups count together: three closed and two open ones make 5, and with a maximum of 5 a
    // further creation is refused.
    int count = 0;
    for (int type : types)
        count += CGroupMgr::GetInstance()->GetGroupIDsByType(type, Affiliation_Owner).size();
    return count;
}

void GroupSessionWidget::onButtonMenuTriggered(QAction* action)
{
    GroupUiServices& services = GroupUiServices::Get();
    if (action == grpGrpWidget->form()->actionCreateGroupGroup) {
        const int maximum = GetMaxCreateGroupSize();
        if (ownedCount({GroupType_Closed, GroupType_Open}) < maximum)
            onCreateFGroupRequest();
        else
            services.ShowMessage(this, FrameTr("提示"), FrameTr("您最多可以创建%1个群组").arg(maximum), 1);
    } else if (action == tmpSessionWidget->createAction()) {
        const int maximum = GetMaxCreateTempGroupSize();
        if (ownedCount({GroupType_ChatBar}) >= maximum) {
            services.ShowMessage(this, FrameTr("提示"), FrameTr("您最多可以创建%1个聊吧").arg(maximum), 1);
            return;
        }
        // This picker is shown without waiting for it, so the choice arrives later by signal in
        // onCreateTmpGroup. onCreateTmpFGroupRequest instead runs its picker to the end and reads
        // the choice itself.
        auto* picker = new ChoiceGroupMembers(nullptr);
        picker->setKeepOnClose(false);
        picker->setUsedType(3);
        picker->setSeclectFriendToCreatRide8(QString());
        connect(picker, &ChoiceGroupMembers::signalSelectedFriendInfo, this,
                &GroupSessionWidget::onCreateTmpGroup);
        picker->show();
    }
}

void GroupSessionWidget::onCreateFGroupRequest()
{
    auto* dialog = new CreateFGroupDlg(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CreateFGroupDlg::signalGetUiDataToCreateFGroup, this,
            &GroupSessionWidget::onGetUiDataToCreateFGroup);
    dialog->show();
}

void GroupSessionWidget::onGetUiDataToCreateFGroup(const QStringList& texts)
{
    // Expects name, label, description and sort number in this order; a list of another length is
    // dropped. For example " Chess ", "fun", "Weekly games", "3" requests a closed group named
    // "Chess" with sort 3. A sort text that is not a number gives 0.
    if (texts.size() != 4)
        return;
    CGroupDetail detail;
    detail.m_strGroupName = texts.at(0).trimmed();
    // A name of blanks only (full-width ones included) would make a group without a name.
    if (detail.m_strGroupName.isEmpty())
        return;
    detail.m_strGroupLabel = texts.at(1);
    detail.m_nGroupType = GroupType_Closed;
    detail.m_strGroupDesc = texts.at(2);
    detail.m_nGroupSort = static_cast<qint16>(texts.at(3).toInt());
    CGroupMgr::GetInstance()->Request_CreateGroup(detail, detail.m_strGroupDesc);
}

void GroupSessionWidget::onCreateTmpFGroupRequest(const QString& friendID)
{
    const int maximum = GetMaxCreateTempGroupSize();
    if (ownedCount({GroupType_ChatBar}) >= maximum) {
        GroupUiServices::Get().ShowMessage(this, FrameTr("提示"),
                                           FrameTr("您最多可以创建%1个聊吧").arg(maximum), 1);
        return;
    }
    auto* picker = new ChoiceGroupMembers(nullptr);
    picker->setKeepOnClose(true);
    picker->setUsedType(3);
    picker->setSeclectFriendToCreatRide8(friendID);
    // The choice is read after Exec returns, so the picker must still exist then. The delete at
    // the end covers both an accepted and a cancelled picker.
    if (GroupUiServices::Get().Exec(picker) == QDialog::Accepted) {
        // Must be set before createTmpGroup, which may build the name from these members. They
        // stay stored until the creation is answered, because inviting them needs the id of the
        // new chat bar.
        m_pendingMembers = picker->getSelectedMember();
        createTmpGroup(picker->getLiaoBaName());
    }
    delete picker;
}

void GroupSessionWidget::onCreateTmpGroup(const QMap<QString, QStringList>& members, const QString&,
                                          const QString& name)
{
    m_pendingMembers = members;
    createTmpGroup(name);
}

void GroupSessionWidget::createTmpGroup(const QString& typed)
{
    // A typed name is used as it is. Without one the name is made from the user's own show name
    // and the nicknames of the pending members, which the map yields in ascending order of their
    // ids.
    QString name = typed;
    if (name.isEmpty()) {
        QStringList nicks;
        CFriendMgr* friends = CFriendMgr::GetInstance();
        for (auto it = m_pendingMembers.cbegin(); it != m_pendingMembers.cend(); ++it)
            nicks << friends->GetFriendSummaryInfo(it.key()).m_strNickName;
        name = MakeTempGroupName(GroupUiServices::Get().ShowName(), nicks);
    }
    CGroupDetail detail;
    detail.m_strGroupName = name;
    detail.m_nGroupType = GroupType_ChatBar;
    detail.m_nGroupSort = 0;
    CGroupMgr::GetInstance()->Request_CreateGroup(detail, detail.m_strGroupDesc);
}

void GroupSessionWidget::onSucceedCreateFGroupReturn(const QString& error, const QString& groupId)
{
    // Success is a null string, not merely an empty one: an empty but non-null error takes the
    // failure branch.
    if (!error.isNull()) {
        GroupUiServices::Get().ShowMessage(this, FrameTr("提示"), FrameTr("创建失败！"), 2);
        return;
    }
    // The answer brings just the id, so the type is read from the group itself and decides which
    // list gets the new row. For a closed group the true argument makes the list offer to add
    // members.
    const CGroupDetail detail = CGroup(groupId).GetDetail();
    if (detail.m_nGroupType == GroupType_Closed) {
        grpGrpWidget->createAFGroup(groupId, true);
    } else if (detail.m_nGroupType == GroupType_ChatBar) {
        tmpSessionWidget->createATmpFGroup(groupId);
        // The members chosen before the creation are invited now that the id exists; with none
        // chosen no request is made. A result of 8 is shown as too many members. The list is
        // emptied afterwards, so that these people are not invited into another chat bar.
        if (!m_pendingMembers.isEmpty() &&
            CGroup(groupId).Request_InviteGroup(m_pendingMembers.keys(), QString()) == 8)
            GroupUiServices::Get().ShowMessage(
                this, FrameTr("提示"),
                FrameTr("聊吧成员已超过%1个，请重新选择。").arg(GetMaxTempGroupMemberSize()), 1);
        m_pendingMembers.clear();
    }
}

void GroupSessionWidget::slot_NetworkStatus(int status)
{
    m_netStatus = status;
    tmpSessionWidget->slot_NetworkStatus(status);
    grpGrpWidget->slot_NetworkStatus(status);
    // Status 1 alone counts as online; any other value greys out searching and creating.
    const bool online = status == 1;
    pushButtonSearch->setEnabled(online);
    pButtonCreate->setEnabled(online);
    pButtonCreate->setStyleSheet(online ? QStringLiteral("#pButtonCreate{color:#F46F2C;}")
                                        : QStringLiteral("#pButtonCreate{color:gray;}"));
    // These are the lists' own actions, so the change shows wherever else they are used.
    for (QAction* a : m_createMenu->actions())
        a->setEnabled(online);
}

// ---- Join requests ----

void GroupSessionWidget::onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group,
                                                             const CGroupMemberDetail& applicant,
                                                             const QString& message)
{
    // Shows one window per join request. The picture starts as the default head, a friend's own
    // picture or what the stranger object already knows replaces it, and a picture loaded later
    // comes in through strangerInfoCallBack and onChangeReceiveDlg.
    const QString groupId = group.m_strGroupID;
    const QString groupName = group.m_strGroupName.isEmpty() ? groupId : group.m_strGroupName;
    const QString userId = applicant.m_strUserID;
    QString head = GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (friends->isFriend(userId)) {
        head = friends->GetFriendSummaryInfo(userId).GetFacePath();
    } else if (eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager()) {
        eLum::Person* person = strangers->GetPerson(userId);
        if (!person) {
            person = new eLum::Stranger(userId);
            // If the manager does not take the new object it still belongs to this method, which
            // deletes it and goes on with the default picture. A registered one is left alone,
            // since it outlives the tab.
            if (!strangers->AddPerson(person)) {
                delete person;
                person = nullptr;
            }
        }
        if (person) {
            person->RegisterCallBackFun(this, &GroupSessionWidget::strangerInfoCallBack);
            // Remembers whom the tab is registered with, once per applicant, so that the
            // destructor can take the callback back.
            if (!m_strangers.contains(userId))
                m_strangers << userId;
            person->GetLogoPath(head);
        }
    }
    auto* window = new AdmReceiveInFGrpDlg(nullptr);
    // Keyed by applicant, not by group: a later picture for this user goes to the window inserted
    // last.
    m_answerWindows.insert(userId, window);
    window->setApplyInfo({head, applicant.m_strNick, userId, message, groupId, groupName});
    connect(window, &AdmReceiveInFGrpDlg::sig_openFriendProInfo, this,
            &GroupSessionWidget::sig_openFriendProInfo);
    connect(window, &QObject::destroyed, this, &GroupSessionWidget::onRemoveReceiveDlgMap);
    GroupListWidget* groups = grpGrpWidget;
    // The lambda chooses the overload by id and fills in its default arguments. With the list as
    // context object the connection ends when the list is destroyed.
    connect(window, &AdmReceiveInFGrpDlg::sig_lookupGrpDetails, groups,
            [groups](const QString& id) { groups->lookFGroupDetails(id); });
    window->show();
}

void GroupSessionWidget::strangerInfoCallBack(void* context, eLum::ELumNotifyInfo* info)
{
    // The tab comes in as the context given at registration. The cast from void* below is
    // unchecked, so that pointer must be a GroupSessionWidget. Results that failed, or whose
    // sender is not a stranger, are ignored.
    if (!context || !info || !info->GetResult())
        return;
    auto* stranger = dynamic_cast<eLum::Stranger*>(info->GetSender());
    if (!stranger)
        return;
    // A stranger without a summary sends an empty path, which onChangeReceiveDlg drops, so the
    // picture shown stays.
    const eLum::PersonSummary* summary = stranger->GetSummary();
    emit static_cast<GroupSessionWidget*>(context)->sig_UpdateReceiveDlgHeadPic(
        stranger->GetMirelID(), summary ? summary->LogoPath() : QString());
}

void GroupSessionWidget::onChangeReceiveDlg(const QString& userId, const QString& headPath)
{
    if (userId.isEmpty() || headPath.isEmpty())
        return;
    // The window may have been closed while the picture was loading; its entry is gone then and
    // the picture is not needed.
    AdmReceiveInFGrpDlg* window = m_answerWindows.value(userId);
    if (!window)
        return;
    // A minimized window still counts as visible, so show() alone would leave it minimized.
    if (window->isMinimized())
        window->showNormal();
    window->setHeadPic(headPath);
    window->show();
    window->activateWindow();
}

void GroupSessionWidget::onRemoveReceiveDlgMap(QObject* window)
{
    // When destroyed is emitted the window's own destructor has already run. The pointer serves to
    // find the map entry and must not be cast back and used.
    ForgetKeptWindow(m_answerWindows, window);
}

void GroupSessionWidget::onRemoveGroupDetailsDlgMap(QObject* window)
{
    ForgetKeptWindow(m_detailsWindows, window);
}

QString GroupSessionWidget::RejectionText(const QString& groupId, const QString& reason)
{
    // Returns plain text with a real line break before the reason. Group "88" with the reason
    // "full" gives "群88群主已拒绝了您的加群请求。", then on a new line "拒绝理由: full". Callers that show rich
    // text have to escape it.
    const QString head = FrameTr("群") + groupId;
    if (reason.isEmpty())
        return head + FrameTr("群主已拒绝了您的加群请求。");
    return head + FrameTr("群主已拒绝了您的加群请求。\n拒绝理由: ") + reason;
}

void GroupSessionWidget::onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& reason)
{
    // The box shows rich text: the id and the owner's reason are shown as they were typed.
    QString text = RejectionText(group.m_strGroupID, reason).toHtmlEscaped();
    // Comes after the escaping: the other way round the inserted tags would be escaped too and
    // appear as text.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    GroupUiServices::Get().ShowMessage(this, FrameTr("提示"), text, 2);
}

// ---- Look-up by id ----

void GroupSessionWidget::lookupProfile(const QString& groupID)
{
    // Stored before the request goes out, because the answering slot decides by this id which
    // window to raise or open.
    m_lookedUpGroupId = groupID;
    CGroupMgr::GetInstance()->Request_SearchGroup(SearchMode_Exact, {groupID}, 1, 20, true);
}

void GroupSessionWidget::onGetGroupDetailByGroupId(const QString&, const SearchListVec& items)
{
    m_groupInfo.clear();
    if (items.isEmpty())
        return;
    // Keeps the first hit alone, so the map holds at most the group of the latest answer.
    // askToJoinLookedUp accepts a join request for that group and no other.
    m_groupInfo.insert(items.first().group.m_strGroupID, items.first());
    // A window already open for the id is brought to the front and keeps its contents; the new
    // answer is not put into it.
    if (FGroupDetailsDlg* open = m_detailsWindows.value(m_lookedUpGroupId)) {
        RaiseKeptWindow(open);
        return;
    }
    // The slot hears the manager's search answers in general. As long as no id has been looked up
    // here, an answer fills m_groupInfo and opens no window.
    if (m_lookedUpGroupId.isEmpty())
        return;
    auto* details = new FGroupDetailsDlg();
    details->setApplyMode(1);
    details->setEditable(false);
    details->showSearchedGroup(m_groupInfo.value(m_lookedUpGroupId));
    connect(details, &FGroupDetailsDlg::signalAskEnterGroup, this, &GroupSessionWidget::askToJoinLookedUp);
    details->show();
    connect(details, &QObject::destroyed, this, &GroupSessionWidget::onRemoveGroupDetailsDlgMap);
    m_detailsWindows.insert(m_lookedUpGroupId, details);
}

// The join request of a looked-up group, as the find dialog answers it from its details windows.
void GroupSessionWidget::askToJoinLookedUp(const QStringList& ids)
{
    // Expects two strings with the group id first. The id must belong to the latest answer, since
    // the type, name and owner used below are read from it.
    if (ids.size() != 2 || !m_groupInfo.contains(ids.at(0)))
        return;
    const QString groupId = ids.at(0);
    GroupUiServices& services = GroupUiServices::Get();
    CGroupMgr* groups = CGroupMgr::GetInstance();
    if (groups->IsGroupExist(groupId)) {
        services.ShowMessage(this, FrameTr("提示"), FrameTr("您已经在该群组中！"), 1);
        return;
    }
    // An open group is applied to at once, with an empty message. For other types a dialog opens
    // first, prepared with the group's name and its owner's id.
    if (m_groupInfo.value(groupId).group.m_nGroupType == GroupType_Open) {
        CGroupMemberDetail applicant;
        applicant.m_strUserID = services.UserId();
        applicant.m_strNick = services.ShowName();
        services.ApplyGroup(groupId, applicant, QString());
        return;
    }
    const QString prompt =
        FindFriendWindows::JoinRequestPrompt(m_groupInfo.value(groupId).group.m_strGroupName, groupId);
    QWidget* join = FindFriendWindows::instance()->CreateJoinRequestDlg(
        nullptr, groupId, prompt, m_groupInfo.value(groupId).owner.m_strUserID);
    // No dialog may come back, and then nothing is shown. One that does has no parent and no entry
    // in a map here, so it has to delete itself on closing.
    if (join) {
        join->setAttribute(Qt::WA_DeleteOnClose);
        join->show();
    }
}

// ---- Error answers ----

QString GroupSessionWidget::ErrorText(ErrorKind kind, uint code, bool chatBar)
{
    // Stays null when the kind and code have no entry, and the generic text is used at the end.
    // Apply with 206100108 says that the group is full, while AcceptInvite with the same code
    // falls through to the generic text. Only Invite looks at chatBar.
    const char* text = nullptr;
    switch (kind) {
        case ErrorKind::Apply:
            if (code == kCodeDissolved || code == kCodeDissolvedToo)
                text = "群组已被解散，请重新搜索！";
            else if (code == kCodeFull)
                text = "群组成员已达到最大值，不能再申请！";
            break;
        case ErrorKind::Invite:
            if (code == kCodeDissolved || code == kCodeInternal107 || code == kCodeInternal109)
                text = "服务器内部错误，请稍后重试！";
            else if (code == kCodeFull)
                text = chatBar ? "聊吧成员已达到最大值，不能再邀请！" : "群组成员已达到最大值，不能再邀请！";
            else if (code == kCodeTooMany)
                text = chatBar ? "用户加入的聊吧总个数超过上限！" : "用户加入的群组总个数超过上限！";
            break;
        case ErrorKind::AcceptInvite:
            if (code == kCodeDissolved)
                text = "您同意加入的群已不存在!";
            break;
        case ErrorKind::Quit:
            if (code == kCodeNoQuit)
                text = "群组类型不支持退出！";
            break;
        case ErrorKind::ChangeNick:
            if (code == kCodeNoRight)
                text = "您没有权限进行该操作！";
            break;
    }
    // A refusal the table does not name is still a refusal: the user hears of it.
    return FrameTr(text ? text : "服务器内部错误，请稍后重试！");
}

void GroupSessionWidget::showError(const QString& text, bool tipBox)
{
    if (tipBox)
        GroupUiServices::Get().ShowTip(this, FrameTr("提示"), text, 2);
    else
        GroupUiServices::Get().ShowMessage(this, FrameTr("提示"), text, 2);
}

void GroupSessionWidget::onFGroupApplyerReceiveErrorRequest(const CGroupDetail&, uint code, const QString&)
{
    // The two codes for a dissolved group are shown in the tip box, other refusals of an
    // application in the message box.
    showError(ErrorText(ErrorKind::Apply, code, false), code == kCodeDissolved || code == kCodeDissolvedToo);
}

void GroupSessionWidget::onFGroupInviteReceiveErrorRequest(const CGroupDetail& group, uint code,
                                                           const QString&)
{
    // The type is read through the group's id rather than from the detail that came with the
    // error; it decides whether the text speaks of a chat bar or a group.
    const bool chatBar = CGroup(group.m_strGroupID).GetGroupType() == GroupType_ChatBar;
    showError(ErrorText(ErrorKind::Invite, code, chatBar), false);
}

void GroupSessionWidget::onFGroupAcceptInviteReceiveErrorRequest(uint code, const QString&)
{
    // The false for chatBar has no effect here, as in the two slots below, because their kinds
    // have one wording for both types.
    showError(ErrorText(ErrorKind::AcceptInvite, code, false), false);
}

void GroupSessionWidget::onQuitGroupReceiveErrorRequest(const CGroupDetail&, uint code, const QString&)
{
    showError(ErrorText(ErrorKind::Quit, code, false), false);
}

void GroupSessionWidget::onChangeMemberNickReceiveErrorRequest(uint code, const QString&)
{
    showError(ErrorText(ErrorKind::ChangeNick, code, false), false);
}

}  // namespace KOVXU
