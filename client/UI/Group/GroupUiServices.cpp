/*
 * Supplies the default answers behind the group windows: nearly every method hands its arguments
 * straight to a process-wide manager, a short-lived group object or a standard box, and returns
 * that result unchanged. The exceptions are the member lookup, which falls back to a second
 * source, and the black-list test, which tolerates a missing list. Windows reach these methods
 * through Get(), which resolves one file-level pointer that Install() must have set beforehand.
 * The methods are virtual, so an installed subclass can replace single answers and inherit the
 * rest. No results are kept here, so repeated calls ask the managers again.
 */
#include "client/UI/Group/GroupUiServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/core/ClientConfig.h"
#include "client/logic/Friend/BlackList.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/MessageManager.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

// Null until Install() runs. It is a plain pointer without a lock, which is enough only because
// installing and reading both happen on the GUI thread.
GroupUiServices* installedGroupServices = nullptr;

}  // namespace

GroupUiServices::~GroupUiServices() = default;

bool GroupUiServices::IsOffline() const
{
    return CUser::GetInstance()->IsOffline();
}

QString GroupUiServices::UserId() const
{
    return CUser::GetInstance()->GetUserID();
}

QString GroupUiServices::ShowName() const
{
    return CUser::GetInstance()->GetShowName();
}

QString GroupUiServices::FacePath() const
{
    return CUser::GetInstance()->GetFacePath();
}

bool GroupUiServices::IsMyNumRNSection() const
{
    return CUser::GetInstance()->IsMyNumRNSection();
}

QMap<QString, FriendSectionInfo> GroupUiServices::FriendSections()
{
    return CFriendMgr::GetInstance()->GetPureFriendSectionList();
}

QString GroupUiServices::ServiceContactAccount()
{
    return CFriendMgr::SecretaryAccount();
}

bool GroupUiServices::IsFriend(const QString& userId)
{
    return CFriendMgr::GetInstance()->isFriend(userId);
}

CFriendSummary GroupUiServices::FriendSummary(const QString& userId)
{
    return CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId);
}

bool GroupUiServices::IsInBlackList(const QString& userId)
{
    // The list pointer can be null; the user then counts as not blocked, so false means either
    // "not on the list" or "no list to ask".
    BlackList* list = CFriendMgr::GetInstance()->GetBlackList();
    return list && list->IsInBlackList(userId);
}

bool GroupUiServices::CanSendShortMessage(const QString& userId)
{
    return CMessageMgr::GetInstance()->canSMFriends(userId);
}

bool GroupUiServices::AddrBookLists(QList<AddrBookFriend>* friends, QList<AddrBookFriend>* strangers,
                                    QList<AddrBookFriend>* others)
{
    // The three pointers are dereferenced unchecked, so a caller must pass real lists even for
    // those it does not need.
    return CFriendMgr::GetInstance()->GetPureAddrBookSectionList(*friends, *strangers, *others);
}

void GroupUiServices::RequestAddrBook()
{
    // The mark is set before the request goes out, so code that runs during the request call
    // already finds it set.
    CFriendMgr::GetInstance()->SetAddrBookRequested(true);
    CFriendMgr::GetInstance()->ReqToGetAddrBookInfo();
}

int GroupUiServices::SearchUsers(const QMap<QString, QString>& conditions)
{
    return CFriendMgr::GetInstance()->ReqToSearchUsers(conditions, 1, 0);
}

int GroupUiServices::AddOrRestoreFriend(const QString& userId)
{
    return CFriendMgr::GetInstance()->ReqToAddOrRestoreFriend(userId);
}

int GroupUiServices::MaxTempGroupMembers()
{
    return GetMaxTempGroupMemberSize();
}

// Builds the map from one of two sources, never a mix: the stored group's list if it has any
// entry, else the stored member rows. An empty result therefore does not tell an unknown group
// from one without stored members.
QMap<QString, CGroupMemberSummary> GroupUiServices::GroupMembers(const QString& groupId)
{
    if (groupId.isEmpty())
        return {};
    QMap<QString, CGroupMemberSummary> members = CGroup(groupId).GetMemberList();
    if (!members.isEmpty())
        return members;
    // A tree group the user is not in has no stored group, only its stored members.
    QVector<CGroupMemberSummary> rows;
    CGroup::GetMemberListInfo(groupId, &rows);
    // Rows without a user id are dropped, since they would all share the empty key. A repeated id
    // keeps its last row: ids "7", "", "7", "9" give two entries, "7" from the third row and "9".
    for (const CGroupMemberSummary& m : rows)
        if (!m.m_strUserID.isEmpty())
            members.insert(m.m_strUserID, m);
    return members;
}

