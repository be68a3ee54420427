/*
 * Shows the members of one group in a sorted tree view and keeps the rows in step with list
 * replies, presence changes, renames and removals. setFGroupID() chooses the group and asks for
 * its list; the reply rebuilds the rows from the stored members, and later signals patch single
 * rows found by user id. m_rows maps ids to the model's items and has to change together with the
 * model. Signals that carry a group id are ignored unless it equals m_groupId. Menu actions work
 * on m_savedId, an id and not an item, because rows can be rebuilt while a menu or box is open.
 */
#include "client/UI/Group/GCMemberWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/SummaryThrottle.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>

namespace KOVXU {

namespace {

using grouplinks::Tr;

const char kHideIcon[] = ":/Status/Skins_1/Icon/FriendStatus_Hide.png";

QString PanelSkinFile(const char* name)
{
    return GetClientPath(kPathSkinBackground) + QLatin1String(name);
}

QString PanelDefaultHead()
{
    return PanelSkinFile("Friend_DefaultHead_0.png");
}

// Owners and admins count alike for the row's mark, the sort prefix and the menu's choices.
bool IsManagerCode(int affiliation)
{
    return affiliation == Affiliation_Owner || affiliation == Affiliation_Admin;
}

// The name goes to ToPinyin() as GBK bytes. The result is lower-cased because the keys are
// compared case-sensitively, and capitals would otherwise all sort before small letters.
QString PinyinOf(const QString& name)
{
    return QString::fromLatin1(ToPinyin(GbkText::ToByteArray(name), false)).toLower();
}

}  // namespace

GCMemberWidget::GCMemberWidget(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    m_model = new QStandardItemModel(this);
    treeView->setModel(m_model);
    // Sorting compares the prepared keys in this role, not the displayed names.
    m_model->setSortRole(kMemberSortRole);
    actionSendMsg->setEnabled(false);
    m_menu = new QMenu(this);
    m_menu->addActions(
        {actionLookDetails, actionAddAsFriendFromFGroup, actionAlterNoteInfo, actionDeleteFromFGroup});
    connect(m_menu, &QMenu::triggered, this, &GCMemberWidget::onMemberRightMenuTriggered);
    connect(treeView, &QWidget::customContextMenuRequested, this,
            &GCMemberWidget::onMemberTreeViewCustomContextMenuRequested);
    connect(treeView, &QAbstractItemView::doubleClicked, this, &GCMemberWidget::onDoubleClickFMember);

    // Registered by name so that these types can travel as arguments of queued signal deliveries.
    qRegisterMetaType<CGroupDetail>("CGroupDetail");
    qRegisterMetaType<CGroupMemberDetail>("CGroupMemberDetail");
    qRegisterMetaType<GroupMemberVec>("GroupMemberVec");
    qRegisterMetaType<E_Login_Result>("E_Login_Result");

    CGroupMgr* groups = CGroupMgr::GetInstance();
    connect(groups, &CGroupMgr::Response_GetGroupMember, this, &GCMemberWidget::onSucceedGetFGroupMemberList);
    connect(groups, &CGroupMgr::Response_GetPartMember, this,
            &GCMemberWidget::onSucceedGetPartFGroupMemberList);
    connect(groups, &CGroupMgr::Signal_Nick_Change, this,
            &GCMemberWidget::onOtherMemberReceiveOtherMemberChangeNick);
    connect(groups, &CGroupMgr::Signal_New_Member, this, &GCMemberWidget::onNewMemberEnter);
    connect(groups, &CGroupMgr::Signal_Change_Nick, this, &GCMemberWidget::onSucceedReceivedAlterNoteName);
    connect(groups, &CGroupMgr::Response_MemberRemove, this, &GCMemberWidget::onSucceedAdmKickMemberResult);
    connect(groups, &CGroupMgr::Signal_MemberRemoved, this,
            &GCMemberWidget::onMyDragedOutByAdmOtherReceiveNotice);
    connect(groups, &CGroupMgr::Response_GetMemberPresence, this,
            &GCMemberWidget::onSucceedGetFGrpMemberPSstatus);
    // Members who are friends follow their presences at the friend list's pace.
    auto* friendStatus = new SummaryThrottle(
        [this](const QString& userId, const CFriendSummary& summary) {
            onSucceedReceiveFriendsStatus(userId, summary);
        },
        SummaryThrottle::kViewPeriodMs, this);
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalFriendSummaryChanged, friendStatus,
            &SummaryThrottle::Change);
    connect(groups, &CGroupMgr::Signal_UserShowChanged, this, &GCMemberWidget::onSucceedReceiveUserStatus);
    connect(groups, &CGroupMgr::Signal_MemberFaceDownload, this, &GCMemberWidget::onGroupMemberFaceDownload);
    connect(groups, &CGroupMgr::Signal_MemberInfo, this, &GCMemberWidget::onGroupMemberInfo);
    // Without a login manager the panel still works, but a new login does not make it ask for the
    // list again.
    if (LoginManager* login = GroupUiServices::Get().Login())
        connect(login, &LoginManager::SigLoginResult, this, &GCMemberWidget::onLoginResult);
}

