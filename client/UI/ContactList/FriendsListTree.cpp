// The friends tab's tree: rebuilding it from the friend manager, the hidden stranger group, the
// black-list group kept in step with the black list, a friend put back into its section when it
// leaves the black list, the answers to the user's own friend requests, and head pictures and
// short-message rights of the rows.
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Widget/BChatDialog.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/logic/Message/MessageManager.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QStandardItem>

namespace KOVXU {

using namespace RCS;

namespace {

// A relative path, resolved against the working directory of the running program, whereas the
// confirm icon below is read from the Qt resources built into the program.
const QString kDefaultHead = QStringLiteral("../Resources/Skins_1/Background/Friend_DefaultHead_0.png");
const QString kConfirmIcon = QStringLiteral(":/Status/Skins_1/Icon/icon_Confirm.png");

// The aspect ratio is ignored, so a 100 x 50 picture is squeezed to 38 x 38 and all rows get
// pictures of one size.
QIcon Scaled(const QPixmap& pixmap)
{
    return QIcon(pixmap.scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Head pictures scaled to 38 x 38, loaded once per file version: most rows share the default
// picture, a rebuild of the tree then loads nothing again, and the several hearers of one
// download (the picture's arrival, the friend's changed summary) load it once. A picture that
// changes on disk (a new download under the same name) has a new version and is loaded afresh.
QIcon CachedHeadIcon(const QString& path)
{
    // Lives as long as the program and has no lock. It holds icons made from pixmaps, so callers
    // belong on the GUI thread.
    static QHash<QString, QIcon> cache;
    // With path "a.png" and version "v1" the key is "a.png|v1". A new version misses the cache,
    // and the entry of the old one stays until the whole cache is cleared.
    const QString key = path + QLatin1Char('|') + PictureFileVersion(path);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    QPixmap pixmap;
    LoadHeadPixmap(path, pixmap, kHeadFriend);
    const QIcon icon = Scaled(pixmap);
    // Bounds the memory, since outdated versions are not removed one by one: the insertion that
    // finds 20001 entries empties the cache first. Rows keep their pictures, because a QIcon
    // shares its data and does not depend on the cache entry.
    if (cache.size() > 20000)
        cache.clear();
    cache.insert(key, icon);
    return icon;
}

// Both the building of a section row and the later refresh of all rows ask here, so kRoleCanSms
// has the same meaning from either side.
bool CanSms(const QString& userID)
{
    return CMessageMgr::GetInstance()->canSMFriends(userID);
}

// On a group item kRoleShowName holds the number of its rows, not a name. The number is read from
// the item itself, so call this after the row has been appended or removed; before that it would
// store the old count. A null group is ignored.
void SetMemberCount(QStandardItem* group)
{
    if (group)
        group->setData(group->rowCount(), kRoleShowName);
}

}  // namespace

// Tells the caller which file is really drawn: usedPath is set on both ways out, so the path a row
// stores in kRoleFacePath agrees with its icon even when the friend's own picture is missing from
// the disk.
QIcon FriendsListWidget::faceIcon(const QString& facePath, QString& usedPath)
{
    if (!facePath.isEmpty() && QFileInfo::exists(facePath)) {
        usedPath = facePath;
        return CachedHeadIcon(facePath);
    }
    usedPath = kDefaultHead;
    // Built at the first friend without a picture and shared by all later ones, so these rows pass
    // by the cache and the file version check.
    static const QIcon fallback(kDefaultHead);
    return fallback;
}

// Has no existence test and no default path, unlike faceIcon: whatever LoadHeadPixmap leaves in
// the pixmap for this path becomes the icon and is cached.
QIcon FriendsListWidget::logoIcon(const QString& path)
{
    return CachedHeadIcon(path);
}

QIcon FriendsListWidget::headIcon(const QString& path)
{
    return CachedHeadIcon(path);
}

// ToPinyin works on GBK bytes, so the text goes from Unicode to GBK and its result back again. The
// forms are in upper case, while SortPinyin gives lower case: the two cannot stand in for each
// other. The nickname gets the full form but no initials. Call this again whenever a row's names
// change, or the row is still found under its old name.
void FriendsListWidget::setSearchForms(QStandardItem* item, const QString& showName, const QString& nickName)
{
    const QByteArray show = GbkText::ToByteArray(showName);
    item->setData(GbkText::FromBytes(ToPinyin(show, false)).toUpper(), kRoleSearchShowPinyin);
    item->setData(GbkText::FromBytes(ToPinyin(show, true)).toUpper(), kRoleSearchShowInitials);
    item->setData(GbkText::FromBytes(ToPinyin(GbkText::ToByteArray(nickName), false)).toUpper(),
                  kRoleSearchNickPinyin);
}

// Top-level rows use two roles as counters, both starting at 0: kRoleShowName for the members and
// kRoleSysId for those online. The sort key sets the order of the groups: strangers "0", default
// section "100", other sections "101", black list "997", unconfirmed "998".
QStandardItem* FriendsListWidget::makeGroupItem(const QString& name, const QString& id,
                                                const QString& sortKey)
{
    auto* group = new QStandardItem(name);
    group->setEditable(false);
    group->setDragEnabled(false);
    group->setDropEnabled(true);
    group->setData(id, kRoleId);
    group->setData(0, kRoleShowName);
    group->setData(0, kRoleSysId);
    group->setData(sortKey, kRoleSortKey);
    return group;
}

// Builds a row without attaching it; the caller appends it, which hands ownership to the group,
// and brings the group's counters up to date. A waiting row stands for a friend not yet confirmed,
// so like the secretary it cannot be dragged to another section.
QStandardItem* FriendsListWidget::makeSectionRow(CFriendSummary summary, bool waiting)
{
    const QString showName = summary.GetShowName();
    QString path;
    const QIcon icon = faceIcon(summary.GetFacePath(), path);
    auto* row = new QStandardItem(icon, showName);
    row->setEditable(false);
    const bool secretary = summary.m_strUserID == CFriendMgr::SecretaryAccount();
    row->setDragEnabled(!secretary && !waiting);
    row->setDropEnabled(false);
    row->setData(summary.m_strUserID, kRoleId);
    row->setData(showName, kRoleShowName);
    row->setData(summary.m_strSysID, kRoleSysId);
    row->setData(summary.m_strNickName, kRoleNickName);
    row->setData(path, kRoleFacePath);
    // A waiting row is given no kRoleStatus, so reading that role yields an empty string when the
    // online members are counted.
    if (waiting) {
        row->setData(kConfirmIcon, kRoleStatusIcon);
        row->setData(kTypeUnconfirmed, kRoleItemType);
    } else {
        row->setData(QString::number(summary.GetStatus()), kRoleStatus);
        row->setData(FriendStatusIcon(summary), kRoleStatusIcon);
        row->setData(kTypeFriend, kRoleItemType);
    }
    row->setData(summary.m_strSignature, kRoleSignature);
    // "0" comes before any key that starts with "8", which keeps the secretary at the top of its
    // section whatever its name is. The others follow in pinyin order behind the common "8".
    row->setData(secretary ? QStringLiteral("0") : QStringLiteral("8") + SortPinyin(showName), kRoleSortKey);
    row->setData(true, kRoleNetUp);
    row->setData(CanSms(summary.m_strUserID), kRoleCanSms);
    setSearchForms(row, showName, summary.m_strNickName);
    return row;
}

// Black-list rows carry the fixed status "8", which isStatusChanged does not treat as online,
// whatever presence the summary holds. showUserID changes just the visible text and the status
// icon: the stored name, the sort key and the search forms come from the show name either way.
QStandardItem* FriendsListWidget::makeBlackListFriendRow(CFriendSummary summary, bool showUserID)
{
    const QString showName = summary.GetShowName();
    QString path;
    const QIcon icon = faceIcon(summary.GetFacePath(), path);
    auto* row = new QStandardItem(icon, showUserID ? summary.m_strUserID : showName);
    row->setEditable(false);
    row->setDragEnabled(false);
    row->setDropEnabled(false);
    row->setData(summary.m_strUserID, kRoleId);
    row->setData(showName, kRoleShowName);
    row->setData(summary.m_strSysID, kRoleSysId);
    row->setData(summary.m_strNickName, kRoleNickName);
    row->setData(path, kRoleFacePath);
    row->setData(QStringLiteral("8"), kRoleStatus);
    if (showUserID)
        row->setData(FriendStatusIcon(summary), kRoleStatusIcon);
    row->setData(summary.m_strSignature, kRoleSignature);
    row->setData(QStringLiteral("8") + SortPinyin(showName), kRoleSortKey);
    row->setData(kTypeFriend, kRoleItemType);
    row->setData(true, kRoleNetUp);
    setSearchForms(row, showName, summary.m_strNickName);
    return row;
}

// Stranger rows get neither a sort key nor search forms. When typed is false kRoleItemType stays
// unset and reads as an invalid QVariant, so code that tests the type must allow for that.
QStandardItem* FriendsListWidget::makeStrangerRow(const CFriendSummary& summary, bool typed)
{
    const QString showName = summary.GetShowName();
    auto* row = new QStandardItem(QIcon(GetFriendHeadPixmap(summary.m_strFacePath)), showName);
    row->setData(summary.m_strUserID, kRoleId);
    row->setData(showName, kRoleShowName);
    row->setData(summary.m_strSysID, kRoleSysId);
    row->setData(summary.m_strFacePath, kRoleFacePath);
    row->setData(summary.m_strSignature, kRoleSignature);
    if (typed)
        row->setData(kTypeStranger, kRoleItemType);
    return row;
}

// Moves the online counter in the group's kRoleSysId, and only if the row's own status counts as
// online. The status is read from the row, so call this before removeRow deletes it. The result
// stops at zero: 3 with -1 gives 2, and 0 with -1 stays 0.
void FriendsListWidget::adjustOnline(QStandardItem* group, const QStandardItem* row, int delta)
{
    if (!group || !row || !CountsAsOnline(row->data(kRoleStatus).toString()))
        return;
    group->setData(qMax(0, group->data(kRoleSysId).toInt() + delta), kRoleSysId);
}

// Throws the whole tree away and builds it again in a fixed order: sections, strangers, black
// list, then one sort. Item pointers and indexes obtained before the call are invalid after it.
void FriendsListWidget::Refresh()
{
    // Every row asks for its friend's picture and for the secretary's account: one look each
    // serves the whole rebuild.
    const FaceLookupScope faces;
    const ConfigReadPass settings;
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QList<BlackListItem> blocked;
    BlackList* blackList = friends->GetBlackList();
    if (blackList)
        blocked = blackList->GetBlackList();
    // A blocked friend is left out of its section and shown in the black-list group instead. The
    // set spares a walk through the black list for each member of each section.
    QSet<QString> blockedIDs;
    for (const BlackListItem& entry : blocked)
        blockedIDs.insert(entry.GetUserID());
    const QMap<QString, FriendSectionInfo> sections = friends->GetFriendSectionList();

    // Clearing the model deletes all its items, so the group pointers that refer to them are reset
    // at once. The unconfirmed and default groups may not be created again below, and a null
    // pointer is how the other methods notice that.
    mContactTreeModel->clear();
    mDefaultGroupItem = nullptr;
    mUnconfirmedGroupItem = nullptr;
    mBlackListGroupItem = nullptr;
    mStrangerGroupItem = nullptr;
    mCurrentIndex = QModelIndex();

    for (const FriendSectionInfo& section : sections) {
        // An empty section ID marks the friends waiting for confirmation. Without members the
        // group is not made and mUnconfirmedGroupItem stays null; ordinary sections are shown even
        // when empty.
        const bool waiting = section.m_strSectionID.isEmpty();
        if (waiting && section.m_mapMembers.isEmpty())
            continue;
        QStandardItem* group =
            makeGroupItem(section.m_strName, section.m_strSectionID, QStringLiteral("101"));
        if (waiting) {
            mUnconfirmedGroupItem = group;
            // Replaces "101", so the unconfirmed group moves behind the black list with its "997".
            group->setData(QStringLiteral("998"), kRoleSortKey);
        }
        QList<QStandardItem*> rows;
        rows.reserve(section.m_mapMembers.size());
        int online = 0;
        for (const CFriendSummary& member : section.m_mapMembers) {
            if (blockedIDs.contains(member.m_strUserID))
                continue;
            rows.append(makeSectionRow(member, waiting));
            if (CountsAsOnline(rows.last()->data(kRoleStatus).toString()))
                ++online;
        }
        // One insertion for the whole section: appending row by row announces every row.
        if (!rows.isEmpty())
            group->appendRows(rows);
        SetMemberCount(group);
        // The rows carry the presences already known, which may have arrived before this rebuild:
        // the online count starts from them, and later presence changes move it from there.
        group->setData(online, kRoleSysId);
        // toInt gives 0 for "0" but also for an empty ID, so the waiting group has to be ruled out
        // first or it would be taken for the default section. The key "100" puts the default
        // section before the others with "101".
        if (!waiting && section.m_strSectionID.toInt() == 0) {
            mDefaultGroupItem = group;
            group->setData(QStringLiteral("100"), kRoleSortKey);
        }
        mContactTreeModel->appendRow(group);
    }

    // A model reset makes the tree view forget hidden and expanded rows, so both are set again
    // here. The group must be in the model first, as hiding needs its row number. The view
    // remembers the row by a persistent index, so the group stays hidden when the final sort moves
    // it.
    createStrangerGroup();
    if (mStrangerGroupItem && mStrangerGroupItem->index().isValid())
        mContactTreeView->setRowHidden(mStrangerGroupItem->row(), mContactTreeView->rootIndex(), true);
    if (mDefaultGroupItem && mDefaultGroupItem->index().isValid())
        mContactTreeView->expand(mDefaultGroupItem->index());

    // The group is created even when there is no black list, because the later add and remove
    // calls do nothing while its pointer is null.
    mBlackListGroupItem = makeGroupItem(tr("黑名单"), kBlackListGroupId, QStringLiteral("997"));
    mContactTreeModel->appendRow(mBlackListGroupItem);
    if (blackList) {
        for (const BlackListItem& entry : blocked) {
            const QString userID = entry.GetUserID();
            // Blocked people who are not friends have no friend summary to build from. Their rows
            // are made in OnAddBlackList, from a Stranger object.
            if (!friends->isFriend(userID))
                continue;
            mBlackListGroupItem->appendRow(
                makeBlackListFriendRow(friends->GetFriendSummaryInfo(userID), true));
            SetMemberCount(mBlackListGroupItem);
        }
    }
    // One sort after all insertions: until here rows and groups stand in the order of the maps
    // they came from.
    onOrderFriend();
}

// The group joins the model before the strangers are asked for, so it exists with a count of 0
// even when GetStrangersSummary fails, and onInsertStrangerItem can still fill it later.
void FriendsListWidget::createStrangerGroup()
{
    mStrangerGroupItem = new QStandardItem(tr("陌生人"));
    mStrangerGroupItem->setData(kStrangerGroupId, kRoleId);
    mStrangerGroupItem->setData(0, kRoleShowName);
    mStrangerGroupItem->setData(0, kRoleSysId);
    mStrangerGroupItem->setData(QStringLiteral("0"), kRoleSortKey);
    mContactTreeModel->appendRow(mStrangerGroupItem);
    QMap<QString, CFriendSummary> strangers;
    if (!CFriendMgr::GetInstance()->GetStrangersSummary(strangers))
        return;
    for (const CFriendSummary& stranger : strangers) {
        QStandardItem* row = makeStrangerRow(stranger, true);
        mStrangerGroupItem->setData(mStrangerGroupItem->data(kRoleShowName).toInt() + 1, kRoleShowName);
        mStrangerGroupItem->appendRow(row);
    }
}

void FriendsListWidget::onInsertStrangerItem(const QString& userID)
{
    // findItemByFriendID leaves the stranger group out, so this test covers friends and blocked
    // people, and the loop below has to look through the strangers separately.
    if (!mStrangerGroupItem || findItemByFriendID(userID).first())
        return;
    // A stranger has one row: a second message from the same stranger adds nothing.
    for (int r = 0; r < mStrangerGroupItem->rowCount(); ++r) {
        if (mStrangerGroupItem->child(r)->data(kRoleId).toString() == userID)
            return;
    }
    CFriendSummary summary;
    if (!CFriendMgr::GetInstance()->GetStrangerSummaryInfo(userID, summary))
        return;
    QStandardItem* row = makeStrangerRow(summary, false);
    mStrangerGroupItem->setData(mStrangerGroupItem->data(kRoleShowName).toInt() + 1, kRoleShowName);
    mStrangerGroupItem->appendRow(row);
}

// Turns the person's conversation over from stranger to ordinary: the row goes, then the stored
// session type and an open chat window are changed. Someone without a stranger row is left alone,
// and so are that person's session and window.
void FriendsListWidget::removeStrangerItem(const QString& userID)
{
    if (!mStrangerGroupItem)
        return;
    for (int r = 0; r < mStrangerGroupItem->rowCount(); ++r) {
        if (mStrangerGroupItem->child(r)->data(kRoleId).toString() != userID)
            continue;
        mStrangerGroupItem->removeRow(r);
        DBMessage::DB_MSG_SetMsgSessionType(userID, 1);
        // value gives null when no window is open for this person, and qobject_cast passes null
        // through, so both a missing window and one of another class are skipped.
        if (auto* chat = qobject_cast<BChatDialog*>(mKovChatDlgMap.value(userID)))
            chat->setChatIdAndType(userID, 2);
        // The rows behind r have moved up by one after the removal; leaving at once avoids going
        // on with a shifted index.
        return;
    }
}

void FriendsListWidget::OnGetBlackList()
{
    if (!mBlackListGroupItem)
        return;
    QList<BlackListItem> entries;
    if (BlackList* blackList = CFriendMgr::GetInstance()->GetBlackList())
        entries = blackList->GetBlackList();
    // A first value taken from the list itself. Each row added by the loop makes SetMemberCount
    // replace it with the number of rows really in the group.
    mBlackListGroupItem->setData(entries.size(), kRoleShowName);
    for (const BlackListItem& entry : entries)
        OnAddBlackList(entry.GetUserID());
}

// Takes one of two ways. A friend's row leaves its section and is built anew from the friend
// summary. Anyone else gets a row from a Stranger object, which may know no more than the ID at
// first and completes the row later through a callback. Neither way sorts, so callers that add
// rows sort once themselves.
void FriendsListWidget::OnAddBlackList(const QString& userID)
{
    if (!mBlackListGroupItem)
        return;
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (friends->isFriend(userID)) {
        // The section row goes first; otherwise the friend would stand in both groups, and a
        // look-up by ID would return whichever comes first in the tree.
        removeFriendItemFromGroup(userID);
        mBlackListGroupItem->appendRow(makeBlackListFriendRow(friends->GetFriendSummaryInfo(userID), false));
        SetMemberCount(mBlackListGroupItem);
        return;
    }
    eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager();
    auto* stranger = strangers ? dynamic_cast<eLum::Stranger*>(strangers->GetPerson(userID)) : nullptr;
    if (!stranger) {
        stranger = new eLum::Stranger(userID);
        // Once AddPerson succeeds the manager holds the object and it must not be deleted here. If
        // there is no manager, or it refuses, the object still belongs to this method and is
        // deleted.
        if (!strangers || !strangers->AddPerson(stranger)) {
            delete stranger;
            return;
        }
    }
    // Registered for known strangers as well as new ones, with this widget as the context that
    // StrangerBlackListCallBack gets back.
    stranger->RegisterCallBackFun(this, &FriendsListWidget::StrangerBlackListCallBack);
    QString logo;
    stranger->GetLogoPath(logo);

    auto* row = new QStandardItem();
    row->setEditable(false);
    row->setDragEnabled(false);
    row->setDropEnabled(false);
    row->setIcon(logoIcon(logo));
    row->setData(userID, kRoleId);
    row->setData(QStringLiteral("8"), kRoleStatus);
    row->setData(kTypeFriend, kRoleItemType);
    row->setData(true, kRoleNetUp);
    const eLum::PersonSummary* summary = stranger->GetSummary();
    // Details are taken over only when both a user ID and a summary are there. kRoleId keeps the
    // ID passed in, by which the row is found again, while the stranger's own GetUserID goes into
    // kRoleSysId.
    if (!stranger->GetUserID().isEmpty() && summary) {
        const QString showName = summary->GetShowName();
        row->setText(showName);
        row->setData(showName, kRoleShowName);
        row->setData(stranger->GetUserID(), kRoleSysId);
        row->setData(summary->NickName(), kRoleNickName);
        row->setData(summary->LogoPath(), kRoleFacePath);
        row->setData(QString(), kRoleSignature);
        row->setData(QStringLiteral("8") + SortPinyin(showName), kRoleSortKey);
        setSearchForms(row, showName, summary->NickName());
    } else {
        // Until details arrive the ID stands in for the names, in the sort key and search forms
        // too, so the row can already be sorted and found. OnUpdateStangerBlackList overwrites
        // these values.
        row->setText(userID);
        row->setData(userID, kRoleShowName);
        row->setData(QString(), kRoleSysId);
        row->setData(userID, kRoleNickName);
        row->setData(logo, kRoleFacePath);
        row->setData(userID, kRoleSignature);
        row->setData(QStringLiteral("8") + SortPinyin(userID), kRoleSortKey);
        setSearchForms(row, userID, userID);
    }
    mBlackListGroupItem->appendRow(row);
    SetMemberCount(mBlackListGroupItem);
}

// Has no this pointer, so the widget arrives as context. It changes no row itself but emits a
// signal, which the constructor connects to OnUpdateStangerBlackList. A failed result is dropped
// and the row keeps its provisional text.
void FriendsListWidget::StrangerBlackListCallBack(void* context, eLum::ELumNotifyInfo* info)
{
    if (!context || !info || !info->GetResult())
        return;
    auto* stranger = dynamic_cast<eLum::Stranger*>(info->GetSender());
    if (stranger)
        emit static_cast<FriendsListWidget*>(context)->signal_StrangerBlackList(stranger);
}

void FriendsListWidget::OnUpdateStangerBlackList(eLum::Person* person)
{
    if (!person)
        return;
    // GetMirelID must match the kRoleId given when the row was made. The row may have left the
    // black list while the details were on their way; then nothing is found and the answer is
    // ignored.
    QStandardItem* row = findBlackListItem(person->GetMirelID());
    const eLum::PersonSummary* summary = person->GetSummary();
    if (!row || !summary)
        return;
    const QString showName = summary->GetShowName();
    QPixmap pixmap;
    LoadHeadPixmap(summary->LogoPath(), pixmap, kHeadFriend);
    row->setText(showName);
    row->setIcon(Scaled(pixmap));
    row->setData(person->GetMirelID(), kRoleId);
    row->setData(showName, kRoleShowName);
    row->setData(person->GetUserID(), kRoleSysId);
    row->setData(summary->NickName(), kRoleNickName);
    row->setData(summary->LogoPath(), kRoleFacePath);
    row->setData(QStringLiteral("8"), kRoleStatus);
    row->setData(QString(), kRoleSignature);
    row->setData(QStringLiteral("8") + SortPinyin(showName), kRoleSortKey);
    row->setData(kTypeFriend, kRoleItemType);
    row->setData(true, kRoleNetUp);
    setSearchForms(row, showName, summary->NickName());
    // The sort key may have changed from the ID to the pinyin of the name, so the row can belong
    // in another place now.
    onOrderFriend();
}

// Looks in the black-list group alone. findItemByFriendID would return the first row with this ID
// in any group but the strangers', which could be a section row.
QStandardItem* FriendsListWidget::findBlackListItem(const QString& userID) const
{
    if (!mBlackListGroupItem)
        return nullptr;
    for (int r = 0; r < mBlackListGroupItem->rowCount(); ++r) {
        if (mBlackListGroupItem->child(r)->data(kRoleId).toString() == userID)
            return mBlackListGroupItem->child(r);
    }
    return nullptr;
}

void FriendsListWidget::removeBlackListItem(const QString& userID)
{
    if (!mBlackListGroupItem)
        return;
    if (QStandardItem* row = findBlackListItem(userID)) {
        // The counter is moved first because it needs the row's status; removeRow deletes the
        // item, and row is not to be used after it.
        adjustOnline(mBlackListGroupItem, row, -1);
        mBlackListGroupItem->removeRow(row->row());
    }
    SetMemberCount(mBlackListGroupItem);
}

// Removes the first row with this ID in tree order, from whichever group holds it, and corrects
// both counters of that group. It returns straight after the removal, since the row count and
// indexes of the running loops no longer fit.
void FriendsListWidget::removeFriendItemFromGroup(const QString& userID)
{
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        for (int r = 0; r < group->rowCount(); ++r) {
            QStandardItem* row = group->child(r);
            if (row->data(kRoleId).toString() != userID)
                continue;
            adjustOnline(group, row, -1);
            group->removeRow(r);
            SetMemberCount(group);
            return;
        }
    }
}

// Puts a friend into the section named in its summary, as when it leaves the black list. Nothing
// happens for someone who is not a friend or whose section has no group in the tree. It does not
// sort, so the caller has to.
void FriendsListWidget::OnAddFriend(const QString& userID)
{
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (!friends->isFriend(userID))
        return;
    CFriendSummary summary = friends->GetFriendSummaryInfo(userID);
    QStandardItem* group = findGroupItemByID(summary.m_strSectionID);
    if (!group)
        return;
    const bool waiting = summary.m_strSectionID.isEmpty();
    QStandardItem* row = makeSectionRow(summary, waiting);
    // Replaces the plain "8" prefix by one that ranks the presence: status 2 gives "10" and status
    // 3 gives "70", each followed by the pinyin, so the first friend sorts before the second
    // whatever their names are.
    if (!waiting)
        row->setData(statusForPriority(row->data(kRoleStatus).toString()) + SortPinyin(summary.GetShowName()),
                     kRoleSortKey);
    adjustOnline(group, row, +1);
    group->appendRow(row);
    SetMemberCount(group);
}

// Applies the server's answer to a black-list change. In oprType 1 means adding and 3 removing;
// any retCode but "0" is a failure and leaves the tree as it was.
void FriendsListWidget::OnSetBlackList(const eLum::RespSetBlackdata& answer)
{
    if (answer.retCode != QLatin1String("0")) {
        QString text;
        // This code has its own text, that the list is full, and is tested before the operation
        // type. A failed removal is reported only when flag is set; failures without a text pass
        // silently.
        if (answer.retCode == QLatin1String("203024103"))
            text = tr("黑名单已达上限！");
        else if (answer.oprType == 1)
            text = tr("移至黑名单失败，请稍后重试！");
        else if (answer.oprType == 3 && answer.flag)
            text = tr("删除黑名单好友失败，请稍后重试！");
        if (!text.isEmpty())
            TipDlg::showTip(this, tr("提示"), QString(), text, 2, false);
        return;
    }
    if (!mBlackListGroupItem)
        return;
    mBlackListGroupItem->setData(answer.entries.size(), kRoleShowName);
    if (answer.oprType == 1) {
        for (const BlackListItem& entry : answer.entries) {
            OnAddBlackList(entry.GetUserID());
            RCS_LOG(3, "KOVXU::FriendsListWidget::OnSetBlackList", "%s",
                    "Set Blacklist. Send delete from recordlist.");
            // Sent for each entry of the answer, even when OnAddBlackList could not make a row for
            // it.
            emit signal_SetBlackList(entry.GetUserID());
        }
    } else if (answer.oprType == 3) {
        for (const BlackListItem& entry : answer.entries) {
            // The black-list row goes before OnAddFriend makes the section row, so the ID never
            // has both. With flag set the person is taken off the black list but not put back into
            // a section.
            removeBlackListItem(entry.GetUserID());
            if (!answer.flag)
                OnAddFriend(entry.GetUserID());
        }
    }
    // One sort for the whole answer, since the add and remove calls above leave new rows at the
    // end of their group.
    onOrderFriend();
}

// Sorts the answers into three kinds: failures show a message and end there, the other listed
// types go on to a dialog, and unknown types are ignored.
void FriendsListWidget::onAddFriendRespones(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type)
{
    QString failure;
    switch (type) {
        case ADD_RESPONES_FAILED:
            failure = tr("添加好友失败!");
            break;
        case ADD_RESPONES_SEND_FAILED:
            failure = tr("请求发送失败!");
            break;
        case ADD_RESPONES_TIMEOUT:
            failure = tr("加好友请求发送超时!");
            break;
        case ADD_RESPONES_QUOTA_EXCEEDED:
            failure = tr("您的好友个数已达到服务器最大限制!");
            break;
        // failure stays empty for these types, which is what lets them pass the message box below
        // and reach the dialog.
        case ADD_RESPONES_WAIT_CONFIRM:
        case ADD_RESPONES_ALREADY_FRIEND:
        case ADD_RESPONES_NOT_ALLOWED:
        case ADD_RESPONES_NEED_VERIFY:
        case ADD_RESPONES_BECAME_FRIEND:
            break;
        default:
            return;
    }
    if (!failure.isEmpty()) {
        XMessageBox::showMessage(this, tr("提示"), failure, 2);
        return;
    }
    const QString key = info.A;
    // One dialog per key: if one is still open it is restored and brought to the front instead of
    // a second being created.
    if (QWidget* open = addDlgMap.value(key)) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->activateWindow();
        return;
    }
    QWidget* dlg = FriendListWindows::instance()->CreateAddFriendDlg(info, type);
    if (!dlg)
        return;
    // Takes the dialog out of addDlgMap when it is destroyed; without this the map would keep a
    // dangling pointer and the next answer with the same key would use it.
    connect(dlg, &QObject::destroyed, this, &FriendsListWidget::onRemoveaddDlgMap);
    // The dialog is known here only as a QWidget, so its signals are connected by name, and asking
    // the meta object first avoids a failed connect for a dialog that lacks them. indexOfSignal
    // needs the normalized form, without a space after the comma.
    if (dlg->metaObject()->indexOfSignal("openChatDlg(QString)") >= 0)
        connect(dlg, SIGNAL(openChatDlg(QString)), this, SLOT(slot_openChatDlg(QString)),
                Qt::UniqueConnection);
    if (dlg->metaObject()->indexOfSignal("sig_openFriendProInfo(QString,QString)") >= 0)
        connect(dlg, SIGNAL(sig_openFriendProInfo(QString, QString)), this,
                SLOT(onLookFeiendsDetails(QString, QString)));
    addDlgMap.insert(key, dlg);
    dlg->show();
}

// When destroyed is emitted the object is no longer a widget, so its address is compared and
// nothing else of it is used. The signal does not carry the key, hence the walk over the values;
// erase returns the next position, so the loop advances only when nothing was erased.
void FriendsListWidget::onRemoveaddDlgMap(QObject* object)
{
    if (!object)
        return;
    for (auto it = addDlgMap.begin(); it != addDlgMap.end();) {
        if (it.value() == object)
            it = addDlgMap.erase(it);
        else
            ++it;
    }
}

void FriendsListWidget::onFaceDownloadResult(const QString& userID, bool ok, const QString& path)
{
    if (!ok)
        return;
    // Friends and black-list rows are found here; stranger rows are not part of the index and keep
    // their picture.
    QStandardItem* row = findItemByFriendID(userID).first();
    if (!row)
        return;
    // The suffix check gets a copy, and both the icon and the stored path are taken from that
    // copy, so they agree. A result of -1 rejects the file and the old picture stays.
    QString checked = path;
    if (IsImageSuffixRight(checked) == -1)
        return;
    row->setIcon(CachedHeadIcon(checked));
    row->setData(checked, kRoleFacePath);
}

// The right to send short messages is worked out when a row is built, possibly before the user's
// own details are known. This asks again for each row once they arrive, without rebuilding the
// tree.
void FriendsListWidget::ReflashFriendListAfterGetMyDetail()
{
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        if (group == mStrangerGroupItem)
            continue;
        for (int r = 0; r < group->rowCount(); ++r)
            group->child(r)->setData(CanSms(group->child(r)->data(kRoleId).toString()), kRoleCanSms);
    }
}

}  // namespace KOVXU