QString GroupUiServices::MemberDisplayName(const QString& groupId, const QString& userId)
{
    return CGroupMember(groupId, userId).GetDisplayName();
}

QStringList GroupUiServices::TreeGroupIds()
{
    return CGroupMgr::GetInstance()->GetAllTreeGroupIDs();
}

CTreeGroupItem GroupUiServices::TreeGroup(const QString& groupId)
{
    return CGroupMgr::GetInstance()->GetTreeGroupItem(groupId);
}

int GroupUiServices::ApplyGroup(const QString& groupId, const CGroupMemberDetail& applicant,
                                const QString& text)
{
    return CGroupMgr::GetInstance()->Request_ApplyGroup(groupId, applicant, text);
}

// All five parameters are strings, so two swapped arguments still compile; keep the order account,
// group, relation, nick, text here and in overrides.
int GroupUiServices::JoinGroupTree(const QString& account, const QString& groupId, const QString& relationId,
                                   const QString& nick, const QString& text)
{
    return CGroupMgr::GetInstance()->Request_JoinGroupTree(account, groupId, relationId, nick, text);
}

int GroupUiServices::AcceptApply(const QString& groupId, const QString& applicantId)
{
    // The group object is a temporary that is gone once the call returns; the caller gets only the
    // result code, not an object to follow the request with.
    return CGroup(groupId).Request_AcceptApplyGroup(applicantId);
}

int GroupUiServices::RejectApply(const QString& groupId, const QString& applicantId, const QString& reason)
{
    return CGroup(groupId).Request_RejectApplyGroup(applicantId, reason);
}

int GroupUiServices::RequestTreeMembers(const QString& ownerId, const QString& groupId,
                                        const QString& relationId, const QString& page,
                                        const QString& pageSize)
{
    return CGroupMgr::GetInstance()->Request_GetGroupTreeMemberByPage(ownerId, groupId, relationId, page,
                                                                      pageSize);
}

LoginManager* GroupUiServices::Login()
{
    return LoginManager::GetInstance();
}

// The window is created without a parent, so the caller must show it and see to its deletion. The
// profile type is set before the loading starts.
QWidget* GroupUiServices::CreateStrangerProfile(const QString& userId)
{
    auto* dlg = new FriendProfileDlg();
    dlg->setProfileType(1);
    dlg->loadFriendInfo(userId);
    dlg->setUserID(userId);
    return dlg;
}

int GroupUiServices::ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType)
{
    return TipDlg::showTip(parent, title, QString(), text, iconType, false);
}

void GroupUiServices::ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType)
{
    XMessageBox::showMessage(parent, title, text, iconType);
}

void GroupUiServices::NoteMessage(QWidget* parent, const QString& title, const QString& text, int iconType)
{
    XMessageBox::noteMessage(parent, title, text, iconType);
}

int GroupUiServices::AskQuestion(QWidget* parent, const QString& title, const QString& text, int iconType)
{
    return XMessageBox::showQuestion(parent, title, text, false, iconType);
}

void GroupUiServices::ShowToolTip(const QPoint& globalPos, const QString& text)
{
    // The position is in screen coordinates, so a widget has to map its local point first. Qt
    // hides the current tip when the text is empty.
    QToolTip::showText(globalPos, text);
}

int GroupUiServices::Exec(QDialog* dialog)
{
    // Blocks in a nested event loop until the dialog closes. Timers, signals and network answers
    // still run meanwhile, so callers must not assume their state is unchanged afterwards. The
    // dialog must not be null and is not deleted here.
    return dialog->exec();
}

// Looks the pointer up on every call, so a later Install() takes effect at the next Get(). A
// reference kept from before still names the old object.
GroupUiServices& GroupUiServices::Get()
{
    return InstalledServices(installedGroupServices, "KOVXU::GroupUiServices");
}

void GroupUiServices::Install(GroupUiServices* services)
{
    // The previous object is neither deleted nor told. Whoever installs one must keep it alive
    // until another, or null, has taken its place.
    installedGroupServices = services;
}

}  // namespace KOVXU