GCMemberWidget::~GCMemberWidget() = default;

// Several codes share one picture: 1 and 5 both give "Leave", and 0, 2, 6, 8, 9 and 10 all give
// "Offline". An unlisted code gives an empty path.
QString GCMemberWidget::statusIconPath(int presence)
{
    const char* name = nullptr;
    switch (presence) {
        case 0:
        case 2:
        case 6:
        case 8:
        case 9:
        case 10:
            name = "Offline";
            break;
        case 1:
        case 5:
            name = "Leave";
            break;
        case 3:
            name = "NoTrouble";
            break;
        case 4:
            name = "Busy";
            break;
        case 7:
            name = "Online";
            break;
        default:
            return QString();
    }
    return QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_%1.png").arg(QLatin1String(name));
}

// Smaller ranks sort first, so 7 leads with rank 1. Code 6 has rank 5, ahead of the other codes
// that share its offline picture. Ranks have to stay single digits because they are compared as
// text, where "10" would come before "2".
int GCMemberWidget::presenceSortRank(int presence)
{
    switch (presence) {
        case 7:
            return 1;
        case 4:
            return 2;
        case 3:
            return 3;
        case 1:
        case 5:
            return 4;
        case 6:
            return 5;
        default:
            return 6;
    }
}

// The key is an optional "0", the rank digit and the pinyin of the name. A manager with presence 7
// gets a key starting "01" and one with presence 0 gets "06"; both sort before an ordinary member
// with presence 7, whose key starts with "1". Within one rank the names decide.
QString GCMemberWidget::sortKey(int presence, const QString& name, bool manager)
{
    return (manager ? QStringLiteral("0") : QString()) + QString::number(presenceSortRank(presence)) +
           PinyinOf(name);
}

QString GCMemberWidget::ownId() const
{
    return CUser::GetInstance()->GetUserID();
}

void GCMemberWidget::setFGroupID(const QString& groupId)
{
    // Set before the request at the end, which reads it, and before any reply, which is matched
    // against it.
    m_groupId = groupId;
    const CGroupSummary summary = CGroupMgr::GetInstance()->GetGroupSummary(groupId);
    if (IsManagerCode(summary.m_nAffiliation))
        m_manager = true;
    // m_kind is 0 for a chat bar, 1 for an open or closed group and 2 for a preassigned one; the
    // context menu reads it to decide which actions to offer. An unlisted type leaves both
    // m_chatBar and m_kind as they were.
    switch (summary.m_nGroupType) {
        case GroupType_ChatBar:
            m_chatBar = true;
            m_kind = 0;
            break;
        case GroupType_Open:
        case GroupType_Closed:
            m_chatBar = false;
            m_kind = 1;
            break;
        case GroupType_Preassigned:
        case GroupType_PreassignedTree:
            m_chatBar = false;
            m_kind = 2;
            break;
        default:
            break;
    }
    requestMemberList();
}

void GCMemberWidget::requestMemberList()
{
    if (m_groupId.isEmpty())
        return;
    const int pageSize = GetQueryGroupMemberPerPageSize();
    // Asks for the first page, at most four times in a row and without a pause, as long as the
    // call returns 2. Any other result ends the loop; the members themselves arrive later through
    // the signals.
    for (int attempt = 0; attempt < 4; ++attempt)
        if (CGroup::Request_GetMemberList(m_groupId, 1, pageSize) != 2)
            break;
}

QStandardItem* GCMemberWidget::findMemberItem(const QString& userId) const
{
    return m_rows.value(userId, nullptr);
}

// The id stored in the row leads from a clicked index back to the member, and m_rows leads from an
// id to the row. Callers must make sure the id has no row yet, by clearing first or by looking it
// up, since a second insert would replace the map entry and leave the older row unreachable by id.
QStandardItem* GCMemberWidget::appendRow(const QString& userId, const QString& name)
{
    auto* item = new QStandardItem(name);
    item->setData(userId, kMemberIdRole);
    m_model->appendRow(item);
    m_rows.insert(userId, item);
    return item;
}

void GCMemberWidget::removeRowOf(const QString& userId)
{
    // Taken out of the map first, because removeRow() deletes the item and the map would otherwise
    // keep a dangling pointer. An unknown id yields null and changes nothing.
    QStandardItem* item = m_rows.take(userId);
    if (item)
        m_model->removeRow(item->row());
}

void GCMemberWidget::setHead(QStandardItem* item, QString path, const char* error)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = PanelDefaultHead();
    // One decode per picture file and change of it: rebuilds of large groups reuse the icons.
    static QHash<QString, QPair<qint64, QIcon>> heads;
    // The modification time acts as the picture's version: a file overwritten under the same path
    // has another stamp, misses the cache and is decoded again.
    const qint64 stamp = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    auto it = heads.constFind(path);
    if (it != heads.constEnd() && it->first == stamp) {
        item->setData(it->second, Qt::DecorationRole);
        return;
    }
    QPixmap picture;
    LoadHeadPixmap(path, picture, kHeadFriend);
    // An unreadable picture is logged, and its empty icon is cached like any other, so the same
    // file is neither decoded nor logged again until its stamp changes or the cache is emptied.
    if (picture.isNull())
        qWarning("%s", error);
    const QIcon icon(
        picture.isNull() ? picture : picture.scaled(25, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Keeps the cache bounded: once it holds more than 4096 pictures it is emptied as a whole.
    // Rows on display keep their pictures, as each item holds its own QIcon.
    if (heads.size() > 4096)
        heads.clear();
    heads.insert(path, {stamp, icon});
    item->setData(icon, Qt::DecorationRole);
}

// Called for owners and admins only, so an ordinary member's row has no affiliation set and reads
// back as 0. The menu and CompareModelMemberInfo() rely on the stored value.
void GCMemberWidget::setManagerMark(QStandardItem* item, int affiliation)
{
    item->setData(affiliation, kMemberAffiliationRole);
    item->setData(PanelSkinFile(m_chatBar ? "S_talk.png" : "FGroup_Owner.png"), kMemberMarkRole);
}

// A friend's icon comes from the friend manager's summary and not from the group's member record;
// status 10 is mapped to the plain offline picture.
QString GCMemberWidget::friendIcon(const QString& userId)
{
    const CFriendSummary summary = CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId);
    return summary.GetStatus() == 10 ? statusIconPath(10) : FriendStatusIcon(summary);
}

// Rebuilds every row from the stored member list, not from a signal's payload. Clearing the model
// deletes its items, so m_rows is emptied with it, and an item pointer obtained before this call
// must not be used afterwards.
void GCMemberWidget::readFGroupMemberList(const QString& groupId)
{
    m_model->clear();
    m_rows.clear();
    m_model->setSortRole(kMemberSortRole);
    const QMap<QString, CGroupMemberSummary> members = CGroup(groupId).GetMemberList();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    const QString self = ownId();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const CGroupMemberSummary& member = it.value();
        const bool isFriend = friends->isFriend(member.m_strUserID);
        const QString name = CGroupMember(groupId, member.m_strUserID).GetDisplayName();
        QStandardItem* item = appendRow(member.m_strUserID, name);
        setHead(item, member.m_strLogoPath, "本地数据库读取群头像不合法");
        item->setData(member.m_nPresence, kMemberPresenceRole);
        QString icon;
        if (isFriend) {
            icon = friendIcon(member.m_strUserID);
        } else if (member.m_strUserID == self && member.m_nPresence == 6) {
            // The user's own row with presence 6 shows the hide icon and stores 7 as its presence.
            // The sort key below still uses 6, so the row is placed by rank 5 and not among those
            // with rank 1.
            icon = QString::fromLatin1(kHideIcon);
            item->setData(7, kMemberPresenceRole);
        } else {
            icon = statusIconPath(member.m_nPresence);
        }
        item->setData(icon, kMemberStatusIconRole);
        const bool manager = IsManagerCode(member.m_nAffiliation);
        if (manager)
            setManagerMark(item, member.m_nAffiliation);
        item->setData(sortKey(member.m_nPresence, name, manager), kMemberSortRole);
    }
    // Sorted once after all rows are in, not after each insertion.
    sortMembers();
}

void GCMemberWidget::sortMembers()
{
    m_model->sort(0, Qt::AscendingOrder);
}

// The signal carries no count, only the group and whether it is a chat bar, so it tells listeners
// that the numbers may have changed.
void GCMemberWidget::emitOnlineNumber()
{
    emit siganlUpdateOnlineNumber(QString(), m_groupId, m_chatBar);
}

void GCMemberWidget::onSucceedGetFGroupMemberList(const QString& groupId, const int& result, const QString&)
{
    // The empty test matters before a group is set, when a reply with an empty id would equal
    // m_groupId. A failed reply leaves the rows already shown untouched.
    if (groupId != m_groupId || m_groupId.isEmpty() || result != 0)
        return;
    readFGroupMemberList(groupId);
    // One polling timer for the panel's life, restarted by every complete list. Every complete
    // list asks for the members' presence at once: members who are no friends would otherwise
    // show offline until the next poll (after a login all of them are offline until asked).
    if (!m_presenceTimer) {
        m_presenceTimer = new QTimer(this);
        m_presenceTimer->setInterval(kPresencePollMs);
        connect(m_presenceTimer, &QTimer::timeout, this, &GCMemberWidget::onTimerRequestMemberPsStatus);
    }
    onTimerRequestMemberPsStatus();
    // Starting a running timer begins its interval anew, so the next poll comes a full
    // kPresencePollMs after the request just made.
    m_presenceTimer->start();
    emitOnlineNumber();
}

// Merges a batch into the existing rows: known members are updated and the others appended.
// Nothing is removed or sorted here; the order is settled by the next handler that calls
// sortMembers(), such as the one for a presence reply.
void GCMemberWidget::onSucceedGetPartFGroupMemberList(const QString& groupId, GroupMemberVec members)
{
    if (groupId != m_groupId || m_groupId.isEmpty())
        return;
    for (const CGroupMemberDetail& detail : members) {
        if (findMemberItem(detail.m_strUserID))
            CompareModelMemberInfo(groupId, detail);
        else
            InsertDataItem(detail);
    }
}

// Relies on the caller having found no row for this id. The name and the presence come from the
// received detail, and a member without a nick is listed by id.
void GCMemberWidget::InsertDataItem(const CGroupMemberDetail& detail)
{
    const QString name = detail.m_strNick.isEmpty() ? detail.m_strUserID : detail.m_strNick;
    QStandardItem* item = appendRow(detail.m_strUserID, name);
    setHead(item, detail.m_strLogoPath, "插入新节点的ICON为空");
    item->setData(statusIconPath(detail.m_nPresence), kMemberStatusIconRole);
    item->setData(detail.m_nPresence, kMemberPresenceRole);
    const bool manager = IsManagerCode(detail.m_nAffiliation);
    // In a chat bar the mark is left out here, while the sort key still gets the manager prefix.
    if (manager && !m_chatBar)
        setManagerMark(item, detail.m_nAffiliation);
    item->setData(sortKey(detail.m_nPresence, name, manager), kMemberSortRole);
}

// Compares the received detail with the stored record, not with what the row shows, and rewrites
// the text, presence and mark only where those two differ. The picture and the sort key are set
// each time.
void GCMemberWidget::CompareModelMemberInfo(const QString& groupId, const CGroupMemberDetail& detail)
{
    QStandardItem* item = findMemberItem(detail.m_strUserID);
    if (!item)
        return;
    const CGroupMemberDetail stored = CGroupMember(groupId, detail.m_strUserID).GetDetail();
    const QString name = detail.m_strNick.isEmpty() ? detail.m_strUserID : detail.m_strNick;
    if (detail.m_strNick != stored.m_strNick)
        item->setText(name);
    const bool logoChanged = detail.m_strLogoPath != stored.m_strLogoPath;
    setHead(item, detail.m_strLogoPath.isEmpty() ? stored.m_strLogoPath : detail.m_strLogoPath,
            logoChanged ? "批量获取群组成员的头像路径不合法" : "批量获取群组成员信息为空");
    if (detail.m_nPresence != stored.m_nPresence) {
        item->setData(statusIconPath(detail.m_nPresence), kMemberStatusIconRole);
        item->setData(detail.m_nPresence, kMemberPresenceRole);
    }
    if (detail.m_nAffiliation != stored.m_nAffiliation && !m_chatBar && IsManagerCode(detail.m_nAffiliation))
        setManagerMark(item, detail.m_nAffiliation);
    // Read after the mark may have been set above, so a member just made an admin already gets the
    // manager prefix in the key.
    const bool manager = IsManagerCode(item->data(kMemberAffiliationRole).toInt());
    item->setData(sortKey(detail.m_nPresence, name, manager), kMemberSortRole);
}

void GCMemberWidget::onTimerRequestMemberPsStatus()
{
    // Both timers and the list handler come through here; without a group there is nothing to ask.
    if (!m_groupId.isEmpty())
        CGroup(m_groupId).Request_GetMemberPresence();
}

void GCMemberWidget::onSucceedGetFGrpMemberPSstatus(const QString& groupId, const GroupMemberVec& members,
                                                    int result, const QString&)
{
    if (result != 0 || groupId != m_groupId || m_groupId.isEmpty())
        return;
    CFriendMgr* friends = CFriendMgr::GetInstance();
    for (const CGroupMemberDetail& entry : members) {
        QStandardItem* item = findMemberItem(entry.m_strUserID);
        // Members without a row are skipped, as a presence reply updates rows but creates none.
        if (!item)
            continue;
        // The affiliation comes from the stored member, not from the presence entry. For friends
        // the icon follows the friend manager, while the stored presence and the sort key use the
        // entry's value.
        const int affiliation = CGroupMember(groupId, entry.m_strUserID).GetMemberCode();
        item->setData(friends->isFriend(entry.m_strUserID) ? friendIcon(entry.m_strUserID)
                                                           : statusIconPath(entry.m_nPresence),
                      kMemberStatusIconRole);
        item->setData(entry.m_nPresence, kMemberPresenceRole);
        const bool manager = IsManagerCode(affiliation);
        if (manager)
            setManagerMark(item, affiliation);
        item->setData(sortKey(entry.m_nPresence, item->text(), manager), kMemberSortRole);
    }
    sortMembers();
    emitOnlineNumber();
}

// Reached through the throttle for any friend whose summary changes, so most of the work is
// skipped when that friend has no row in this group. The name and affiliation are read afresh from
// the group's member record, because the summary describes the friend and not the membership.
void GCMemberWidget::onSucceedReceiveFriendsStatus(const QString& userId, const CFriendSummary& summary)
{
    QStandardItem* item = findMemberItem(userId);
    if (!item)
        return;
    const int status = summary.GetStatus();
    item->setData(status == 10 ? statusIconPath(10) : FriendStatusIcon(summary), kMemberStatusIconRole);
    item->setData(status, kMemberPresenceRole);
    const CGroupMember member(m_groupId, userId);
    const QString name = member.GetDisplayName();
    item->setText(name);
    item->setData(sortKey(status, name, IsManagerCode(member.GetMemberCode())), kMemberSortRole);
    setHead(item, summary.m_strFacePath, "好友下发状态的头像路径不合法");
    sortMembers();
    emitOnlineNumber();
}

void GCMemberWidget::onSucceedReceiveUserStatus(int show)
{
    const QString self = ownId();
    QStandardItem* item = findMemberItem(self);
    if (!item)
        return;
    // Follows the same rule as the full rebuild: 6 shows the hide icon and is stored as 7, while
    // the sort key is made from 6 itself.
    item->setData(show == 6 ? 7 : show, kMemberPresenceRole);
    item->setData(show == 6 ? QString::fromLatin1(kHideIcon) : statusIconPath(show), kMemberStatusIconRole);
    const CGroupMember member(m_groupId, self);
    const QString name = member.GetDisplayName();
    item->setText(name);
    item->setData(sortKey(show, name, IsManagerCode(member.GetMemberCode())), kMemberSortRole);
    sortMembers();
    emitOnlineNumber();
}

void GCMemberWidget::onGroupMemberFaceDownload(const QString& userId, const QString& path)
{
    QStandardItem* item = findMemberItem(userId);
    if (!item)
        return;
    // A download that is no valid image puts the default head in the row instead of keeping the
    // previous picture.
    const bool usable = IsImageFileValid(path);
    setHead(item, usable ? path : PanelDefaultHead(), "聊吧头像更新头像路径不合法");
}

void GCMemberWidget::onSucceedReceivedAlterNoteName(const QString&, const CGroupDetail& group,
                                                    const CGroupMemberDetail& member)
{
    if (group.m_strGroupID != m_groupId || m_groupId.isEmpty())
        return;
    QStandardItem* item = findMemberItem(member.m_strUserID);
    if (!item)
        return;
    // The displayed name is read through CGroupMember; the signal's detail serves only to tell
    // whose name changed.
    const QString name = CGroupMember(m_groupId, member.m_strUserID).GetDisplayName();
    item->setText(name);
    // A change of the user's own name is passed on, so that listeners outside the list can follow
    // it.
    if (member.m_strUserID == ownId())
        emit signalUpdateUserNickName(name);
}

void GCMemberWidget::onOtherMemberReceiveOtherMemberChangeNick(const CGroupDetail& group,
                                                               const CGroupMemberDetail& member)
{
    if (group.m_strGroupID != m_groupId || m_groupId.isEmpty())
        return;
    const QString name = CGroupMember(m_groupId, member.m_strUserID).GetDisplayName();
    if (QStandardItem* item = findMemberItem(member.m_strUserID))
        item->setText(name);
    // Announced even when the user has no row here, since only the text update depends on finding
    // one.
    if (member.m_strUserID == ownId())
        emit signalUpdateUserNickName(name);
}

// This signal names no group, so having a row for the id is what decides whether the change
// concerns this panel.
void GCMemberWidget::onGroupMemberInfo(const QString& userId)
{
    QStandardItem* item = findMemberItem(userId);
    if (!item)
        return;
    const QString name = CGroupMember(m_groupId, userId).GetDisplayName();
    item->setText(name);
    if (userId == ownId())
        emit signalUpdateUserNickName(name);
}

void GCMemberWidget::onNewMemberEnter(const CGroupDetail& group, const CGroupMemberDetail& member,
                                      const QString&)
{
    if (group.m_strGroupID != m_groupId || m_groupId.isEmpty())
        return;
    // The new member's picture and the group's presences are requested first, then the rows are
    // rebuilt from the stored list. The replies to those requests patch the rows later.
    CGroup::RefreshMemberFace(GroupMemberVec{member});
    CGroup(m_groupId).Request_GetMemberPresence();
    readFGroupMemberList(m_groupId);
    emitOnlineNumber();
}

void GCMemberWidget::onSucceedAdmKickMemberResult(const QString& error, const QString& userId,
                                                  const QString& groupId)
{
    // Success is a null error string: an empty but non-null string counts as a failure and keeps
    // the row. The parameters here are error, user, group, while the next handler takes error,
    // group, user; all are strings, so the compiler would not notice a swap.
    if (groupId != m_groupId || m_groupId.isEmpty() || !error.isNull() || !findMemberItem(userId))
        return;
    removeRowOf(userId);
    emitOnlineNumber();
}

void GCMemberWidget::onMyDragedOutByAdmOtherReceiveNotice(const QString& error, const QString& groupId,
                                                          const QString& userId)
{
    if (groupId != m_groupId || m_groupId.isEmpty() || !error.isNull())
        return;
    // Does nothing when the row is already gone, for instance after the kick result removed it;
    // the number signal is still sent.
    removeRowOf(userId);
    emitOnlineNumber();
}

// Changes the list only; no request goes out from here.
void GCMemberWidget::removeMember(const QString& userId)
{
    if (!findMemberItem(userId))
        return;
    removeRowOf(userId);
    emitOnlineNumber();
}

void GCMemberWidget::setMemberDisplayName(const QString& userId, const QString& name)
{
    if (QStandardItem* item = findMemberItem(userId))
        item->setText(name);
}

void GCMemberWidget::onLoginResult(E_Login_Result result, const QString&)
{
    if (result != E_LOGIN_SUCCESS)
        return;
    requestMemberList();
    // A login after the operator restarted comes with the other members' own: those back after
    // the list's asking are seen at the second one, not only at the next poll.
    if (!m_rejoinTimer) {
        m_rejoinTimer = new QTimer(this);
        // Fires once per start. Another login before it has fired restarts the wait instead of
        // adding a second request.
        m_rejoinTimer->setSingleShot(true);
        m_rejoinTimer->setInterval(kRejoinPollMs);
        connect(m_rejoinTimer, &QTimer::timeout, this, &GCMemberWidget::onTimerRequestMemberPsStatus);
    }
    m_rejoinTimer->start();
}

// ---- The menu and its actions.

QStandardItem* GCMemberWidget::savedItem() const
{
    // Looked up anew on each use, so the result is null when the member has left since the menu
    // opened. Callers have to check for that.
    return m_savedId.isEmpty() ? nullptr : findMemberItem(m_savedId);
}

void GCMemberWidget::setMemberActionsEnabled(bool enabled)
{
    // actionLookDetails is not in this list, so switching the others off leaves it as it is.
    for (QAction* action :
         {actionSendMsg, actionDeleteFromFGroup, actionAlterNoteInfo, actionAddAsFriendFromFGroup})
        action->setEnabled(enabled);
}

void GCMemberWidget::onMemberTreeViewCustomContextMenuRequested(const QPoint& pos)
{
    const QModelIndex index = treeView->indexAt(pos);
    if (!index.isValid())
        return;
    const QString userId = index.data(kMemberIdRole).toString();
    if (userId != ownId()) {
        // Adding an action the menu already holds moves it to the end, and removing an absent one
        // does nothing. The order of these calls therefore fixes the order of the entries whatever
        // the last popup left behind: details, add as friend, alter note, delete.
        m_menu->addAction(actionLookDetails);
        m_menu->removeAction(actionAlterNoteInfo);
        if (CFriendMgr::GetInstance()->isFriend(userId))
            m_menu->removeAction(actionAddAsFriendFromFGroup);
        else
            m_menu->addAction(actionAddAsFriendFromFGroup);
        if (m_manager) {
            // A manager may alter the note of ordinary members but not of another owner or admin.
            if (IsManagerCode(index.data(kMemberAffiliationRole).toInt()))
                m_menu->removeAction(actionAlterNoteInfo);
            else
                m_menu->addAction(actionAlterNoteInfo);
            // Members of a preassigned group cannot be removed from the menu, not even by a
            // manager.
            if (m_kind == 2)
                m_menu->removeAction(actionDeleteFromFGroup);
            else
                m_menu->addAction(actionDeleteFromFGroup);
            actionDeleteFromFGroup->setText(m_chatBar ? Tr("请出聊吧") : Tr("移除成员"));
        } else {
            m_menu->removeAction(actionDeleteFromFGroup);
        }
    } else {
        for (QAction* action :
             {actionSendMsg, actionAddAsFriendFromFGroup, actionLookDetails, actionDeleteFromFGroup})
            m_menu->removeAction(action);
        // On the user's own row altering the name is the one action left, and in a preassigned
        // group it is offered to managers only.
        if (m_kind == 2 && !m_manager)
            m_menu->removeAction(actionAlterNoteInfo);
        else
            m_menu->addAction(actionAlterNoteInfo);
    }
    // Stored before the menu opens, because popup() returns at once and the chosen action arrives
    // later in onMemberRightMenuTriggered().
    m_savedId = userId;
    m_menu->popup(treeView->viewport()->mapToGlobal(pos));
}

void GCMemberWidget::offlineTip(const char* text)
{
    GroupUiServices::Get().ShowTip(this, Tr("提示"), Tr(text), 2);
}

void GCMemberWidget::onMemberRightMenuTriggered(QAction* action)
{
    GroupUiServices& services = GroupUiServices::Get();
    if (action == actionLookDetails) {
        if (!savedItem())
            return;
        // A friend's details open even when offline; the offline check applies to members who are
        // no friends.
        if (CFriendMgr::GetInstance()->isFriend(m_savedId))
            lookFGroupMemberDetails(true);
        else if (services.IsOffline())
            offlineTip("您已经处于离线状态，暂时无法查看成员资料，请上线后再次尝试！");
        else
            lookFGroupMemberDetails(false);
    } else if (action == actionAlterNoteInfo) {
        if (services.IsOffline()) {
            offlineTip("您已经处于离线状态，暂时无法修改群名片，请上线后再次尝试！");
            return;
        }
        // The user's own card in an ordinary group is left to the receivers of the signal. In a
        // chat bar the signal is sent and the input box opens as well, for any member. Another
        // member of an ordinary group goes straight to the input box.
        if (m_savedId == ownId() || m_chatBar) {
            emit sig_alterFGroupMemberNoteInfo(m_groupId, 2, false);
            if (m_chatBar)
                alterFGroupMemberNoteInfo(QString());
        } else {
            alterFGroupMemberNoteInfo(QString());
        }
    } else if (action == actionAddAsFriendFromFGroup) {
        if (services.IsOffline())
            offlineTip("您已经处于离线状态，暂时无法邀请好友，请上线后再次尝试！");
        else
            inviateFGroupMemberAsFriend();
    } else if (action == actionDeleteFromFGroup) {
        if (services.IsOffline()) {
            offlineTip("您已经处于离线状态，暂时无法移除成员，请上线后再次尝试！");
            return;
        }
        QStandardItem* item = savedItem();
        if (!item)
            return;
        // The member asked about, kept by id: the rows may re-sort or go while the box is open.
        const QString userId = m_savedId;
        const QString name = item->text();
        const QString marker =
            CFriendMgr::GetInstance()->isFriend(userId) ? QStringLiteral("_true") : QStringLiteral("false");
        const QString where = m_chatBar ? Tr("从本聊吧中移除") : Tr("从本群中移除");
        // The id is percent-encoded, so "a:b" becomes "a%3Ab" and adds no further colon to the
        // link. Since all four values are filled in by one arg() call, the "%3" in that id is not
        // mistaken for a placeholder. The name and id shown are HTML-escaped and appear as plain
        // text.
        const QString link =
            QStringLiteral("<a href=\"GMID:%1:%2\" style=\"text-decoration:none\">%3(%4)</a>")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(userId)), marker, name.toHtmlEscaped(),
                     userId.toHtmlEscaped());
        const QString text = Tr("此操作将使用户") + link + where + Tr("，请确认是否继续？");
        auto* tip = new TipDlg(this);
        connect(tip, &TipDlg::lookFGroupMemberDetails, this, [this, userId](bool isFriend) {
            // The details function works on m_savedId, which another menu may have changed while
            // the box was open, so the captured id is put back first.
            m_savedId = userId;
            lookFGroupMemberDetails(isFriend);
        });
        tip->setAgreeButtons(false);
        tip->setTipInfo(Tr("提示"), QString(), text, 1);
        const int answer = services.Exec(tip);
        delete tip;
        // Only the answer 1 goes on to the removal. The id is restored for the same reason as
        // above, and the request then checks that the member still has a row.
        if (answer == 1) {
            m_savedId = userId;
            AdmRequestDragOutMemberFromFGroup();
        }
    }
}

void GCMemberWidget::lookFGroupMemberDetails()
{
    lookFGroupMemberDetails(false);
}

void GCMemberWidget::lookFGroupMemberDetails(bool isFriend)
{
    if (!savedItem())
        return;
    const QString userId = m_savedId;
    // Friends are handed on by a signal with both of their ids; the profile windows below are for
    // everyone else.
    if (isFriend) {
        const CFriendSummary summary = CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId);
        emit sig_openFriendProInfo(summary.m_strSysID, summary.m_strUserID);
        return;
    }
    // One profile window per member: an open one is restored if minimized and brought forward
    // instead of making a second.
    if (QWidget* open = m_profiles.value(userId)) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->activateWindow();
        return;
    }
    QWidget* profile = GroupUiServices::Get().CreateStrangerProfile(userId);
    if (!profile)
        return;
    profile->show();
    // The destroyed signal takes the window out of m_profiles, so the next request for this member
    // creates a new one.
    connect(profile, &QObject::destroyed, this, &GCMemberWidget::onRemoveFMemberDetailsDlgMap);
    m_profiles.insert(userId, profile);
}

void GCMemberWidget::onRemoveFMemberDetailsDlgMap(QObject* dialog)
{
    if (!dialog)
        return;
    for (auto it = m_profiles.begin(); it != m_profiles.end();) {
        // By the time destroyed is emitted the guarded pointer may already read null, so an
        // address comparison alone could miss the entry. Erasing returns the next position, which
        // is why the iterator advances only in the other branch.
        if (it.value().isNull() || it.value().data() == dialog)
            it = m_profiles.erase(it);
        else
            ++it;
    }
}

bool GCMemberWidget::isNoteNameUsed(const QString& name, const QString& userId) const
{
    const QMap<QString, CGroupMemberSummary> members = CGroup(m_groupId).GetMemberList();
    // The member being renamed is left out, so confirming an unchanged name is not refused as a
    // duplicate. The comparison is exact, including case.
    for (const CGroupMemberSummary& member : members)
        if (member.m_strNick == name && member.m_strUserID != userId)
            return true;
    return false;
}

void GCMemberWidget::alterFGroupMemberNoteInfo(const QString& requested)
{
    // An empty argument means the member the menu was last opened on.
    const QString userId = requested.isEmpty() ? m_savedId : requested;
    QStandardItem* item = userId.isEmpty() ? nullptr : findMemberItem(userId);
    if (!item)
        return;
    GroupUiServices& services = GroupUiServices::Get();
    XInPutDlg input(this);
    input.setTitle(Tr("修改备注名"));
    input.setPromptText(QString());
    input.setInputText(item->text());
    // A result of 0 ends the edit without a change. The item must not be used past this point,
    // because a list reply handled while the box is open can rebuild the rows; the code below uses
    // only the copied id.
    if (services.Exec(&input) == 0)
        return;
    const QString text = input.inputText();
    if (text.isEmpty()) {
        services.AskQuestion(this, Tr("提示"), Tr("备注不能为空哦，请重试！"), 1);
        return;
    }
    if (isNoteNameUsed(text, userId)) {
        services.AskQuestion(this, Tr("提示"), Tr("备注名不能与其他成员重复哦，请重试！"), 1);
        return;
    }
    CGroupMemberDetail detail;
    detail.m_strUserID = userId;
    detail.m_strNick = text;
    // The row is not renamed here. Its text changes when the group manager's nick signal arrives.
    CGroupMember(m_groupId, userId).Request_SetMemberNick(detail);
}

void GCMemberWidget::inviateFGroupMemberAsFriend()
{
    QStandardItem* item = savedItem();
    if (!item)
        return;
    const QString name = item->text();
    // Copied before the box opens, so the request goes to the member named in the question even if
    // m_savedId changes meanwhile.
    const QString userId = m_savedId;
    const QString label =
        name.isEmpty() ? userId : QStringLiteral("%1(%2)").arg(IsolatePeerText(name), userId);
    QString question = Tr("您确认邀请") + label + Tr("为好友吗？");
    // The box takes text that looks like markup as markup: a name from the server is shown as it is.
    if (Qt::mightBeRichText(question))
        question = Qt::convertFromPlainText(question);
    // Only the answer 1 sends the friend request.
    if (GroupUiServices::Get().AskQuestion(this, Tr("邀请好友"), question, 1) == 1)
        CFriendMgr::GetInstance()->ReqToAddFriend(userId, QString());
}

void GCMemberWidget::AdmRequestDragOutMemberFromFGroup()
{
    if (!savedItem())
        return;
    // The row stays until onSucceedAdmKickMemberResult() reports success, so a refused request
    // leaves the list as it was.
    CGroup(m_groupId).Request_KickMember({m_savedId}, QString());
}

void GCMemberWidget::onDoubleClickFMember(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString userId = index.data(kMemberIdRole).toString();
    // A friend opens a chat, the user's own row opens their own details, and anyone else opens a
    // profile window. The last case saves the id first, because lookFGroupMemberDetails() takes
    // the member from m_savedId.
    if (CFriendMgr::GetInstance()->isFriend(userId)) {
        emit sig_chatWithGMebmber(userId);
    } else if (userId == ownId()) {
        emit signalLookSelfDetails();
    } else {
        m_savedId = userId;
        lookFGroupMemberDetails(false);
    }
}

}  // namespace KOVXU
